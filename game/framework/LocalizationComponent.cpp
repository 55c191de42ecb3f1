/*
 * Registers itself in Awake and asks for the language in Start, after Init; with no advert
 * component registered by then, Language keeps its value.
 */
#include "game/framework/LocalizationComponent.h"

#include "engine/core/Reflect.h"
#include "game/ads/AdComponent.h"
#include "game/framework/GameEntry.h"

namespace Kelvanor {

void LocalizationComponent::Awake() { GameEntry::RegisterComponent(*this); }

void LocalizationComponent::Start() {
    AdComponent* ad = GameEntry::Ad();
    if (!ad) return;
    ad->Init();
    Language = ad->GetAppLanguage();
}

}  // namespace Kelvanor

FOAM_REFLECT(Kelvanor::LocalizationComponent, Language)
