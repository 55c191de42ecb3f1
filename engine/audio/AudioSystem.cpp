/*
 * Ties the registered sources and listeners of a world to one audio device. They enter and leave
 * through Register and Unregister, and the system keeps plain pointers to them without owning
 * them. Once per frame PostLateUpdate advances the device, places the listener and lets the
 * sources sync their voices, in that order. device_ is never left null, because both the
 * constructor and SetDevice fall back to the null device, so it is used without a check.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device)
    : device_(device ? std::move(device) : CreateNullAudioDevice()) {
    AudioClip::RegisterLoader();
}

AudioSystem::~AudioSystem() {
    // Sources outliving the service (teardown order) must not reach back into it.
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->systemSlot_ = -1;
    }
    for (AudioListener* l : listeners_) l->system_ = nullptr;
}

AudioSystem& AudioSystem::Of(World& world) {
    if (auto* s = world.GetService<AudioSystem>()) return *s;
    return world.AddService(std::make_unique<AudioSystem>());
}

AudioSystem& AudioSystem::Install(World& world, std::unique_ptr<AudioDevice> device) {
    // An existing system is kept and only its device is swapped, so registered sources, listeners
    // and group volumes survive.
    if (auto* s = world.GetService<AudioSystem>()) {
        s->SetDevice(std::move(device));
        return *s;
    }
    return world.AddService(std::make_unique<AudioSystem>(std::move(device)));
}

void AudioSystem::SetDevice(std::unique_ptr<AudioDevice> device) {
    // Runs before the assignment below destroys the old device, since a VoiceId means something
    // only to the device that issued it.
    for (AudioSource* s : sources_) s->StopAll();
    device_ = device ? std::move(device) : CreateNullAudioDevice();
}

void AudioSystem::SetGroupVolume(std::string_view group, float volume) {
    // NaN would pass through std::clamp unchanged, so it is turned into 0 first; 1.7 becomes 1.
    groupVolumes_[std::string(group)] = std::clamp(volume == volume ? volume : 0.0f, 0.0f, 1.0f);
}

float AudioSystem::groupVolume(std::string_view group) const {
    auto it = groupVolumes_.find(std::string(group));
    return it == groupVolumes_.end() ? 1.0f : it->second;
}

// The listener registered first hears; when it leaves, the next in order takes over.
AudioListener* AudioSystem::listener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

void AudioSystem::Register(AudioSource& source) {
    if (source.systemSlot_ >= 0) return;
    source.systemSlot_ = int(sources_.size());
    sources_.push_back(&source);
}

void AudioSystem::Unregister(AudioSource& source) {
    int slot = source.systemSlot_;
    if (slot < 0 || size_t(slot) >= sources_.size() || sources_[size_t(slot)] != &source) return;
    // Moving the last entry into the gap keeps removal constant-time, at the price of the order.
    // When the source is itself the last one, the next line writes its old slot back, which is why
    // -1 is set at the end.
    sources_[size_t(slot)] = sources_.back();
    sources_[size_t(slot)]->systemSlot_ = slot;
    sources_.pop_back();
    source.systemSlot_ = -1;
}

void AudioSystem::Register(AudioListener& listener) {
    if (std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end()) return;
    listeners_.push_back(&listener);
    if (listeners_.size() > 1 && !warnedListeners_) {
        warnedListeners_ = true;
        LogWarning("audio: {} audio listeners are enabled; only the one on '{}' hears", listeners_.size(),
                   World::PathOf(listeners_.front()->gameObject()));
    }
}

void AudioSystem::Unregister(AudioListener& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void AudioSystem::PostLateUpdate(World& world, float) {
    // The device first plays out the time since the last update (finished voices end there), then
    // hears the listener's new place, then this frame's new and changed voices.
    device_->Advance(world.time().unscaledDeltaTime);
    if (AudioListener* l = listener()) device_->SetListener(l->transform().position(), l->transform().rotation());
    else device_->SetListener(Vector3::zero(), Quaternion::identity());
    for (size_t i = 0; i < sources_.size(); ++i) sources_[i]->Sync(*this, *device_);
}

void AudioSystem::OnApplicationPause(World&, bool paused) { device_->SetPaused(paused); }

}  // namespace engine
