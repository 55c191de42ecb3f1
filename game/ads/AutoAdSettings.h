// game/ads/AutoAdSettings.h — the receiving end of the host's commands: the object "AutoAdSettings"
// takes a message, cuts it into lines (at every CR and LF, empty lines dropped) and runs each through
// CmdManager; after every message OnRefresh tells the advert component and the widgets to re-read
// the channel and the orientation. One instance, kept across scene loads; a later copy removes itself.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/ads/AdPlatforms.h"

class AutoAdSettings final : public engine::Behaviour {
public:
    static constexpr const char* ObjectName = "AutoAdSettings";

    static engine::Ref<AutoAdSettings> Instance;
    // Raised after every message, to its listeners in the order they subscribed. Listeners hold weak
    // references to their components (this event outlives worlds).
    static engine::Event<> OnRefresh;
    // Subscribes `handler` of `owner` to OnRefresh until UnsubscribeRefresh(owner); a destroyed owner
    // is skipped.
    template <typename T>
    static void SubscribeRefresh(T& owner, void (T::*handler)()) {
        OnRefresh.AddListener(
            [self = engine::Ref<T>(&owner), handler] {
                if (self) (self.get()->*handler)();
            },
            &owner);
    }
    static void UnsubscribeRefresh(const void* owner) { OnRefresh.RemoveListenersOf(owner); }

    // The entry the host calls with a command message.
    void Receiver(std::string msg);
    // The non-empty pieces between CR and LF characters.
    static std::vector<std::string> CutLines(const std::string& msg);

    void RefreshOther();

    GamePlatform Platform() const { return platform; }
    void SetPlatform(GamePlatform value) { platform = value; }
    Ori Orientation() const { return orientation; }
    void SetOrientation(Ori value) { orientation = value; }
    bool EyePanelActive() const;  // false without an eye-care reminder
    void SetEyePanelActive(bool value);

    // The orientation the widgets pick their panels by: the live instance's, else the screen's.
    static int CurrentOrientation(engine::World& world);

    Ori orientation = Ori::Portrait;
    GamePlatform platform = GamePlatform::Hw;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    bool duplicate_ = false;
};
