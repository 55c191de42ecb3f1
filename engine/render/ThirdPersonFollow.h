// engine/render/ThirdPersonFollow.h — the body of a VirtualCamera that trails its follow target.
//
// Rig: from the target's (damped) position go `shoulderOffset` in the target's heading (yaw only;
// x mirrored by `cameraSide`), then `verticalArmLength` up in the target's frame, then back
// `cameraDistance` along the target's forward. The camera takes the target's rotation, so the target's
// rotation is the look direction. Damping is the time in seconds to close most of a gap (per axis, in
// the target's frame); 0 follows rigidly. The first frame after (re)enabling snaps without damping.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ThirdPersonFollow final : public Behaviour {
public:
    // Where the camera goes this frame for a target at (position, rotation); advances the damping state.
    void ComputePose(Vector3 targetPosition, Quaternion targetRotation, float deltaTime, Vector3& position,
                     Quaternion& rotation);
    // Forgets the damping history: the next pose snaps to the target.
    void ResetDamping() { hasPrevious_ = false; }
    // Moves the remembered target by `offset` (world units), so that much of the target's next move is
    // followed at once instead of damped: for moves the view must keep up with, such as the target
    // point rising as a character grows. Nothing happens before the first pose.
    void ShiftDampingHistory(Vector3 offset) {
        if (hasPrevious_) previousTarget_ = previousTarget_ + offset;
    }

    Vector3 damping{0.1f, 0.5f, 0.3f};       // seconds, >= 0
    Vector3 shoulderOffset{0.5f, -0.4f, 0};  // units, in the target's heading frame
    float verticalArmLength = 0.4f;          // units
    float cameraSide = 1;                    // 0 left shoulder .. 1 right shoulder
    float cameraDistance = 2;                // units behind the arm's end, >= 0

private:
    Vector3 previousTarget_;
    bool hasPrevious_ = false;
};

}  // namespace engine
