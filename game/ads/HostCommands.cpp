/*
 * Implements the host's commands as small objects that read or write state held elsewhere: the
 * settings instance, the eye-care reminder and the advert component. Each looks its target up when
 * it runs and throws if it is absent, which CmdManager turns into a log entry. Arguments are
 * parsed before anything is written, so a malformed value leaves the old setting in place. A
 * channel change also raises OnPlatformChanged, through which the hook at the end picks the
 * bridge.
 */
#include "game/ads/HostCommands.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "game/ads/AdComponent.h"
#include "game/ads/AutoAdSettings.h"
#include "game/ads/CmdException.h"
#include "game/ads/EyeManager.h"
#include "game/framework/GameEntry.h"

namespace AdEvent {

engine::Event<GamePlatform> SetPlatform::OnPlatformChanged;

namespace {

AutoAdSettings& Settings() {
    if (!AutoAdSettings::Instance) throw std::logic_error("AutoAdSettings.Instance is not set");
    return *AutoAdSettings::Instance;
}

APK::EyeManager& Eye() {
    if (!APK::EyeManager::Instance) throw std::logic_error("EyeManager.Instance is not set");
    return *APK::EyeManager::Instance;
}

Kelvanor::AdComponent& Ad() {
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    if (!ad) throw std::logic_error("GameEntry.Ad is not set");
    return *ad;
}

// "True" or "False" in any letter case.
bool ParseBool(const std::string& text) {
    std::string lower;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the unsigned cast.
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    throw std::invalid_argument("String '" + text + "' was not recognized as a valid Boolean.");
}

int32_t ParseInt32(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars accepts a minus but no plus, so one leading plus is skipped: "+5" gives 5. "+-5"
    // and a lone "+" keep theirs and are rejected.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-') ++begin;
    int32_t value = 0;
    auto [stop, ec] = std::from_chars(begin, end, value);
    // Requiring stop to equal end rejects trailing text such as "12a"; 2147483648 is refused
    // through ec as out of range.
    if (begin == end || ec != std::errc() || stop != end)
        throw std::invalid_argument("Input string '" + text + "' was not in a correct format (a 32-bit integer).");
    return value;
}

}  // namespace

void SetPlatform::Execute(const std::vector<std::string>& value) {
    if (value.empty()) {
        engine::Log("Current Platform:" + GamePlatformName(Settings().platform));
        return;
    }
    if (value.size() > 1) throw CmdException();
    std::optional<GamePlatform> platform = ParseGamePlatform(value[0]);
    if (!platform)
        throw std::invalid_argument("Requested value '" + value[0] + "' was not found in GamePlatform.");
    // Stored before the event is raised, so a listener that reads the settings already sees the
    // new channel.
    Settings().platform = *platform;
    OnPlatformChanged.Invoke(*platform);
}

void SetOrientation::Execute(const std::vector<std::string>& value) {
    if (value.empty()) {
        engine::Log("{}", static_cast<int32_t>(Settings().orientation));
        return;
    }
    if (value.size() > 1) throw CmdException();
    int32_t orientation = ParseInt32(value[0]);
    Settings().orientation = static_cast<Ori>(orientation);
}

void EyePanel::Execute(const std::vector<std::string>& value) {
    if (value.empty()) {
        engine::Log(engine::text::Bool(Eye().Enabled));
        return;
    }
    if (value.size() > 1) throw CmdException();
    bool enabled = ParseBool(value[0]);
    Eye().Enabled = enabled;
}

void Reward::Execute(const std::vector<std::string>& value) {
    if (value.empty()) {
        engine::Log("{}\nTrue 表示直接发放奖励，无激励角标;False 反之", engine::text::Bool(Ad().SimulatedRewards()));
        return;
    }
    if (value.size() > 1) throw CmdException();
    bool simulated = ParseBool(value[0]);
    Kelvanor::AdComponent& ad = Ad();
    // The two flags are opposites: "Reward true" turns simulated rewards on and the reward icon
    // off, and "Reward false" does the reverse.
    ad.SetSimulatedRewards(simulated);
    ad.SetRewardIconEnable(!simulated);
}

void PlatformChangedEvent::Init() {
    // The lambda captures nothing, so it outlives this hook object. It calls Ad() at each change,
    // so the component need not exist yet when Init runs. "SetPlatform 108" names Harmony and
    // picks the Harmony bridge; 104 picks Android.
    SetPlatform::OnPlatformChanged.AddListener([](GamePlatform platform) {
        Ad().SetCurrentAppPlatform(platform == GamePlatform::Harmony ? AppPlatform::Harmony : AppPlatform::Android);
    });
}

}  // namespace AdEvent
