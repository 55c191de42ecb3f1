/*
 * Answers host calls on the desktop by method name: each of the four call entry points logs the
 * request, runs CheckAvailable, then acts on a name it knows or throws HostCallError. Adverts and
 * pages share the single overlay_ slot, which is filled only in delay mode, counted down by Update
 * and emptied by CloseOverlay. In that mode a reward id is therefore echoed from Update or not at
 * all. ParseDevelopmentAdMode turns a mode text into the settings that steer this.
 */
#include "engine/host/DevelopmentHost.h"

#include <charconv>
#include <cmath>

#include "engine/core/Log.h"

namespace engine::host {

namespace {

// The ';' follows each argument, the last one too, so "none" stands only for an empty list.
std::string ArgsText(const HostArgs& args) {
    std::string out;
    for (const HostArg& a : args) out += HostArgText(a) + ";";
    return out.empty() ? "none" : out;
}

bool IsOneOf(std::string_view method, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (method == n) return true;
    return false;
}

}  // namespace

// Starts from `base`, so what the text does not mention is kept: "skip" changes the mode but
// leaves delaySeconds and the query answers alone. `error` is written only on failure.
std::optional<DevelopmentHostSettings> ParseDevelopmentAdMode(std::string_view text, std::string& error,
                                                              DevelopmentHostSettings base) {
    DevelopmentHostSettings s = base;
    if (text == "instant") {
        s.mode = DevelopmentAdMode::Instant;
    } else if (text == "skip") {
        s.mode = DevelopmentAdMode::Skip;
    } else if (text == "fail") {
        s.mode = DevelopmentAdMode::Fail;
    } else if (text.starts_with("delay ")) {
        // What follows "delay " must be a number and nothing else: "delay 2.5" gives 2.5, "delay
        // 3s" fails because parsing stops before the end, and a second space fails because
        // from_chars skips no white space.
        std::string_view number = text.substr(6);
        float seconds = 0;
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), seconds);
        // from_chars also reads the words inf and nan; nan would slip through both range
        // comparisons, hence the isfinite test.
        if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(seconds) || seconds < 0 ||
            seconds > 600) {
            error = "ads mode \"" + std::string(text) + "\": the delay must be a number of seconds from 0 to 600";
            return std::nullopt;
        }
        s.mode = DevelopmentAdMode::Delay;
        s.delaySeconds = seconds;
    } else {
        error = "ads mode \"" + std::string(text) + "\" is none of instant, delay S, skip, fail";
        return std::nullopt;
    }
    return s;
}

DevelopmentHost::DevelopmentHost(DevelopmentHostSettings settings) { SetSettings(settings); }

void DevelopmentHost::SetSettings(const DevelopmentHostSettings& settings) {
    settings_ = settings;
    // Written as a negation so that NaN, which fails every comparison, becomes 0 just as a
    // negative delay does.
    if (!(settings_.delaySeconds >= 0)) settings_.delaySeconds = 0;
}

// Callers log before they come here, so a call refused in fail mode still shows in the log.
void DevelopmentHost::CheckAvailable(std::string_view method) const {
    if (settings_.mode == DevelopmentAdMode::Fail)
        throw HostCallError("development host fails every call (ads mode fail): " + std::string(method));
}

void DevelopmentHost::Call(std::string_view method, const HostArgs& args) {
    Log("[dev host] {}({})", method, ArgsText(args));
    CheckAvailable(method);
    if (method == "ShowRewardedVideoAd") {
        // The id is the only thing echoed back; a missing one is echoed as empty text, as the phone does.
        std::string id = args.empty() ? std::string() : HostArgText(args[0]);
        switch (settings_.mode) {
            case DevelopmentAdMode::Instant:
                Send(RewardObject, RewardMethod, id);
                break;
            case DevelopmentAdMode::Delay:
                overlay_ = Overlay{std::string(method), "激励视频广告", id, settings_.delaySeconds, true};
                // A delay of 0 is settled inside this call: Update(0) subtracts nothing, finds
                // remaining at 0 and echoes the id, so no overlay waits for the next frame.
                if (settings_.delaySeconds <= 0) Update(0);
                break;
            case DevelopmentAdMode::Skip:
                Log("[dev host] rewarded video skipped: no reward for \"{}\"", id);
                break;
            // Not reached, since CheckAvailable has already thrown in this mode; the case keeps
            // the switch complete.
            case DevelopmentAdMode::Fail:
                break;
        }
        return;
    }
    if (IsOneOf(method, {"ShowInterstitialAd", "ShowInterstitialAd2", "BaoXiang", "ShowOpenReward",
                         "ShowAutoNative", "ShowInterstitialVideoAd", "ShowFullScreenAd", "ShowBannerAd"})) {
        Request(method == "BaoXiang" ? "宝箱广告" : "插屏广告", method, args);
        return;
    }
    if (method == "MoreWonderful") return Request("更多精彩", method, args);
    if (method == "ShowContact") return Request("联系客服", method, args);
    if (method == "PrivacyPolicy") return Request("隐私政策", method, args);
    if (method == "CleanPackageData") return Request("注销账号：数据已清除", method, args);
    if (method == "Quit") {
        if (quit_) quit_();
        return;
    }
    throw HostCallError("development host has no method " + std::string(method));
}

int32_t DevelopmentHost::CallInt(std::string_view method, const HostArgs& args) {
    Log("[dev host] {}({}) -> int", method, ArgsText(args));
    CheckAvailable(method);
    if (method == "GetAppLanguage") return settings_.appLanguage;
    if (method == "AllowQuarnQuit") return settings_.allowQuarnQuit;
    throw HostCallError("development host has no integer method " + std::string(method));
}

std::string DevelopmentHost::CallString(std::string_view method, const HostArgs& args) {
    Log("[dev host] {}({}) -> text", method, ArgsText(args));
    CheckAvailable(method);
    if (method == "GetAppType") return settings_.appType;
    throw HostCallError("development host has no text method " + std::string(method));
}

void DevelopmentHost::CallStatic(std::string_view method, const HostArgs& args) {
    Log("[dev host] static {}({})", method, ArgsText(args));
    CheckAvailable(method);
    throw HostCallError("development host has no static method " + std::string(method));
}

// The overlay gets no id and rewarded = false, so Update passes over it and it stays until it is
// closed or another request takes the slot.
void DevelopmentHost::Request(std::string_view kind, std::string_view method, const HostArgs&) {
    if (settings_.mode != DevelopmentAdMode::Delay) return;  // instant and skip runs show nothing
    overlay_ = Overlay{std::string(method), std::string(kind), {}, 0, false};
}

void DevelopmentHost::Update(float unscaledDeltaTime) {
    if (!overlay_ || !overlay_->rewarded) return;
    overlay_->remaining -= unscaledDeltaTime;
    if (overlay_->remaining > 0) return;
    // The id is moved out first because reset() destroys the overlay that holds it. The slot is
    // already empty when Send runs.
    std::string id = std::move(overlay_->rewardId);
    overlay_.reset();
    Log("[dev host] rewarded video watched to the end: echoing \"{}\"", id);
    Send(RewardObject, RewardMethod, std::move(id));
}

// Dropping the overlay drops the id with it, so a later Update has nothing to echo. With no
// overlay open this does nothing.
void DevelopmentHost::CloseOverlay() {
    if (!overlay_) return;
    if (overlay_->rewarded) Log("[dev host] rewarded video closed early: no reward");
    overlay_.reset();
}

}  // namespace engine::host
