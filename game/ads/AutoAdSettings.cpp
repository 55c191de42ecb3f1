/*
 * Feeds command text from the host, and the channel configured on the component, through one path:
 * Receiver cuts the message, CmdManager runs the lines, then OnRefresh fires. Awake settles which
 * copy is the live Instance before OnEnable subscribes and Start sends the first command, so that
 * first refresh already reaches RefreshOther. The commands write their results back into this
 * instance's fields, which the refresh listeners then read.
 */
#include "game/ads/AutoAdSettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/host/HostService.h"
#include "engine/platform/Application.h"
#include "game/ads/AdComponent.h"
#include "game/ads/CmdManager.h"
#include "game/ads/EyeManager.h"
#include "game/framework/GameEntry.h"

engine::Ref<AutoAdSettings> AutoAdSettings::Instance;
engine::Event<> AutoAdSettings::OnRefresh;

void AutoAdSettings::Awake() {
    if (Instance && Instance.get() != this) {
        duplicate_ = true;  // the first one keeps its values; this copy goes at the end of the frame
        // The copy lives until the end of the frame, so its OnEnable and Start can still run;
        // duplicate_ keeps them from subscribing or sending the channel again.
        world().Destroy(this);
        return;
    }
    world().DontDestroyOnLoad(gameObject());
    Instance = this;
    gameObject().SetName(ObjectName);
    auto& app = engine::Application::Of(world());
    // A square screen counts as portrait.
    orientation = app.screenHeight() >= app.screenWidth() ? Ori::Portrait : Ori::Landscape;
    engine::Log(OriName(orientation));
    engine::host::HostService::Of(world()).AllowReceiver(ObjectName, "Receiver");
}

void AutoAdSettings::OnEnable() {
    if (duplicate_) return;
    SubscribeRefresh(*this, &AutoAdSettings::RefreshOther);
}

void AutoAdSettings::OnDisable() { UnsubscribeRefresh(this); }

void AutoAdSettings::Start() {
    if (duplicate_) return;
    // The configured channel takes the same path as a command from the host.
    Receiver("SetPlatform " + GamePlatformName(platform));
}

std::vector<std::string> AutoAdSettings::CutLines(const std::string& msg) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= msg.size()) {
        // "A\r\nB" gives "A", then an empty piece between CR and LF that is skipped, then "B";
        // start ends at 5, past the size of 4, which stops the loop.
        size_t stop = msg.find_first_of("\r\n", start);
        if (stop == std::string::npos) stop = msg.size();
        if (stop > start) lines.push_back(msg.substr(start, stop - start));
        start = stop + 1;
    }
    return lines;
}

void AutoAdSettings::Receiver(std::string msg) {
    try {
        for (const std::string& line : CutLines(msg)) AdEvent::CmdManager::Execute(line);
    } catch (...) {
        // Execute handles only std::exception itself. For anything else the remaining lines are
        // lost, but listeners still refresh, since earlier lines may already have changed
        // settings.
        OnRefresh.Invoke();
        throw;
    }
    OnRefresh.Invoke();
}

void AutoAdSettings::RefreshOther() {
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (!ad) return;
    // The two steps have separate handlers so that a throw while setting the channel does not keep
    // Init from running.
    try {
        ad->SetCurrentGamePlatformType(platform);
    } catch (...) {
    }
    try {
        ad->Init();
    } catch (...) {
    }
}

bool AutoAdSettings::EyePanelActive() const { return APK::EyeManager::Instance && APK::EyeManager::Instance->Enabled; }

void AutoAdSettings::SetEyePanelActive(bool value) {
    if (APK::EyeManager::Instance) APK::EyeManager::Instance->Enabled = value;
}

int AutoAdSettings::CurrentOrientation(engine::World& world) {
    if (Instance) return static_cast<int>(Instance->orientation);
    auto& app = engine::Application::Of(world);
    return app.screenHeight() >= app.screenWidth() ? 1 : 0;
}

FOAM_REFLECT(AutoAdSettings, orientation, platform)
FOAM_METHODS(AutoAdSettings, Receiver)
