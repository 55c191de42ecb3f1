// engine/audio/OpenALAudioDevice.h — sound output through OpenAL Soft (play mode).
//
// Each voice is an OpenAL source placed relative to the listener by SpatialMix (OpenAL's own
// distance model is switched off so every backend attenuates alike). Positioned voices (spatial
// blend above 0) play a mono copy of the clip, since OpenAL only positions mono buffers; the
// choice is made when the voice starts. Buffers are made once per clip and freed when the clip is
// gone. At most kMaxVoices play at once; a Play beyond that returns 0.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace engine {

class OpenALAudioDevice final : public AudioDevice {
public:
    static constexpr int kMaxVoices = 128;

    // nullptr with `error` filled when the device or its context cannot be made.
    static std::unique_ptr<OpenALAudioDevice> Open(const char* deviceName, std::string& error);
    ~OpenALAudioDevice() override;

    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime = 0) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    float TimeOf(VoiceId voice) const override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void Advance(float seconds) override;
    void SetPaused(bool paused) override;
    const char* name() const override { return "openal"; }

    const std::string& deviceName() const;

private:
    struct Impl;
    explicit OpenALAudioDevice(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
