// engine/audio/NullAudioDevice.h — a device without sound: keeps every voice and its clock, so
// headless runs behave like play mode (sounds end after their length, loops keep going) and tests
// can see what would be heard.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SpatialMix.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        float time = 0;  // seconds into the clip
    };

    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime = 0) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    float TimeOf(VoiceId voice) const override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void Advance(float seconds) override;
    void SetPaused(bool paused) override { paused_ = paused; }
    const char* name() const override { return "null"; }

    // ---- inspection (tests, dumps) ----
    const Voice* Find(VoiceId voice) const;
    std::vector<VoiceId> voices() const;          // playing voices, in start order
    uint64_t startedCount() const { return started_; }
    SpatialMix MixOf(VoiceId voice) const;        // what the voice would sound like now
    const Vector3& listenerPosition() const { return listenerPosition_; }
    const Quaternion& listenerRotation() const { return listenerRotation_; }
    bool paused() const { return paused_; }

private:
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId nextId_ = 1;
    uint64_t started_ = 0;
    Vector3 listenerPosition_;
    Quaternion listenerRotation_;
    bool paused_ = false;
};

}  // namespace engine
