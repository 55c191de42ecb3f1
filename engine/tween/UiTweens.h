// engine/tween/UiTweens.h — tweens of UI values: image fill, group and graphic alpha, colour, pivot,
// anchored position.
//
// Header-only on top of TweenSystem::To, so the tween module itself does not depend on the UI module;
// include it where UI objects are animated (and link the UI module there anyway). The component is the
// tween's target: KillTweensOf(&image) finds these, and a destroyed component ends its tweens before
// they touch it. Durations in seconds; the default easing is the system's (Ease::OutQuad).
#pragma once

#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

inline Tween FillAmountTo(TweenSystem& tweens, Image& image, float fillAmount, float duration) {
    Image* i = &image;
    return tweens.To(i, [i] { return i->fillAmount; }, [i](float v) { i->fillAmount = v; }, fillAmount, duration);
}

inline Tween FadeTo(TweenSystem& tweens, CanvasGroup& group, float alpha, float duration) {
    CanvasGroup* g = &group;
    return tweens.To(g, [g] { return g->alpha; }, [g](float v) { g->alpha = v; }, alpha, duration);
}

// The alpha of a graphic's own colour.
inline Tween FadeTo(TweenSystem& tweens, Graphic& graphic, float alpha, float duration) {
    Graphic* g = &graphic;
    return tweens.To(g, [g] { return g->color.a; }, [g](float v) { g->color.a = v; }, alpha, duration);
}

inline Tween ColorTo(TweenSystem& tweens, Graphic& graphic, Color color, float duration) {
    Graphic* g = &graphic;
    return tweens.To(g, [g] { return g->color; }, [g](Color c) { g->color = c; }, color, duration);
}

inline Tween PivotTo(TweenSystem& tweens, RectTransform& rect, Vector2 pivot, float duration) {
    RectTransform* r = &rect;
    return tweens.To(r, [r] { return r->pivot; }, [r](Vector2 p) { r->pivot = p; }, pivot, duration);
}

inline Tween PivotXTo(TweenSystem& tweens, RectTransform& rect, float x, float duration) {
    RectTransform* r = &rect;
    return tweens.To(r, [r] { return r->pivot.x; }, [r](float v) { r->pivot.x = v; }, x, duration);
}

inline Tween PivotYTo(TweenSystem& tweens, RectTransform& rect, float y, float duration) {
    RectTransform* r = &rect;
    return tweens.To(r, [r] { return r->pivot.y; }, [r](float v) { r->pivot.y = v; }, y, duration);
}

inline Tween AnchorPosTo(TweenSystem& tweens, RectTransform& rect, Vector2 anchoredPosition, float duration) {
    RectTransform* r = &rect;
    return tweens.To(r, [r] { return r->anchoredPosition; }, [r](Vector2 p) { r->anchoredPosition = p; },
                     anchoredPosition, duration);
}

}  // namespace engine
