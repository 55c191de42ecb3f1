// game/platform/PlatformAndroid.h — the bridge to the Android host activity: each operation is a call
// of the host method of the same name (AdMethodName), through the world's native host.
//
// A failed call is logged as a warning naming the method and its arguments and reported as false, 0
// or no text. The app type is asked of the host only during the first 30 seconds after app start
// (real time) and cached; later calls, also on a bridge made later, return the cached value, 0 for a
// new bridge.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/World.h"
#include "game/platform/AppPlatformBase.h"

class PlatformAndroid : public AppPlatformBase {
public:
    static constexpr float AppTypeWindowSeconds = 30.0f;

    explicit PlatformAndroid(engine::World& world) : world_(world) {}

    bool IsFreeApp() override;
    bool AllowQuarnQuit() override;
    int32_t GetAppType(const PlatformArgs& args) override;
    bool ShowRewardedVideoAd(const PlatformArgs& args) override;
    bool ShowBannerAd(const PlatformArgs& args) override;
    bool CleanPackageData(const PlatformArgs& args) override;
    bool ShowInterstitialAd(const PlatformArgs& args) override;
    bool ShowInterstitialAd2(const PlatformArgs& args) override;
    bool ShowOpenReward(const PlatformArgs& args) override;
    bool BaoXiang(const PlatformArgs& args) override;
    bool ShowAutoNative(const PlatformArgs& args) override;
    bool ShowInterstitialVideoAd(const PlatformArgs& args) override;
    bool ShowFullScreenAd(const PlatformArgs& args) override;
    bool MoreWonderful(const PlatformArgs& args) override;
    bool ContactCustomerService(const PlatformArgs& args) override;
    bool PrivacyPolicy(const PlatformArgs& args) override;
    Kelvanor::Language GetAppLanguage(const PlatformArgs& args) override;
    bool Quit(const PlatformArgs& args) override;

    // "空" for no argument, else each argument's text followed by ";".
    static std::string GetArgsStr(const PlatformArgs& args);

    // Host calls by name: true / the value when the host answered; false / 0 / nothing after an error.
    bool Call(std::string_view method, const PlatformArgs& args);
    int32_t CallInt(std::string_view method, const PlatformArgs& args);
    std::optional<std::string> CallString(std::string_view method, const PlatformArgs& args);
    bool CallStatic(std::string_view method, const PlatformArgs& args);

    int32_t m_AppType = 0;  // the host's cached answer to "GetAppType"

protected:
    static std::string CallErrorText(const char* kind, std::string_view method, const PlatformArgs& args,
                                     const std::exception& e);
    // How a failed host call is written: a warning here.
    virtual void ReportCallError(const std::string& text);

    engine::World& world_;
};
