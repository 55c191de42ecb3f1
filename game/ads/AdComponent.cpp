/*
 * Carries advert and service requests from the game to the host through a platform bridge, and can
 * simulate the host's reward reports. Init picks the bridge from the app platform and makes sure
 * there is a message receiver; until it has run there is no bridge, and requests that need one log
 * a warning and return a neutral value. With simulated rewards on, reports go straight to the
 * receiver that also takes the host's own.
 */
#include "game/ads/AdComponent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "game/ads/AdManagerService.h"
#include "game/ads/AdService.h"
#include "game/framework/GameEntry.h"
#include "game/framework/LocalizationComponent.h"
#include "game/platform/PlatformAndroid.h"
#include "game/platform/PlatformHarmony.h"

namespace Kelvanor {

void AdComponent::Awake() {
    // Registration comes before the service is installed because AdManagerService checks
    // GameEntry::Ad() on each request and answers as the null service while that is null.
    GameEntry::RegisterComponent(*this);
    AdService::Install(world(), std::make_unique<AdManagerService>(world()));
}

void AdComponent::SetCurrentAppPlatform(AppPlatform platform) {
    m_CurrentPlatformType = platform;
    engine::Log("设置当前发布平台为：{}", AppPlatformName(platform));
}

bool AdComponent::IsNeedMuteSound() const {
    engine::Log("NeedMute:{}", engine::text::Bool(m_IsNeedMuteSound));
    return m_IsNeedMuteSound;
}

void AdComponent::Init() {
    engine::Log("白包：{}", engine::text::Bool(m_IsWhitePackage));
    engine::Log("模拟发送奖励：{}", engine::text::Bool(m_SimulatedRewards));
    engine::Log("当前游戏发布平台：{}", AppPlatformName(m_CurrentPlatformType));
    engine::Log("当前游戏运营平台：{}", GamePlatformName(m_CurrentGamePlatformType));

    // Assigning a new bridge destroys the previous one, so a pointer obtained from
    // CurrentGamePlatform() must not be kept across a call of Init.
    switch (m_CurrentPlatformType) {
        case AppPlatform::Ios:
            break;  // no bridge of its own: keep the one there is
        case AppPlatform::Harmony:
            m_CurrentGamePlatform = std::make_unique<PlatformHarmony>(world());
            break;
        default:  // Pc, Android and any value beyond the known ones
            m_CurrentGamePlatform = std::make_unique<PlatformAndroid>(world());
            break;
    }

    // Init runs repeatedly, so a receiver that already exists is reused; a second one would not
    // hold the events registered with the first.
    NativeMsgReceiver* receiver = world().FindObjectOfType<NativeMsgReceiver>(true);
    if (receiver) {
        engine::Log("已有{},无需再次添加.", "NativeMsgReceiver");
    } else {
        engine::GameObject* holder = world().Find("Game Framework");
        if (!holder) {
            engine::LogWarning("no object \"Game Framework\" for the native message receiver; it goes on \"{}\"",
                               gameObject().name());
            // Falling back to this component's own object means that there is a receiver even in a
            // scene without the framework object.
            holder = &gameObject();
        }
        receiver = &holder->AddComponent<NativeMsgReceiver>();
        engine::Log("添加{}到Game Framework.", "NativeMsgReceiver");
    }
    m_NativeMsgReceiver = receiver;

    // The answer is discarded here. The call has to follow the switch because it goes through the
    // bridge; on Ios with no bridge it just logs the warning.
    GetAppType();
}

NativeMsgReceiver* AdComponent::GetNativeMsgReceiver() {
    // Looks the receiver up while the reference is empty and keeps the result, so this also works
    // before Init has run.
    if (!m_NativeMsgReceiver) m_NativeMsgReceiver = world().FindObjectOfType<NativeMsgReceiver>(true);
    return m_NativeMsgReceiver.get();
}

IPlatform* AdComponent::Bridge(const char* request) {
    if (!m_CurrentGamePlatform)
        engine::LogWarning("{} not sent: no platform bridge for app platform {}", request,
                           AppPlatformName(m_CurrentPlatformType));
    return m_CurrentGamePlatform.get();
}

std::string AdComponent::FirstArgText(const PlatformArgs& args) const {
    return args.empty() ? std::string() : engine::host::HostArgText(args[0]);
}

// With simulated rewards the host is not asked and no bridge is needed. The first argument, which
// serves as the event id, is handed to the receiver before this returns, so a caller must have
// registered its event beforehand. The result is true even when there is no receiver.
bool AdComponent::ShowRewardedVideoAd(const PlatformArgs& args) {
    if (m_SimulatedRewards) {
        std::string a = FirstArgText(args);
        engine::Log("模拟发送奖励，参数:{}.", a);
        if (NativeMsgReceiver* receiver = GetNativeMsgReceiver()) receiver->MsgProcess(a);
        return true;
    }
    IPlatform* bridge = Bridge("ShowRewardedVideoAd");
    return bridge && bridge->ShowRewardedVideoAd(args);
}

bool AdComponent::ShowBannerAd(const PlatformArgs& args) {
    IPlatform* bridge = Bridge("ShowBannerAd");
    bool shown = bridge && bridge->ShowBannerAd(args);
    // Unlike the rewarded video, the host is asked even when rewards are simulated, and the
    // simulated report follows whatever the bridge answered. The returned value is still the
    // bridge's own.
    SimulateReport(args);
    return shown;
}

bool AdComponent::ShowFullScreenAd(const PlatformArgs& args) {
    IPlatform* bridge = Bridge("ShowFullScreenAd");
    bool shown = bridge && bridge->ShowFullScreenAd(args);
    SimulateReport(args);
    return shown;
}

void AdComponent::SimulateReport(const PlatformArgs& args) {
    if (!m_SimulatedRewards) return;
    if (NativeMsgReceiver* receiver = GetNativeMsgReceiver()) receiver->MsgProcess(FirstArgText(args));
}

bool AdComponent::BaoXiang(const PlatformArgs&) {
    IPlatform* bridge = Bridge("BaoXiang");
    return bridge && bridge->BaoXiang({});
}

// Defines a request that hands its arguments to the bridge method of the same name. #Operation
// turns that name into the text for the warning, so ShowOpenReward is reported as
// "ShowOpenReward"; without a bridge the result is false.
#define FOAM_AD_PASS_THROUGH(Operation)                         \
    bool AdComponent::Operation(const PlatformArgs& args) {     \
        IPlatform* bridge = Bridge(#Operation);                 \
        return bridge && bridge->Operation(args);               \
    }
FOAM_AD_PASS_THROUGH(ShowOpenReward)
FOAM_AD_PASS_THROUGH(ShowInterstitialAd)
FOAM_AD_PASS_THROUGH(ShowInterstitialAd2)
FOAM_AD_PASS_THROUGH(ShowAutoNative)
FOAM_AD_PASS_THROUGH(ShowInterstitialVideoAd)
FOAM_AD_PASS_THROUGH(MoreWonderful)
FOAM_AD_PASS_THROUGH(ContactCustomerService)
FOAM_AD_PASS_THROUGH(PrivacyPolicy)
FOAM_AD_PASS_THROUGH(CleanPackageData)
#undef FOAM_AD_PASS_THROUGH

int32_t AdComponent::GetAppType() {
    IPlatform* bridge = Bridge("GetAppType");
    // The 0 returned without a bridge differs from the -1 that IsSea and IsOverseas test for, so
    // both answer false then.
    return bridge ? bridge->GetAppType({}) : 0;
}

bool AdComponent::IsFreeApp() {
    IPlatform* bridge = Bridge("IsFreeApp");
    return bridge && bridge->IsFreeApp();
}

bool AdComponent::AllowQuarnQuit() {
    IPlatform* bridge = Bridge("AllowQuarnQuit");
    return bridge && bridge->AllowQuarnQuit();
}

Language AdComponent::GetAppLanguage() {
    IPlatform* bridge = Bridge("GetAppLanguage");
    return bridge ? bridge->GetAppLanguage({}) : Language::Unspecified;
}

bool AdComponent::Quit() {
    IPlatform* bridge = Bridge("Quit");
    LocalizationComponent* localization = GameEntry::Localization();
    // The bridge receives the game's current language as a number, or 0 when there is no
    // localization component.
    int32_t language = localization ? static_cast<int32_t>(localization->Language) : 0;
    return bridge && bridge->Quit({language});
}

}  // namespace Kelvanor

FOAM_REFLECT(Kelvanor::AdComponent, m_IsWhitePackage, m_CurrentPlatformType, m_CurrentGamePlatformType,
             m_SimulatedRewards, m_RewardIconEnable, m_IsNeedMuteSound)
