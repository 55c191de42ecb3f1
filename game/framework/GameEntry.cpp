/*
 * Keeps one static reference for each framework component and hands it out as a plain pointer.
 * Registering replaces the previous reference, and the entry publishes itself in Awake, so
 * GetAntiaddiction gives null before that.
 */
#include "game/framework/GameEntry.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/ads/AdComponent.h"
#include "game/framework/LocalizationComponent.h"

namespace Kelvanor {

engine::Ref<GameEntry> GameEntry::instance;

namespace {
engine::Ref<AdComponent> s_Ad;
engine::Ref<LocalizationComponent> s_Localization;
}  // namespace

void GameEntry::Awake() {
    instance = this;
    // A component assigned beforehand is kept; the children are searched only when the field is
    // empty.
    if (!Antiaddiction) Antiaddiction = gameObject().GetComponentInChildren<Kelvanor::Antiaddiction>(true);
}

Kelvanor::Antiaddiction* GameEntry::GetAntiaddiction() { return instance ? instance->Antiaddiction.get() : nullptr; }

AdComponent* GameEntry::Ad() { return s_Ad.get(); }
LocalizationComponent* GameEntry::Localization() { return s_Localization.get(); }
void GameEntry::RegisterComponent(AdComponent& component) { s_Ad = &component; }
void GameEntry::RegisterComponent(LocalizationComponent& component) { s_Localization = &component; }

}  // namespace Kelvanor

FOAM_REFLECT(Kelvanor::GameEntry, Antiaddiction)
