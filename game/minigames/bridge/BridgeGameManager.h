// game/minigames/bridge/BridgeGameManager.h — the glass bridge: rows of three panels over a deep drop.
//
// `SetUp` (on Game2) notes once that the mini-game has started and sends the contestants waiting in the
// hub through "Gate2" towards the bridge. When the scene loads the manager draws, for every row of
// `bridgseCollection`, the one panel that holds; the others are fragile (GlassPanel). A row is an object
// whose first three children are its panels, left to right.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/events/EventDispatcher.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class BotController;

class BridgeGameManager final : public engine::Behaviour {
public:
    static constexpr int PanelsPerRow = 3;

    void SetUp(const Framework::EventParam& param);
    // Puts the object and everything below it on `layer`.
    static void SetGameLayerRecursive(engine::GameObject& object, int layer);
    // Draws the holding panel of every row again (also done once when the scene loads).
    void DrawPanels();
    // Sends the waiting contestants on their way to the bridge.
    void SendContestants();

    std::vector<engine::Ref<engine::Transform>> bridgseCollection;  // the rows, from the start side
    std::vector<engine::Ref<engine::Transform>> rooms;
    std::vector<int32_t> answers;  // after the draw: the holding panel of each row
    std::vector<int32_t> rates1, rates2, rates3, rates4, rates5;  // three values each, set at start
    engine::Ref<engine::GameObject> map;
    bool start = false;

    std::vector<engine::Ref<BotController>> contestants;  // bots waiting in the hub for the player
    engine::Ref<engine::Transform> entry;                 // where they head: the bridge's start platform

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
};
