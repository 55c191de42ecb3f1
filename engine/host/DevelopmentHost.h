// engine/host/DevelopmentHost.h — the native host used on desktop: it stands in for the phone's
// activity so adverts, rewards and service pages can be played through without a device.
//
// Every request is logged. A rewarded video ("ShowRewardedVideoAd", one text: the id to echo) is
// answered by the mode:
//   instant   the id is echoed at once through "OnRewardedVideoAdSuccess" on "Game Framework";
//   delay S   an advert overlay counts S seconds down; watched to the end it echoes the id, closed
//             early (CloseOverlay) it echoes nothing;
//   skip      nothing is shown and nothing echoed (an advert that is not available);
//   fail      every call fails with HostCallError (a host that has lost its advert SDK).
// Interstitials and box adverts show a closable overlay (none in instant mode); the service pages
// ("MoreWonderful", "ShowContact", "PrivacyPolicy", "CleanPackageData") show a notice. The queries
// "GetAppType", "GetAppLanguage" and "AllowQuarnQuit" answer from the settings. Any other method
// fails as a missing method does on the phone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/host/NativeHost.h"

namespace engine::host {

enum class DevelopmentAdMode { Instant, Delay, Skip, Fail };

struct DevelopmentHostSettings {
    DevelopmentAdMode mode = DevelopmentAdMode::Delay;
    float delaySeconds = 3.0f;  // length of a rewarded video in delay mode; never below 0
    std::string appType = "0";  // the text "GetAppType" answers: -1 overseas, 0 free edition
    int32_t appLanguage = 0;    // "GetAppLanguage"
    int32_t allowQuarnQuit = 0; // "AllowQuarnQuit": 0 lets the game end itself
};

// Reads an --ads value: "instant", "delay S" (S seconds, 0 to 600), "skip" or "fail". On failure
// returns nothing and says why in `error`.
std::optional<DevelopmentHostSettings> ParseDevelopmentAdMode(std::string_view text, std::string& error,
                                                              DevelopmentHostSettings base = {});

class DevelopmentHost final : public NativeHost {
public:
    static constexpr const char* RewardObject = "Game Framework";
    static constexpr const char* RewardMethod = "OnRewardedVideoAdSuccess";

    // What the overlay shows: an advert with a countdown, an interstitial, or a service page.
    struct Overlay {
        std::string method;     // the request that opened it
        std::string title;      // one line for the player
        std::string rewardId;   // echoed when a rewarded video is watched to the end; empty otherwise
        float remaining = 0;    // seconds of advert left (0 for overlays without a countdown)
        bool rewarded = false;
    };

    explicit DevelopmentHost(DevelopmentHostSettings settings = {});

    void Call(std::string_view method, const HostArgs& args) override;
    int32_t CallInt(std::string_view method, const HostArgs& args) override;
    std::string CallString(std::string_view method, const HostArgs& args) override;
    void CallStatic(std::string_view method, const HostArgs& args) override;
    void Update(float unscaledDeltaTime) override;

    const std::optional<Overlay>& overlay() const { return overlay_; }
    // The close button: an advert closed before its end pays nothing.
    void CloseOverlay();

    const DevelopmentHostSettings& settings() const { return settings_; }
    void SetSettings(const DevelopmentHostSettings& settings);

    // Asked when the host ends the app ("Quit"); nothing happens when unset.
    void SetQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

private:
    void Request(std::string_view kind, std::string_view method, const HostArgs& args);
    void CheckAvailable(std::string_view method) const;

    DevelopmentHostSettings settings_;
    std::optional<Overlay> overlay_;
    std::function<void()> quit_;
};

}  // namespace engine::host
