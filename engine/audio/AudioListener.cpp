/*
 * Keeps a listener registered with its world's AudioSystem while enabled; the pointer doubles as
 * the registered flag, so the destructor unregisters only when OnDisable has not.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Reflect.h"

namespace engine {

AudioListener::~AudioListener() {
    if (system_) system_->Unregister(*this);
}

void AudioListener::OnEnable() {
    system_ = &AudioSystem::Of(world());
    system_->Register(*this);
}

void AudioListener::OnDisable() {
    if (system_) system_->Unregister(*this);
    system_ = nullptr;
}

FOAM_REFLECT(AudioListener)

}  // namespace engine
