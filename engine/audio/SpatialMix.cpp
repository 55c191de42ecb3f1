/*
 * Turns a voice's parameters and the listener's place into gain, direction and pan without keeping
 * any state, so equal inputs give equal results on each device.
 */
#include "engine/audio/SpatialMix.h"

#include <algorithm>

namespace engine {

float SpatialMix::Attenuation(float distance, float minDistance, float maxDistance) {
    // The floor avoids division by zero, and hi is never below lo, as std::clamp requires. With
    // limits 1 and 500, distance 4 gives 0.25.
    float lo = std::max(minDistance, 1e-3f);
    float hi = std::max(maxDistance, lo);
    return lo / std::clamp(distance, lo, hi);
}

float SpatialMix::ClampPitch(float pitch) {
    // The negated test sends NaN to the lower limit as well.
    if (!(pitch > 0.05f)) return 0.05f;
    return std::min(pitch, 4.0f);
}

SpatialMix SpatialMix::Compute(const VoiceParams& params, const Vector3& listenerPosition,
                               const Quaternion& listenerRotation) {
    SpatialMix mix;
    float volume = std::clamp(params.volume, 0.0f, 1.0f);
    float blend = std::clamp(params.spatialBlend, 0.0f, 1.0f);
    if (!(volume == volume)) volume = 0;  // NaN
    if (blend <= 0) {
        mix.gain = volume;
        return mix;
    }
    Vector3 offset = params.position - listenerPosition;
    float distance = offset.magnitude();
    float attenuation = Attenuation(distance, params.minDistance, params.maxDistance);
    // Attenuation 0.25 at blend 0.5 gives 0.625 of the volume.
    mix.gain = volume * (1 + (attenuation - 1) * blend);
    Vector3 local = Quaternion::Inverse(listenerRotation) * offset;
    // At the listener itself there is no direction, and dividing by 0 would give NaN.
    Vector3 dir = distance > 1e-4f ? local / distance : Vector3::zero();
    mix.direction = Vector3::forward() * (1 - blend) + dir * blend;
    mix.pan = std::clamp(dir.x * blend, -1.0f, 1.0f);
    return mix;
}

}  // namespace engine
