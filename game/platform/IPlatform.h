// game/platform/IPlatform.h — what the advert component asks of a platform bridge: adverts, service
// pages and three queries, each turned into a call on the native host.
//
// The Boolean operations report false when the host call failed; nothing is retried.
#pragma once

#include <cstdint>

#include "engine/host/NativeHost.h"
#include "game/framework/Language.h"

using PlatformArgs = engine::host::HostArgs;

class IPlatform {
public:
    virtual ~IPlatform() = default;

    virtual bool IsFreeApp() = 0;
    virtual bool AllowQuarnQuit() = 0;
    virtual int32_t GetAppType(const PlatformArgs& args) = 0;
    virtual bool ShowRewardedVideoAd(const PlatformArgs& args) = 0;
    virtual bool ShowBannerAd(const PlatformArgs& args) = 0;
    virtual bool CleanPackageData(const PlatformArgs& args) = 0;
    virtual bool ShowInterstitialAd(const PlatformArgs& args) = 0;
    virtual bool ShowInterstitialAd2(const PlatformArgs& args) = 0;
    virtual bool ShowOpenReward(const PlatformArgs& args) = 0;
    virtual bool BaoXiang(const PlatformArgs& args) = 0;
    virtual bool ShowAutoNative(const PlatformArgs& args) = 0;
    virtual bool ShowInterstitialVideoAd(const PlatformArgs& args) = 0;
    virtual bool ShowFullScreenAd(const PlatformArgs& args) = 0;
    virtual bool MoreWonderful(const PlatformArgs& args) = 0;
    virtual bool ContactCustomerService(const PlatformArgs& args) = 0;
    virtual bool PrivacyPolicy(const PlatformArgs& args) = 0;
    virtual Kelvanor::Language GetAppLanguage(const PlatformArgs& args) = 0;
    virtual bool Quit(const PlatformArgs& args) = 0;
};
