// game/ui/ScaleOnEnable.h — a panel that pops in each time it is enabled: from scale 0 to 1 over
// `time`, and (with `isSetPos`) from StartPos's position to the anchored position EndPos. Both tweens
// wait `delay` seconds and, with `setUpdate`, run on unscaled time so they play while the game is paused.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class RectTransform;
}

class ScaleOnEnable final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> StartPos;  // where the panel starts (world position)
    bool isSetPos = true;
    engine::Vector2 EndPos;                   // anchored position it ends at, parent units
    float time = 0.5f;                        // seconds
    bool setUpdate = false;                   // true: unscaled time
    engine::Ref<engine::RectTransform> rect;  // empty: the RectTransform on the same object
    float delay = 0;                          // seconds

protected:
    void OnEnable() override;
};
