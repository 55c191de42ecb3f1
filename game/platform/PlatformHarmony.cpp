#include "game/platform/PlatformHarmony.h"

#include "engine/core/Log.h"

// The Harmony host shows these itself; the game only reports them as handled. A rewarded video on
// this bridge therefore pays out only with simulated rewards.
bool PlatformHarmony::ShowInterstitialAd(const PlatformArgs&) { return true; }
bool PlatformHarmony::ShowInterstitialAd2(const PlatformArgs&) { return true; }
bool PlatformHarmony::ShowOpenReward(const PlatformArgs&) { return true; }
bool PlatformHarmony::ShowRewardedVideoAd(const PlatformArgs&) { return true; }
bool PlatformHarmony::CleanPackageData(const PlatformArgs&) { return true; }
bool PlatformHarmony::PrivacyPolicy(const PlatformArgs&) { return true; }

void PlatformHarmony::ReportCallError(const std::string& text) { engine::Log(text); }
