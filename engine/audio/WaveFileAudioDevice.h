// engine/audio/WaveFileAudioDevice.h — mixes every voice into a 16-bit stereo WAV file, in step
// with the frames (Advance(dt) writes dt seconds). For tests and offline checks of what the game
// sounds like; flat voices keep their channels, positioned ones are mixed down to mono and panned
// (balance law: full level on the near side, the far side falls linearly to 0 at hard pan).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"

namespace engine {

class WaveFileAudioDevice final : public AudioDevice {
public:
    // nullptr with `error` filled when the file cannot be created.
    static std::unique_ptr<WaveFileAudioDevice> Open(const std::string& path, int sampleRate, std::string& error);
    ~WaveFileAudioDevice() override;

    VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime = 0) override;
    void Update(VoiceId voice, const VoiceParams& params) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) const override;
    float TimeOf(VoiceId voice) const override;
    void SetListener(const Vector3& position, const Quaternion& rotation) override;
    void Advance(float seconds) override;
    void SetPaused(bool paused) override { paused_ = paused; }
    const char* name() const override { return "wave"; }

    void Close();  // completes the file; later calls write nothing
    int sampleRate() const { return sampleRate_; }
    int64_t framesWritten() const { return framesWritten_; }

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        double position = 0;  // clip frames
    };
    struct File;
    WaveFileAudioDevice() = default;
    void Mix(int64_t frames);

    std::unique_ptr<File> file_;
    int sampleRate_ = 48000;
    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId nextId_ = 1;
    Vector3 listenerPosition_;
    Quaternion listenerRotation_;
    double clock_ = 0;  // seconds advanced
    int64_t framesWritten_ = 0;
    std::vector<float> buffer_;
    bool paused_ = false;
};

}  // namespace engine
