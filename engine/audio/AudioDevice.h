// engine/audio/AudioDevice.h — what the rest of the engine may know about sound output.
//
// A device plays voices: one clip each, with a gain, a rate, looping and a place. The AudioSystem
// drives it from the main thread once per frame (Advance, SetListener, then Play/Update/Stop);
// no call blocks. Backends: OpenAL Soft (play mode), null (headless runs and tests: tracks voices
// and their timing without sound) and a wave-file writer (tests that check real samples).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace engine {

class AudioClip;

using VoiceId = uint32_t;  // 0 is "no voice"

struct VoiceParams {
    float volume = 1;         // final gain 0..1 (source volume, mute, group and one-shot scale applied)
    float pitch = 1;          // playback rate; clamped to [0.05, 4]
    bool loop = false;
    float spatialBlend = 0;   // 0 flat (no distance, no panning) … 1 fully positioned
    float minDistance = 1;    // world units: full volume up to here
    float maxDistance = 500;  // world units: attenuation stops here
    Vector3 position;         // world position of the voice
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts `clip` `startTime` seconds in; returns 0 when it cannot (no free voice, empty clip).
    // The device keeps the clip alive while the voice plays.
    virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime = 0) = 0;
    virtual void Update(VoiceId voice, const VoiceParams& params) = 0;  // unknown ids are ignored
    virtual void Stop(VoiceId voice) = 0;                               // unknown ids are ignored
    // False once the voice has ended (a clip that does not loop reached its end) or was stopped.
    virtual bool IsPlaying(VoiceId voice) const = 0;
    virtual float TimeOf(VoiceId voice) const = 0;  // seconds into the clip; 0 for unknown ids
    virtual void SetListener(const Vector3& position, const Quaternion& rotation) = 0;
    // Once per frame, with the frame's unscaled time. Devices with a clock of their own (OpenAL)
    // only collect finished voices; the null and wave devices advance their voices by `seconds`.
    virtual void Advance(float seconds) = 0;
    virtual void SetPaused(bool paused) = 0;  // the app went to the background and back
    virtual const char* name() const = 0;     // "openal", "null", "wave"
};

// nullptr (with a warning naming the device) when no device can be opened. `deviceName` nullptr
// opens the default device.
std::unique_ptr<AudioDevice> CreateOpenALAudioDevice(const char* deviceName = nullptr);
std::unique_ptr<AudioDevice> CreateNullAudioDevice();
// Mixes to a 16-bit stereo WAV file; nullptr (with a warning) when the file cannot be created.
std::unique_ptr<AudioDevice> CreateWaveFileAudioDevice(const std::string& path, int sampleRate = 48000);

}  // namespace engine
