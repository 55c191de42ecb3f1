/*
 * Places a camera behind a moving target from the target's pose and a few offsets. Each
 * ComputePose call first damps the target position against the one remembered from the last call,
 * then builds shoulder, arm and distance offsets on that damped point. The damped point, not the
 * real one, is what is remembered, so the lag carries over from frame to frame.
 */
#include "engine/render/ThirdPersonFollow.h"

#include <cmath>

#include "engine/core/Reflect.h"

namespace engine {

namespace {
// Part of `gap` to close this frame so that 99% of it is closed after `time` seconds.
float Damp(float gap, float time, float dt) {
    if (time <= 1e-4f || dt <= 0) return gap;
    // With time 0.3 and dt 0.1 the factor is 1 - exp(-1.535), so about 78% of the gap closes.
    constexpr float kLn100 = 4.60517019f;
    return gap * (1.0f - std::exp(-kLn100 * dt / time));
}
}  // namespace

void ThirdPersonFollow::ComputePose(Vector3 targetPosition, Quaternion targetRotation, float deltaTime,
                                    Vector3& position, Quaternion& rotation) {
    Vector3 tracked = targetPosition;
    if (hasPrevious_ && deltaTime > 0) {
        Quaternion inv = Quaternion::Inverse(targetRotation);
        Vector3 gap = inv * (targetPosition - previousTarget_);
        Vector3 step{Damp(gap.x, damping.x, deltaTime), Damp(gap.y, damping.y, deltaTime),
                     Damp(gap.z, damping.z, deltaTime)};
        tracked = previousTarget_ + targetRotation * step;
    }
    previousTarget_ = tracked;
    hasPrevious_ = true;

    Vector3 fwd = targetRotation * Vector3::forward();
    float yaw = std::atan2(fwd.x, fwd.z) * Mathf::Rad2Deg;
    Quaternion heading = Quaternion::Euler(0, yaw, 0);
    Vector3 shoulder = shoulderOffset;
    // A side of 0.5 centres the camera; 0.25 with an offset of 0.5 gives -0.25.
    shoulder.x = Mathf::Lerp(-shoulderOffset.x, shoulderOffset.x, cameraSide);
    Vector3 hand = tracked + heading * shoulder + targetRotation * Vector3{0, verticalArmLength, 0};
    position = hand - fwd * std::max(cameraDistance, 0.0f);
    rotation = targetRotation;
}

FOAM_REFLECT(ThirdPersonFollow, damping, shoulderOffset, verticalArmLength, cameraSide, cameraDistance)

}  // namespace engine
