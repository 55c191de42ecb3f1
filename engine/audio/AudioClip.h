// engine/audio/AudioClip.h — decoded sound data (WAV, OGG, FLAC through libsndfile).
//
// Loaded through Resources ("Resources/FoamSurfaceAudio/小泡泡纸" probes ".wav", ".ogg", ".flac"; a path
// that ends in .wav/.ogg/.flac/.opus is used as it is) or made in code from samples. Samples are
// 16-bit, interleaved, mono or stereo. Immutable once made; shared by every source that plays it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Reflect.h"

namespace engine {

class AudioClip final {
public:
    static constexpr int kMaxChannels = 2;
    static constexpr int kMinFrequency = 1000;    // Hz
    static constexpr int kMaxFrequency = 192000;  // Hz
    static constexpr int64_t kMaxFrames = int64_t(48000) * 60 * 20;  // twenty minutes at 48 kHz

    // Decodes a whole file. On failure returns nullptr with `error` naming the file and the problem.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
    // Resources' loader: `pathWithoutExtension` + ".wav", ".ogg", then ".flac" (see the file comment).
    static std::shared_ptr<AudioClip> LoadAsset(const std::string& path, std::string& error);
    // Interleaved samples; nullptr (with `error`) when channels or frequency are out of range.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int channels, int frequency,
                                                  std::vector<int16_t> samples, std::string* error = nullptr);
    // Registers the asset loader (done once per process, also at start-up).
    static void RegisterLoader();

    virtual ~AudioClip();  // out of line: anchors the type (and the loader registration) in this library

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }                 // Hz
    int64_t frames() const { return frames_; }                   // samples per channel
    float length() const { return float(double(frames_) / frequency_); }  // seconds
    const std::vector<int16_t>& samples() const { return samples_; }  // frames() × channels()
    // Sample of one frame as -1..1, mixed down to mono.
    float MonoAt(int64_t frame) const;

private:
    AudioClip() = default;
    std::string name_;
    int channels_ = 1;
    int frequency_ = 44100;
    int64_t frames_ = 0;
    std::vector<int16_t> samples_;
};

// Scene files name a clip by its asset path: "Resources/Audio/BGM".
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> {
    static bool Read(std::shared_ptr<AudioClip>& v, const Json& j, ReadContext& ctx);
    static Json Write(const std::shared_ptr<AudioClip>& v, WriteContext& ctx);
};

}  // namespace engine
