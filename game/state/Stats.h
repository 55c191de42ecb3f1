// game/state/Stats.h — the life state of a character: the player's and every bot's.
//
// For the player (`player` set in the scene; a ControlPlayer on the same object) it keeps the lives,
// the shield flag, the owned booster stock with its counters, the checkpoint and the mini-game
// number, all saved (see SavedKeys.h), and runs death, return to the checkpoint, the revive after a
// rewarded advert, the new game and the start-of-game boosters. For a bot it runs death and the return
// to the bot's own checkpoint; the bot controller sets its checkpoint, mini-game and finished flag.
//
// A death of the player with lives left: at 0 s the "Dead" sound and animation and one life less,
// PlayerDie on the event bus; at 2 s a teleport 5 units above the checkpoint; at 2.1 s back to life at
// scale 2 with PlayerBack. With no lives left the loser panel shows at 2 s instead. The delays are
// scheduled calls by name ("ToCheckPoint", "Resurect"), never cancelled.
//
// The reward methods "Revive", "SpeedBooster", "AddHp", "AddHp2" and "Addshield" are called by name on
// the components of the character's object when a rewarded advert requested with that object's name
// succeeds; the object's name must be unique in the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Animator;
class Button;
class CharacterController;
class GameObject;
class ParticleEffect;
class Slider;
class Text;
}  // namespace engine
class ControlPlayer;

class Stats final : public engine::Behaviour {
public:
    static constexpr float DeathDelay = 2.0f;         // seconds from death to the checkpoint step
    static constexpr float ResurrectDelay = 0.1f;     // seconds from the teleport to being alive
    static constexpr float RespawnHeight = 5.0f;      // units above the checkpoint
    static constexpr float FallDeathHeight = -20.0f;  // world y below which a character dies
    static constexpr int MaxLivesForOffers = 10;      // the offers that add lives are open below this

    void UpdateHP(int num);      // lives += num, never below 0; label and key "hp"
    void UpdateSpeed(int num);   // speed-booster stock += num; counter, badge, advert icon, key
    void UpdateShield(int num);  // the same for the shield stock
    void Die();
    void ToCheckPoint();         // second step of a death; scheduled by name 2 s after Die
    void SaveCheckPoint();       // scale 2, "CheckPoint" sound, checkpoint effect, keys "lastCP*"
    void ResetSize(float num);   // local scale (num, num, num); the player's slider follows
    void ResetGame();            // a new game at the origin with 3 lives
    void OnRewardRevive();       // requests the advert whose reward is "Revive"
    // Reward grants, called by name by the advert layer.
    // Revive decides where the player comes back: on the free course at the controller's safe trail
    // (ControlPlayer::TryGetTrailRevivePoint), inside a mini-game or without a trail 5 units above the
    // checkpoint. The reward reaches ControlPlayer::Revive on the same object too, which hands over to
    // this one; a second call in the same frame is that same reward and does nothing.
    void Revive();
    void SpeedBooster();
    void AddHp();
    void AddHp2();
    void Addshield();
    void SetupStartBooster();
    // The mini-game the character is in; the size slider shows exactly while it is 0.
    void SetPlaying(int32_t miniGame);
    // Last step of every return to life; scheduled by name ("Resurect"), not for direct calls.
    void Resurect();

    // The reaction to entering a trigger volume, by the volume object's tag ("Trap", "CP",
    // "EndGame") and its position. OnTriggerEnter passes the collider here.
    void EnterVolume(engine::Component& volume);
    void OnTriggerEnter(engine::Collider& other) override;

    bool player = false;         // true only on the player's character (scene)
    bool dead = false;
    int32_t playing = 1;         // mini-game: 0 none, 1..4 behind "Gate1".."Gate4"
    int32_t gameFinished = 0;
    int32_t hp = 3;              // lives, never below 0
    bool isUsingShield = false;  // traps and deadly ground do not kill
    int32_t countSpeedBooster = 0;
    int32_t countShieldBooster = 0;
    engine::Ref<engine::Text> speedBoosterTxt;   // its parent object is the stock badge
    engine::Ref<engine::Text> shieldBoosterTxt;
    engine::Vector3 checkpoint;                  // where the character returns, world coordinates
    engine::Ref<engine::Animator> anim;          // the object's animator (taken at first start when present)
    engine::Ref<engine::Text> hpTxt;
    engine::Ref<engine::Slider> slider;          // the size slider; its object shows while playing is 0
    engine::Ref<engine::CharacterController> _controller;
    engine::Ref<engine::Button> AddHPInGame;
    engine::Ref<engine::Button> UseShieldInGame;  // held for the scene
    engine::Ref<engine::ParticleEffect> shieldEff;
    engine::Ref<engine::ParticleEffect> addHPEff;
    engine::Ref<engine::GameObject> ic_adsForX2Speed;  // shown instead of the badge while the stock is 0
    engine::Ref<engine::GameObject> ic_adsForShield;
    // Start-of-game offers: 0 double speed, 1 two more lives, 2 shield. A button's grandparent is
    // the offer's card, hidden once granted.
    std::vector<engine::Ref<engine::Button>> startBoosters;
    engine::Ref<engine::ParticleEffect> cpEff;
    // The player controller on the same object; empty on bots.
    engine::Ref<ControlPlayer> control;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RequestReward(const char* methodName);
    void RefreshBooster(const engine::Ref<engine::Text>& label, const engine::Ref<engine::GameObject>& adsIcon,
                        int32_t count);
    void HideStartBoosterCard(size_t index);
    void TeleportTo(engine::Vector3 position);
    void SetLoserShown(bool shown);
    void SetPathAgentEnabled(bool enabled);  // a bot's path agent: stopped while it is dead
    void PlayMovement();
    void ShowTip(const std::string& text);

    int64_t reviveFrame_ = -1;  // frame of the last revive
};
