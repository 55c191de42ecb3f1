// game/ui/UIStartAnim.h — a panel that slides in each time it is enabled by moving its pivot from
// `startPivot` to `endPivot` over `time` with the curve `ease`, after `delay`. Disabling stops it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {
class RectTransform;
}

class UIStartAnim final : public engine::Behaviour {
public:
    engine::Vector2 startPivot{0.5f, 0.5f};
    engine::Vector2 endPivot{0.5f, 0.5f};
    float time = 1;   // seconds
    float delay = 0;  // seconds
    engine::Ease ease = engine::Ease::OutBack;
    engine::Ref<engine::RectTransform> rect;  // empty: the RectTransform on the same object

protected:
    void OnEnable() override;
    void OnDisable() override;
};
