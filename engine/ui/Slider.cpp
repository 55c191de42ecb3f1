/*
 * Maps a pointer position along a track to a value and the value back to fill and handle anchors.
 * Presses and drags pass through UpdateDrag and SetNormalizedValue to Set, where the value is
 * clamped and listeners are told. UpdateVisualState goes the other way, reading value and placing
 * the graphics, so it also picks up values written directly.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::ClampValue(float v) const {
    // Limits given in reverse still form a valid range. NaN would pass through the clamp, so it
    // becomes the lower limit.
    float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    float clamped = ClampValue(v);
    // Compared after clamping: with a maximum of 1 and the value already 1, setting 5 raises
    // nothing. The value is stored before the event, so listeners read the new one.
    if (clamped == value) return;
    value = clamped;
    if (notify) onValueChanged.Invoke(this, value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
    if (std::fabs(maxValue - minValue) < 1e-12f) return 0;
    // The signed range makes reversed limits work: from 10 to 0, a value of 2.5 gives -7.5 / -10 =
    // 0.75.
    return Mathf::Clamp01((ClampValue(value) - minValue) / (maxValue - minValue));
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * Mathf::Clamp01(n)); }

RectTransform& Slider::clickArea() {
    // The track the handle (or the fill) moves in; the slider itself when neither is set.
    for (RectTransform* r : {handleRect.get(), fillRect.get()})
        if (r)
            if (Transform* p = r->transform().parent())
                if (auto* area = p->gameObject().GetComponent<RectTransform>()) return *area;
    return RectTransform::Of(gameObject());
}

// A slider should follow the pointer from its first movement, without the usual drag distance.
void Slider::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Slider::OnPointerDown(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    Selectable::OnPointerDown(eventData);
    // Reset first, so a press on the track does not inherit the offset of an earlier handle grab.
    grabOffset_ = {};
    if (RectTransform* handle = handleRect.get(); handle && handle->ContainsScreenPoint(eventData.position)) {
        // Grabbing the handle keeps it under the finger instead of jumping to the pointer.
        Vector2 local = handle->ScreenToLocal(eventData.position);
        Vector2 centre = handle->rect().center();
        grabOffset_ = local - centre;
        return;
    }
    UpdateDrag(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    UpdateDrag(eventData);
}

void Slider::UpdateDrag(const PointerEventData& eventData) {
    RectTransform& area = clickArea();
    Rect r = area.rect();
    // The handle's grab offset is in the handle's units; the track is normally its parent with the same scale.
    Vector2 local = area.ScreenToLocal(eventData.position) - grabOffset_;
    float span = horizontal() ? r.width : r.height;
    // Written as a negated test so that a NaN size is rejected along with a zero one, before the
    // division.
    if (!(std::fabs(span) > 0)) return;
    // On a track from -100 to 100, a pointer at 54 with a grab offset of 4 gives 150 / 200 = 0.75,
    // or 0.25 when reversed.
    float n = horizontal() ? (local.x - r.xMin()) / r.width : (local.y - r.yMin()) / r.height;
    n = Mathf::Clamp01(n);
    SetNormalizedValue(reversed() ? 1 - n : n);
}

void Slider::UpdateVisualState() {
    Selectable::UpdateVisualState();
    float clamped = ClampValue(value);
    // Must come before normalizedValue and the anchors, so that value and graphics agree.
    if (clamped != value) value = clamped;  // a direct write out of range is pulled back silently
    float n = normalizedValue();
    int axis = horizontal() ? 0 : 1;
    auto setAxis = [axis](Vector2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        auto* image = fill->gameObject().GetComponent<Image>();
        if (image && image->imageType == Image::Type::Filled) {
            image->fillAmount = n;
        } else {
            Vector2 aMin = fill->anchorMin, aMax = fill->anchorMax;
            // At n = 0.25 the fill spans anchors 0 to 0.25, or 0.75 to 1 when reversed. Only the
            // slider's axis is written; the other keeps its anchors.
            setAxis(aMin, reversed() ? 1 - n : 0);
            setAxis(aMax, reversed() ? 1 : n);
            fill->anchorMin = aMin;
            fill->anchorMax = aMax;
        }
    }
    if (RectTransform* handle = handleRect.get()) {
        Vector2 aMin = handle->anchorMin, aMax = handle->anchorMax;
        float at = reversed() ? 1 - n : n;
        // Both anchors meet at one point, so the handle moves along the track without being
        // stretched by it.
        setAxis(aMin, at);
        setAxis(aMax, at);
        handle->anchorMin = aMin;
        handle->anchorMax = aMax;
    }
}

}  // namespace engine

FOAM_REFLECT(engine::Slider, fillRect, handleRect, direction, minValue, maxValue, wholeNumbers, value, onValueChanged)
FOAM_REFLECT_BASE(engine::Slider, engine::Selectable)
FOAM_METHOD_AS(engine::Slider, "SetValue", void (engine::Slider::*)(float), &engine::Slider::SetValue)
