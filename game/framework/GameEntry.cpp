#include "game/framework/GameEntry.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace Kelvanor {

engine::Ref<GameEntry> GameEntry::instance;

void GameEntry::Awake() {
    instance = this;
    if (!Antiaddiction) Antiaddiction = gameObject().GetComponentInChildren<Kelvanor::Antiaddiction>(true);
}

Kelvanor::Antiaddiction* GameEntry::GetAntiaddiction() { return instance ? instance->Antiaddiction.get() : nullptr; }

}  // namespace Kelvanor

FOAM_REFLECT(Kelvanor::GameEntry, Antiaddiction)
