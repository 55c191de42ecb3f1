// game/platform/AdMethodName.h — the host's method names, one per bridge operation.
#pragma once

namespace Constant {

// Holds the texts PlatformAndroid passes to the native host as method names. The host finds a
// method by this text, so a value may change only together with the host's method, while renaming
// a constant affects the C++ side alone. Nothing checks the texts at build time; a wrong one
// surfaces as a failed call at run time.
struct AdMethodName {
    static constexpr const char* IsFreeApp = "IsFreeApp";
    static constexpr const char* AllowQuarnQuit = "AllowQuarnQuit";
    static constexpr const char* GetAppType = "GetAppType";
    static constexpr const char* ShowRewardedVideoAd = "ShowRewardedVideoAd";
    static constexpr const char* ShowBannerAd = "ShowBannerAd";
    static constexpr const char* CleanPackageData = "CleanPackageData";
    static constexpr const char* ShowInterstitialAd = "ShowInterstitialAd";
    static constexpr const char* ShowInterstitialAd2 = "ShowInterstitialAd2";
    static constexpr const char* ShowOpenReward = "ShowOpenReward";
    static constexpr const char* BaoXiang = "BaoXiang";
    static constexpr const char* ShowAutoNative = "ShowAutoNative";
    static constexpr const char* ShowInterstitialVideoAd = "ShowInterstitialVideoAd";
    static constexpr const char* ShowFullScreenAd = "ShowFullScreenAd";
    static constexpr const char* MoreWonderful = "MoreWonderful";
    // The only entry whose text differs from its constant: the call reaches the host as
    // ShowContact.
    static constexpr const char* ContactCustomerService = "ShowContact";
    static constexpr const char* PrivacyPolicy = "PrivacyPolicy";
    static constexpr const char* GetAppLanguage = "GetAppLanguage";
    static constexpr const char* Quit = "Quit";
};

}  // namespace Constant
