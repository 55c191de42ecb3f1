// game/ads/AdComponent.h — the framework's advert component (GameEntry::Ad()): the advert switches,
// the app platform and distribution channel, the platform bridge that turns requests into host calls,
// and the receiver of the host's reward reports.
//
// Re-initialised after every host command message: Init() re-creates the bridge for the current app
// platform (Ios keeps the one it has), finds or adds the receiver and asks the app type.
// At creation it registers with GameEntry and becomes its world's advert service (AdManagerService).
#pragma once

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "game/ads/AdPlatforms.h"
#include "game/ads/NativeMsgReceiver.h"
#include "game/platform/IPlatform.h"

namespace Kelvanor {

class AdComponent final : public engine::Behaviour {
public:
    void Init();

    bool ShowRewardedVideoAd(const PlatformArgs& args);
    bool ShowBannerAd(const PlatformArgs& args);
    bool ShowFullScreenAd(const PlatformArgs& args);
    bool BaoXiang(const PlatformArgs& args);  // always asks the host with no arguments
    bool ShowOpenReward(const PlatformArgs& args);
    bool ShowInterstitialAd(const PlatformArgs& args);
    bool ShowInterstitialAd2(const PlatformArgs& args);
    bool ShowAutoNative(const PlatformArgs& args);
    bool ShowInterstitialVideoAd(const PlatformArgs& args);
    bool MoreWonderful(const PlatformArgs& args);
    bool ContactCustomerService(const PlatformArgs& args);
    bool PrivacyPolicy(const PlatformArgs& args);
    bool CleanPackageData(const PlatformArgs& args);
    int32_t GetAppType();
    bool IsSea() { return GetAppType() == -1; }
    bool IsOverseas() { return GetAppType() == -1; }
    bool IsFreeApp();
    bool AllowQuarnQuit();
    Language GetAppLanguage();
    bool Quit();
    void ShowGameComment() {}

    bool IsWhitePackage() const { return m_IsWhitePackage; }
    AppPlatform CurrentAppPlatform() const { return m_CurrentPlatformType; }
    void SetCurrentAppPlatform(AppPlatform platform);  // logs the new value
    GamePlatform CurrentGamePlatformType() const { return m_CurrentGamePlatformType; }
    void SetCurrentGamePlatformType(GamePlatform platform) { m_CurrentGamePlatformType = platform; }
    bool SimulatedRewards() const { return m_SimulatedRewards; }
    void SetSimulatedRewards(bool value) { m_SimulatedRewards = value; }
    bool RewardIconEnable() const { return m_RewardIconEnable; }
    void SetRewardIconEnable(bool value) { m_RewardIconEnable = value; }
    bool IsNeedMuteSound() const;  // logs the value it returns
    IPlatform* CurrentGamePlatform() const { return m_CurrentGamePlatform.get(); }
    // The receiver; found in the loaded scenes when not yet known (nullptr when there is none).
    NativeMsgReceiver* GetNativeMsgReceiver();

    bool m_IsWhitePackage = true;
    AppPlatform m_CurrentPlatformType = AppPlatform::Android;
    GamePlatform m_CurrentGamePlatformType = GamePlatform::Hw;
    bool m_SimulatedRewards = false;
    bool m_RewardIconEnable = false;
    bool m_IsNeedMuteSound = false;

protected:
    void Awake() override;

private:
    // The bridge, or nullptr (Ios with none yet) after a warning naming the request.
    IPlatform* Bridge(const char* request);
    std::string FirstArgText(const PlatformArgs& args) const;
    // With simulated rewards on: the success report for the request's first argument, at once.
    void SimulateReport(const PlatformArgs& args);

    std::unique_ptr<IPlatform> m_CurrentGamePlatform;
    engine::Ref<NativeMsgReceiver> m_NativeMsgReceiver;
};

}  // namespace Kelvanor
