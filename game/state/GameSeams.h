// game/state/GameSeams.h — the calls the player state and the economy make into other parts of the
// game: the player controller, the game UI, the sound player, the advert facade and the bots' path
// agents.
//
// Each call goes to the real part (ControlPlayer, UIManager.instance, GlobalAudioPlayer) unless a
// test has set the matching override hook. Pieces not written yet — the advert facade and the path
// agents — have no real target: their calls do nothing until that piece sets the hook, and no result
// is made up in its place. Calls take the world they act in, so several worlds stay apart (a UI
// manager of another world counts as none). Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Math.h"

namespace engine {
class Component;
class GameObject;
class Transform;
class World;
}  // namespace engine

// ControlPlayer, the player controller on the player's character.
struct ControlPlayerSeam final {
    // The ControlPlayer on `object`, or nullptr (bots have none).
    static engine::Component* Find(engine::GameObject& object);
    // ControlPlayer.Teleport: places the character with its mover switched off.
    static void Teleport(engine::Component& control, engine::Vector3 position);
    // ControlPlayer.speed, the current speed.
    static void SetSpeed(engine::Component& control, float speed);
    // The static ControlPlayer.speedBooster: 1 normal, 2 doubled.
    static void SetSpeedBooster(float multiplier);

    static inline std::function<engine::Component*(engine::GameObject& object)> find;
    static inline std::function<void(engine::Component& control, engine::Vector3 position)> teleport;
    static inline std::function<void(engine::Component& control, float speed)> setSpeed;
    static inline std::function<void(float multiplier)> setSpeedBooster;
};

// UIManager.instance, the game UI of the scene.
struct UIManagerSeam final {
    static bool Exists(engine::World& world);
    static void ShowTipText(engine::World& world, const std::string& text, float seconds);
    static void SetLoserShown(engine::World& world, bool shown);       // the loser panel
    static engine::Transform* SomeThingHolder(engine::World& world);  // parent of flying icons; may be null

    static inline std::function<bool(engine::World&)> exists;
    static inline std::function<void(engine::World&, const std::string& text, float seconds)> showTipText;
    static inline std::function<void(engine::World&, bool shown)> setLoserShown;
    static inline std::function<engine::Transform*(engine::World&)> someThingHolder;
};

// GlobalAudioPlayer, the sound table of the scene.
struct GlobalAudioPlayerSeam final {
    static void PlaySFX(engine::World& world, const std::string& name);
    static void PlaySFXAtPosition(engine::World& world, const std::string& name, engine::Vector3 position);

    static inline std::function<void(engine::World&, const std::string& name)> playSFX;
    static inline std::function<void(engine::World&, const std::string& name, engine::Vector3 position)>
        playSFXAtPosition;
};

// ADManager.Instance, the advert facade (not built yet: nothing happens until it sets the hooks).
struct ADManagerSeam final {
    // ShowRewardAD(callBackObjectName, callBackMethodName, no parameter, no failure action).
    static void ShowRewardAD(engine::World& world, const std::string& objectName, const std::string& methodName);
    static void ShowBox(engine::World& world);
    static void ShowBlackAd(engine::World& world);

    static inline std::function<void(engine::World&, const std::string& objectName, const std::string& methodName)>
        showRewardAD;
    static inline std::function<void(engine::World&)> showBox;
    static inline std::function<void(engine::World&)> showBlackAd;
};

// The path agent of a bot's character (not built yet: nothing happens until it sets the hook).
struct PathAgentSeam final {
    static void SetEnabled(engine::GameObject& character, bool enabled);

    static inline std::function<void(engine::GameObject& character, bool enabled)> setEnabled;
};

// Empties every hook: the real parts answer again (tests call it when they finish).
void ClearGameSeams();
