// game/props/TeleportVolume.h — a trigger volume that moves the player who walks in to another place
// of the course: a portal into a mini-game area and the way back out.
//
// The player lands at `destination`'s position with the camera turned to look along +Z (the way the
// course and its areas run). With `setCheckpoint` the landing point also becomes the checkpoint and
// the saved last position, so a death there and the next run both start from it; the mini-game
// number is left as the gates and "Win" set it. Bots and other bodies pass through unmoved, and so
// does a dead player (its return to the checkpoint is already on its way).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}  // namespace engine

class TeleportVolume final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> destination;  // scene: where the player lands
    bool setCheckpoint = false;                  // scene: the landing point is the new checkpoint

    void OnTriggerEnter(engine::Collider& other) override;
};
