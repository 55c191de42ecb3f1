/*
 * Simulates playback by bookkeeping alone: Play stores a voice under a fresh id, and Advance moves
 * its clock until the clip runs out or wraps. A voice is playing exactly as long as it is in
 * voices_, so ending and stopping both just erase it. Ids that are not in the map are ignored or
 * answered with false, zero or null.
 */
#include "engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::unique_ptr<AudioDevice> CreateNullAudioDevice() { return std::make_unique<NullAudioDevice>(); }

VoiceId NullAudioDevice::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params, float startTime) {
    if (!clip || clip->frames() == 0) return 0;
    float length = clip->length();
    // The negated test also catches NaN; a start time outside the clip begins at 0.
    if (!(startTime >= 0) || startTime >= length) startTime = 0;
    VoiceId id = nextId_++;
    // 0 means that no voice was started, so the counter skips it on wrap-around.
    if (nextId_ == 0) nextId_ = 1;
    voices_[id] = Voice{std::move(clip), params, startTime};
    ++started_;
    return id;
}

void NullAudioDevice::Update(VoiceId voice, const VoiceParams& params) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.params = params;
}

void NullAudioDevice::Stop(VoiceId voice) { voices_.erase(voice); }

bool NullAudioDevice::IsPlaying(VoiceId voice) const { return voices_.count(voice) != 0; }

float NullAudioDevice::TimeOf(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? 0 : it->second.time;
}

void NullAudioDevice::SetListener(const Vector3& position, const Quaternion& rotation) {
    listenerPosition_ = position;
    listenerRotation_ = rotation;
}

void NullAudioDevice::Advance(float seconds) {
    if (paused_ || !(seconds > 0)) return;
    for (auto it = voices_.begin(); it != voices_.end();) {
        Voice& v = it->second;
        float length = v.clip->length();
        v.time += seconds * SpatialMix::ClampPitch(v.params.pitch);
        if (v.time >= length) {
            if (!v.params.loop) {
                it = voices_.erase(it);
                continue;
            }
            // Keeps the overshoot: a 2 s loop at 1.9 s advanced by 0.3 s continues at 0.2 s.
            v.time = std::fmod(v.time, length);
        }
        ++it;
    }
}

const NullAudioDevice::Voice* NullAudioDevice::Find(VoiceId voice) const {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
}

std::vector<VoiceId> NullAudioDevice::voices() const {
    std::vector<VoiceId> out;
    for (auto& [id, v] : voices_) out.push_back(id);
    // The hash map has no order of its own; sorting by id makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

SpatialMix NullAudioDevice::MixOf(VoiceId voice) const {
    const Voice* v = Find(voice);
    if (!v) return SpatialMix{0, {}, 0};
    return SpatialMix::Compute(v->params, listenerPosition_, listenerRotation_);
}

}  // namespace engine
