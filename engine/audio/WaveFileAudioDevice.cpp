/*
 * Renders the playing voices into a 16-bit stereo WAV file instead of a sound card. Advance turns
 * elapsed time into a number of output frames, and Mix resamples the voices into one buffer,
 * writes it and drops the voices that ended. Parameters and listener are read once per Mix call,
 * so a change becomes audible at the next Advance that produces frames.
 */
#include "engine/audio/WaveFileAudioDevice.h"

#include <algorithm>
#include <cmath>

#include <sndfile.h>

#include "engine/audio/SpatialMix.h"
#include "engine/core/Log.h"

namespace engine {

struct WaveFileAudioDevice::File {
    SNDFILE* handle = nullptr;
};

std::unique_ptr<AudioDevice> CreateWaveFileAudioDevice(const std::string& path, int sampleRate) {
    std::string error;
    auto device = WaveFileAudioDevice::Open(path, sampleRate, error);
    if (!device) LogWarning("audio: {}", error);
    return device;
}

std::unique_ptr<WaveFileAudioDevice> WaveFileAudioDevice::Open(const std::string& path, int sampleRate,
                                                               std::string& error) {
    if (sampleRate < AudioClip::kMinFrequency || sampleRate > AudioClip::kMaxFrequency) {
        error = fmt::format("wave output '{}': sample rate {} Hz is out of range", path, sampleRate);
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* handle = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!handle) {
        // With no handle to ask, libsndfile reports the error of the failed open through a null
        // one.
        error = fmt::format("wave output '{}': {}", path, sf_strerror(nullptr));
        return nullptr;
    }
    // Overlapping voices can sum beyond full scale; clipping holds them at the limit instead of
    // letting the integer conversion wrap.
    sf_command(handle, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::unique_ptr<WaveFileAudioDevice> device(new WaveFileAudioDevice());
    device->file_ = std::make_unique<File>();
    device->file_->handle = handle;
    device->sampleRate_ = sampleRate;
    return device;
}

WaveFileAudioDevice::~WaveFileAudioDevice() { Close(); }

// Clearing the handle makes a second call harmless, such as the destructor's after an explicit
// Close.
void WaveFileAudioDevice::Close() {
    if (file_ && file_->handle) {
        sf_close(file_->handle);
        file_->handle = nullptr;
    }
}

VoiceId WaveFileAudioDevice::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime) {
    if (!clip || clip->frames() == 0) return 0;
    // The position is kept in clip frames, not seconds: 0.5 s into a 44100 Hz clip is 22050.
    double start = startTime >= 0 && startTime < clip->length() ? double(startTime) * clip->frequency() : 0;
    VoiceId id = nextId_++;
    if (nextId_ == 0) nextId_ = 1;
    voices_[id] = Voice{std::move(clip), params, start};
    return id;
}

void WaveFileAudioDevice::Update(VoiceId voice, const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.params = params;
}

void WaveFileAudioDevice::Stop(VoiceId voice) { voices_.erase(voice); }
bool WaveFileAudioDevice::IsPlaying(VoiceId voice) const { return voices_.count(voice) != 0; }

float WaveFileAudioDevice::TimeOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : float(it->second.position / it->second.clip->frequency());
}

void WaveFileAudioDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
}

void WaveFileAudioDevice::Advance(float seconds) {
    if (paused_ || !(seconds > 0)) return;
    // Whole output frames up to the new clock, so rounding never drifts over many frames.
    clock_ += seconds;
    // At 44100 Hz, steps of 1/64 s are 689.0625 frames: fifteen updates write 689 each and the
    // sixteenth writes 690.
    int64_t target = int64_t(std::floor(clock_ * sampleRate_));
    if (target > framesWritten_) Mix(target - framesWritten_);
}

void WaveFileAudioDevice::Mix(int64_t frames) {
    buffer_.assign(size_t(frames) * 2, 0.0f);
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        const AudioClip& clip = *v.clip;
        SpatialMix mix = SpatialMix::Compute(v.params, listenerPosition_, listenerRotation_);
        bool positioned = v.params.spatialBlend > 0;
        float left = mix.gain, right = mix.gain;
        if (positioned) {
            // Only the far side is turned down: pan 0.25 leaves right as it is and takes left to
            // 0.75 of the gain.
            if (mix.pan > 0) left *= 1 - mix.pan;
            else right *= 1 + mix.pan;
        }
        // Clip frames per output frame: a 22050 Hz clip in a 44100 Hz file at pitch 1 moves by
        // 0.5.
        double step = SpatialMix::ClampPitch(v.params.pitch) * clip.frequency() / sampleRate_;
        const int64_t n = clip.frames();
        const auto& s = clip.samples();
        bool ended = false;
        for (int64_t f = 0; f < frames; ++f) {
            if (v.position >= double(n)) {
                if (!v.params.loop) {
                    ended = true;
                    break;
                }
                v.position = std::fmod(v.position, double(n));
            }
            int64_t i0 = int64_t(v.position);
            // The neighbour used for interpolation: after the last frame a loop blends into frame
            // 0, otherwise the last frame is repeated.
            int64_t i1 = i0 + 1 < n ? i0 + 1 : (v.params.loop ? 0 : i0);
            float t = float(v.position - double(i0));
            float l, r;
            if (positioned || clip.channels() == 1) {
                float a = clip.MonoAt(i0), b = clip.MonoAt(i1);
                l = r = a + (b - a) * t;
            } else {
                size_t a = size_t(i0) * 2, b = size_t(i1) * 2;
                l = (s[a] + (s[b] - s[a]) * t) / 32768.0f;
                r = (s[a + 1] + (s[b + 1] - s[a + 1]) * t) / 32768.0f;
            }
            buffer_[size_t(f) * 2] += l * left;
            buffer_[size_t(f) * 2 + 1] += r * right;
            v.position += step;
        }
        // The second test catches a voice that reached its end exactly with the last output frame,
        // so that it doesn't count as playing until the next Mix.
        if (ended || (!v.params.loop && v.position >= double(n))) it = voices_.erase(it);
        else ++it;
    }
    if (file_ && file_->handle) sf_writef_float(file_->handle, buffer_.data(), frames);
    // Counts even when no file is open, so voices keep their timing.
    framesWritten_ += frames;
}

}  // namespace engine
