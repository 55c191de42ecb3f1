// engine/audio/AudioListener.h — the ears of the scene; put one on the main camera.
//
// The first enabled listener hears; with none, sound is heard from the world origin looking
// along +Z. A second enabled listener is ignored with a warning.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioListener final : public Behaviour {
public:
    ~AudioListener() override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;  // set while registered (enabled)
};

}  // namespace engine
