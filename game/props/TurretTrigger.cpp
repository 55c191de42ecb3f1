/*
 * Hands the entering player's transform to each turret that still exists. A player without Stats
 * counts as living, and every new entry starts new volleys.
 */
#include "game/props/TurretTrigger.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/props/Turret.h"
#include "game/state/Stats.h"

void TurretTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.CompareTag("Player")) return;
    if (auto* stats = other.GetComponent<Stats>(); stats && stats->dead) return;
    for (auto& turret : turrets)
        if (turret) turret->Shoot(&other.transform());
}

FOAM_REFLECT(TurretTrigger, turrets)
