// game/framework/LocalizationComponent.h — the framework's localisation, as far as the advert layer
// needs it: the current language. When first started it initialises the advert component once and
// takes the app's language from the host.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "game/framework/Language.h"

namespace Kelvanor {

class LocalizationComponent final : public engine::Behaviour {
public:
    Kelvanor::Language Language = Kelvanor::Language::Unspecified;  // the host's code, kept as given

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace Kelvanor

namespace engine {
FOAM_ENUM_VALUES(::Kelvanor::Language, Unspecified, ChineseSimplified, ChineseTraditional, English)
}
