// engine/audio/SpatialMix.h — how a voice's place turns into gain and direction (shared by every
// backend so that they agree).
//
// Attenuation is the inverse-distance rolloff clamped to [minDistance, maxDistance]:
// minDistance / clamp(d, min, max). The spatial blend mixes between the flat sound (gain 1,
// straight ahead) and the positioned one: gain = lerp(1, attenuation, blend), and the direction
// turns from straight ahead towards the true one.
#pragma once

#include "engine/audio/AudioDevice.h"

namespace engine {

struct SpatialMix {
    float gain = 1;             // volume × blended attenuation
    Vector3 direction;          // listener space (x right, y up, z forward); zero for a flat voice
    float pan = 0;              // -1 left … 1 right: blend × the true direction's x

    static float Attenuation(float distance, float minDistance, float maxDistance);
    static SpatialMix Compute(const VoiceParams& params, const Vector3& listenerPosition,
                              const Quaternion& listenerRotation);
    static float ClampPitch(float pitch);
};

}  // namespace engine
