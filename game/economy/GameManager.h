// game/economy/GameManager.h — the scene's manager of the money balance, the play clock and the
// game-started switch; also holds references other components look up (the player, the
// hide-and-seek exit, the red-light/green-light manager).
//
// Every change of the balance goes through UpdateMoney, which saves it at once ("money", a 32-bit
// float: the 64-bit balance is saved rounded). A gain flies a coin icon up and over to the money
// counter (2 s in all) before the counter counts up; the counter shows the balance less the gains
// still flying, so spending during a flight shows at once and never more than the balance. `instance`, `money` and
// `started` are process-wide: `started` stays true across scene loads once play was pressed.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Text;
class Transform;
}  // namespace engine

class GameManager final : public engine::Behaviour {
public:
    static constexpr float CoinRiseHeight = 100.0f;  // world units the coin rises first
    static constexpr float CoinRiseTime = 1.0f;      // seconds, linear
    static constexpr float CoinFlyTime = 1.0f;       // seconds to the counter, ease-in-back (a pull back first)

    // Bound to the play button: starts the clock and the player, then asks for the box and black adverts.
    void StartGame();
    // Adds `income` (negative for spending) to the balance and saves it. Callers check prices first.
    void UpdateMoney(double income);
    // Saves the play time ("timePlayed"); done on pause, on quit and on the way back to the start.
    void SavePlayTime();

    static inline engine::Ref<GameManager> instance;  // the manager of the scene, set at creation
    static inline double money = 0;                    // the balance
    static inline bool started = false;                // false until play is pressed

    engine::Ref<engine::GameObject> player;
    double moneyText = 0;                              // the amount shown; trails money while coins fly
    engine::Ref<engine::Text> moneyTxt;
    engine::Ref<engine::Transform> wayOutOfHideNSeek;
    // The red-light/green-light manager (SquidGameManager, read by the bots).
    engine::Ref<engine::Component> squidGameManager;
    float timePlayed = 0;                              // seconds of play
    engine::Ref<engine::Text> timePlayedTxt;
    engine::Ref<engine::GameObject> animCoinTemplate;  // the flying coin; its first child has a text label

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

private:
    struct Flight {
        engine::Ref<engine::GameObject> coin;
        double income = 0;
    };
    void FlyCoin(engine::GameObject& coin);
    void Land(const engine::GameObject* coin);
    void RefreshCounter();  // moneyText = money less the gains in flight
    void ShowMoney(double amount);

    std::vector<Flight> flights_;  // coins on their way to the counter
    double timePlayedSum_ = 0;  // timePlayed as it accumulates: a float sum drifts within minutes
};
