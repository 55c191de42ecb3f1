/*
 * Moves a living player who carries a ControlPlayer. A player without Stats is still moved, but no
 * checkpoint is recorded.
 */
#include "game/props/TeleportVolume.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"

void TeleportVolume::OnTriggerEnter(engine::Collider& other) {
    if (!destination || !other.CompareTag("Player")) return;
    auto* player = other.GetComponent<ControlPlayer>();
    if (!player) return;
    Stats* stats = player->stats.get();
    if (stats && stats->dead) return;
    engine::Vector3 landing = destination->position();
    player->Teleport(landing);
    player->ResetCamTargetRotation();
    if (setCheckpoint && stats) {
        // Set before SaveCheckPoint, which is given no position and so must find the new one in
        // place.
        stats->checkpoint = landing;
        player->SaveLastPosition(landing);
        stats->SaveCheckPoint();
    }
}

FOAM_REFLECT(TeleportVolume, destination, setCheckpoint)
