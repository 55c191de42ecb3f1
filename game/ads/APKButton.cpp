/*
 * Wires a service button to the advert component and shows or hides it by distribution channel.
 * Waking sets the click listener and the caption, then subscribes to the settings' refresh, which
 * runs the same channel filter again. A click is turned by the button's type into one request to
 * the advert component, sent with no arguments, and does nothing when there is no such component.
 */
#include "game/ads/APKButton.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/AdComponent.h"
#include "game/ads/AutoAdSettings.h"
#include "game/framework/GameEntry.h"

void APKButton::Awake() {
    if (auto* button = GetComponent<engine::Button>()) {
        // Listeners added before this point are dropped, so they do not run beside the service
        // request.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([this] { OnClick(); }, this);
    }
    // The first label that is switched on (the hierarchy's active flags may still be settling while
    // this object wakes, so each label's own flag is read).
    for (engine::Text* label : gameObject().GetComponentsInChildren<engine::Text>(true)) {
        if (!label->enabled() || !label->gameObject().activeSelf()) continue;
        label->text = Caption(btnType);
        break;
    }
    AutoAdSettings::SubscribeRefresh(*this, &APKButton::SetPlatform);
    SetPlatform();
}

// The subscription ends here and not on disable: SetPlatform may itself deactivate the object, and
// a hidden button has to stay subscribed for a later refresh to show it again.
void APKButton::OnDestroy() { AutoAdSettings::UnsubscribeRefresh(this); }

std::string APKButton::Caption(BtnType t) {
    switch (t) {
        case BtnType::注销账号: return "注销账号";
        case BtnType::更多精彩: return "更多精彩";
        case BtnType::联系客服: return "联系客服";
        case BtnType::隐私政策: return "隐私政策";
    }
    return std::to_string(static_cast<int32_t>(t));
}

int32_t APKButton::ShownOn(GamePlatform platform) {
    switch (platform) {
        case GamePlatform::Hw: return 1 | 8;
        case GamePlatform::Oppo: return 2 | 4 | 8;
        case GamePlatform::Vivo: return 4 | 8;
        case GamePlatform::Xm: return 8;
        case GamePlatform::Harmony: return 8;
        default: return 0;
    }
}

void APKButton::SetPlatform() {
    // Without settings the Hw mask applies, 1 | 8 = 9, which shows 注销账号 and 隐私政策.
    GamePlatform platform = AutoAdSettings::Instance ? AutoAdSettings::Instance->Platform() : GamePlatform::Hw;
    int32_t mask = ShownOn(platform);
    if (mask == 0) engine::Log("不支持自动设置的平台 :{}", GamePlatformName(platform));
    // On Vivo the mask is 4 | 8 = 12: a button of type 2 gives 12 & 2 = 0 and is hidden, one of
    // type 4 gives 4 and is shown. A mask of 0 hides the button whatever its type.
    gameObject().SetActive((mask & static_cast<int32_t>(btnType)) != 0);
}

void APKButton::OnClick() {
    Kelvanor::AdComponent* ad = Kelvanor::GameEntry::Ad();
    switch (btnType) {
        case BtnType::注销账号:
            if (ad) ad->CleanPackageData({});
            return;
        case BtnType::更多精彩:
            if (ad) ad->MoreWonderful({});
            return;
        case BtnType::联系客服:
            if (ad) ad->ContactCustomerService({});
            return;
        case BtnType::隐私政策:
            if (ad) ad->PrivacyPolicy({});
            return;
    }
    // A type no button has (a bad value in a scene file is refused when the file loads).
    engine::LogError("APKButton \"{}\": type {} is no service button", engine::World::PathOf(gameObject()),
                     static_cast<int32_t>(btnType));
}

FOAM_REFLECT(APKButton, btnType)
FOAM_METHODS(APKButton, OnClick, SetPlatform)
