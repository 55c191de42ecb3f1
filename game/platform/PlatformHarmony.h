// game/platform/PlatformHarmony.h — the bridge on Harmony builds: as the Android bridge, except that
// the interstitials, the open reward, the rewarded video, the account cancel and the privacy page are
// not forwarded to the host (they report success), and call errors are ordinary log lines.
#pragma once

#include "game/platform/PlatformAndroid.h"

class PlatformHarmony final : public PlatformAndroid {
public:
    using PlatformAndroid::PlatformAndroid;

    bool ShowInterstitialAd(const PlatformArgs& args) override;
    bool ShowInterstitialAd2(const PlatformArgs& args) override;
    bool ShowOpenReward(const PlatformArgs& args) override;
    bool ShowRewardedVideoAd(const PlatformArgs& args) override;
    bool CleanPackageData(const PlatformArgs& args) override;
    bool PrivacyPolicy(const PlatformArgs& args) override;

protected:
    void ReportCallError(const std::string& text) override;
};
