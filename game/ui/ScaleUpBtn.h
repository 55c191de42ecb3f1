// game/ui/ScaleUpBtn.h — a breathing button: after a random pause of 3 to 5 s it grows to 1.2 over
// 2 s, shrinks back to 1 over 2 s, and starts over. The pause of at least 3 s keeps cycles apart.
// Disabling stops the breathing where it is.
#pragma once

#include "engine/core/Component.h"

class ScaleUpBtn final : public engine::Behaviour {
public:
    void ScaleScale();

    static constexpr float kMinDelay = 3.0f;  // seconds
    static constexpr float kMaxDelay = 5.0f;
    static constexpr float kGrownScale = 1.2f;
    static constexpr float kStepTime = 2.0f;  // seconds to grow, and again to shrink

protected:
    void Start() override;
    void OnDisable() override;
};
