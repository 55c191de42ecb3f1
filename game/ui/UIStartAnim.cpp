#include "game/ui/UIStartAnim.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void UIStartAnim::OnEnable() {
    if (!rect) rect = GetComponent<RectTransform>();
    if (!rect) return;
    rect->pivot = startPivot;
    PivotTo(TweenSystem::Of(world()), *rect, endPivot, time).SetEase(ease).SetDelay(delay);
}

void UIStartAnim::OnDisable() {
    if (!rect) return;
    // The rectangle's own tweens (pivot, anchored position) and those of its Transform (scale, moves).
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTweensOf(rect.get());
    tweens.KillTweensOf(&rect->transform());
}

FOAM_REFLECT(UIStartAnim, startPivot, endPivot, time, delay, ease, rect)
