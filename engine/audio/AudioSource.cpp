/*
 * Turns play requests on a scene object into device voices. Play and PlayOneShot only queue a
 * pending voice; Sync later starts what is pending, refreshes what is running and drops what has
 * ended, while stopping takes effect at once. The system pointer is set from enabling to
 * disabling, and requests made without it are refused with a warning.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

namespace engine {

AudioSource::AudioSource() { AudioClip::RegisterLoader(); }

AudioSource::~AudioSource() {
    if (system_) {
        StopAll();
        system_->Unregister(*this);
    }
}

void AudioSource::OnEnable() {
    system_ = &AudioSystem::Of(world());
    system_->Register(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    if (!system_) return;
    // StopAll reaches the device through `system_`, so the pointer is cleared last.
    StopAll();
    system_->Unregister(*this);
    system_ = nullptr;
}

void AudioSource::Play() {
    if (!system_) {
        LogWarning("AudioSource on '{}': cannot play while disabled", World::PathOf(gameObject()));
        return;
    }
    // A pending voice has no device id yet, so only a started one needs stopping. One-shots play
    // on; a null clip just leaves no main voice.
    if (hasMain_ && !main_.pending) system_->device().Stop(main_.id);
    hasMain_ = clip != nullptr;
    main_ = Voice{clip, 0, 1, true, true};
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShotClip, float volumeScale) {
    if (!oneShotClip) {
        LogWarning("AudioSource on '{}': PlayOneShot was given no clip", World::PathOf(gameObject()));
        return;
    }
    if (!system_) {
        LogWarning("AudioSource on '{}': cannot play while disabled", World::PathOf(gameObject()));
        return;
    }
    // The final false keeps a one-shot from looping even when the source's `loop` is set.
    oneShots_.push_back(Voice{std::move(oneShotClip), 0, std::clamp(volumeScale, 0.0f, 1.0f), true, false});
}

void AudioSource::Stop() { StopAll(); }

void AudioSource::StopAll() {
    if (system_) {
        AudioDevice& device = system_->device();
        if (hasMain_ && !main_.pending) device.Stop(main_.id);
        for (Voice& v : oneShots_)
            if (!v.pending) device.Stop(v.id);
    }
    hasMain_ = false;
    main_ = Voice{};
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    if (!system_) return false;
    const AudioDevice& device = system_->device();
    // Pending voices count as playing, so the answer is already true right after Play.
    auto live = [&](const Voice& v) { return v.pending || device.IsPlaying(v.id); };
    if (hasMain_ && live(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(), live);
}

float AudioSource::time() const {
    if (!system_ || !hasMain_ || main_.pending) return 0;
    return system_->device().TimeOf(main_.id);
}

// Gains multiply: volume 0.8, group 0.5 and one-shot scale 0.5 give 0.2. Mute only zeroes the
// gain, so the voice keeps running.
VoiceParams AudioSource::ParamsFor(const Voice& v, const AudioSystem& system) const {
    VoiceParams p;
    float gain = mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (!outputGroup.empty()) gain *= system.groupVolume(outputGroup);
    p.volume = gain * v.volumeScale;
    p.pitch = pitch;
    p.loop = v.loops && loop;
    p.spatialBlend = spatialBlend;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.position = transform().position();
    return p;
}

void AudioSource::Sync(AudioSystem& system, AudioDevice& device) {
    // Returns false when the voice is over.
    auto sync = [&](Voice& v) {
        VoiceParams params = ParamsFor(v, system);
        if (v.pending) {
            v.pending = false;
            v.id = device.Play(v.clip, params);
            // Id 0 means the device refused; the voice is dropped, not retried next time.
            return v.id != 0;
        }
        if (!device.IsPlaying(v.id)) return false;
        device.Update(v.id, params);
        return true;
    };
    if (hasMain_ && !sync(main_)) {
        hasMain_ = false;
        main_ = Voice{};
    }
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [&](Voice& v) { return !sync(v); }),
                    oneShots_.end());
}

FOAM_REFLECT(AudioSource, clip, volume, pitch, loop, spatialBlend, minDistance, maxDistance, mute, outputGroup,
             playOnAwake)
FOAM_METHODS(AudioSource, Play, Stop)
FOAM_PROPERTIES(AudioSource, isPlaying, time)

}  // namespace engine
