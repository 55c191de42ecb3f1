/*
 * Activates the group on a player's entry; nothing here deactivates it again.
 */
#include "game/props/SpawnTrigger.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"

void SpawnTrigger::OnTriggerEnter(engine::Collider& other) {
    if (BotHolder && other.CompareTag("Player")) BotHolder->SetActive(true);
}

FOAM_REFLECT(SpawnTrigger, BotHolder)
