// game/ads/APKButton.h — a service button (cancel account, more games, customer contact, privacy
// policy) shown only on the distribution channels that need it; re-filtered after every host command
// message. Its caption is the name of its type.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "game/ads/AdPlatforms.h"

class APKButton final : public engine::Behaviour {
public:
    // Bit values; the member name is also the caption.
    enum class BtnType : int32_t { 注销账号 = 1, 更多精彩 = 2, 联系客服 = 4, 隐私政策 = 8 };

    void OnClick();
    void SetPlatform();

    // The buttons a channel shows (a mask of BtnType bits; 0 for a channel without service buttons).
    static int32_t ShownOn(GamePlatform platform);
    static std::string Caption(BtnType type);

    BtnType btnType = BtnType::隐私政策;  // "type" in the design; scene files use "type" for the component name

protected:
    void Awake() override;
    void OnDestroy() override;
};

namespace engine {
FOAM_ENUM_VALUES(::APKButton::BtnType, 注销账号, 更多精彩, 联系客服, 隐私政策)
}
