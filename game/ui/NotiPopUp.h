// game/ui/NotiPopUp.h — the no-network notice: rises 150 units over 1 s while fading out from 0.5 s
// to 1 s, then destroys itself.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class CanvasGroup;
}

class NotiPopUp final : public engine::Behaviour {
public:
    static constexpr float kRise = 150;      // parent units (reference pixels under a canvas)
    static constexpr float kRiseTime = 1.0f;  // seconds
    static constexpr float kFadeDelay = 0.5f;
    static constexpr float kFadeTime = 0.5f;

    engine::Ref<engine::CanvasGroup> group;  // the notice's transparency; empty: the one on this object

protected:
    void Start() override;
};
