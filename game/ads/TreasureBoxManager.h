// game/ads/TreasureBoxManager.h — the progress-bar box: each press of the box's button adds
// `Increment` to a bar that drains at `LostSpeed` per second; once the bar is half full the box opens
// (a box reward video) and the widget hides itself.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Slider;
}

class TreasureBoxManager final : public engine::Behaviour {
public:
    void OnClickOpenBox();

    engine::Ref<engine::Slider> BoxSlider;
    float MaxValue = 0;
    float LostSpeed = 2.0f;  // per second
    float Increment = 1.0f;
    bool IsFinish = false;

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Coroutine Decay();
    engine::CoroutineHandle decay_{};
};
