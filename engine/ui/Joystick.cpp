/*
 * Turns one pointer, or the Input service's move axes while none holds the stick, into a direction
 * no longer than 1. The pointer handlers store a value from the pointer's position, value() picks
 * the source and applies the axis limit and dead zone, and Update places the handle from that same
 * result. The first pointer to press keeps the stick until it is released or the component is
 * disabled.
 */
#include "engine/ui/Joystick.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Joystick::Awake() { input_ = &Input::Of(world()); }

RectTransform& Joystick::area() {
    if (RectTransform* b = background.get()) return *b;
    return RectTransform::Of(gameObject());
}

Vector2 Joystick::value() const {
    Vector2 v;
    if (pointerDown_) v = pointerValue_;
    else if (useKeyboard && input_) v = input_->moveAxes();
    // The unused axis is dropped before the length is measured: (0.3, 0.9) on a Horizontal stick
    // with deadZone 0.5 has length 0.3 and reads as zero.
    if (axisOptions == AxisOptions::Horizontal) v.y = 0;
    if (axisOptions == AxisOptions::Vertical) v.x = 0;
    float m = v.magnitude();
    if (m > 1) v = v / m;
    if (m < deadZone) return {};
    return v;
}

void Joystick::SetFromPointer(Vector2 screenPosition) {
    RectTransform& bg = area();
    Rect r = bg.rect();
    Vector2 local = bg.ScreenToLocal(screenPosition) - r.center();
    float range = handleRange > 0 ? handleRange : 1;
    Vector2 radius{r.width * 0.5f * range, r.height * 0.5f * range};
    if (!(radius.x > 0) || !(radius.y > 0)) {
        pointerValue_ = {};
        return;
    }
    // Each axis is divided by its own radius, so a background of 200 x 100 has an elliptical
    // range: 50 units right gives 0.5, 50 units up gives 1.
    Vector2 v{local.x / radius.x, local.y / radius.y};
    float m = v.magnitude();
    if (m > 1) v = v / m;
    pointerValue_ = v;
}

void Joystick::OnPointerDown(PointerEventData& eventData) {
    if (pointerDown_) return;
    pointerDown_ = true;
    pointerId_ = eventData.pointerId;
    SetFromPointer(eventData.position);
}

void Joystick::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Joystick::OnDrag(PointerEventData& eventData) {
    if (!pointerDown_ || eventData.pointerId != pointerId_) return;
    SetFromPointer(eventData.position);
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
    if (!pointerDown_ || eventData.pointerId != pointerId_) return;
    pointerDown_ = false;
    pointerValue_ = {};
}

// A disabled component receives no pointer up, so the hold ends here. Otherwise pointerDown_ would
// stay set and OnPointerDown would turn away later presses.
void Joystick::OnDisable() {
    pointerDown_ = false;
    pointerValue_ = {};
}

void Joystick::Update() {
    RectTransform* h = handle.get();
    if (!h) return;
    RectTransform& bg = area();
    Rect r = bg.rect();
    float range = handleRange > 0 ? handleRange : 1;
    Vector2 v = value();
    Vector2 wanted{v.x * r.width * 0.5f * range, v.y * r.height * 0.5f * range};
    if (!(h->anchoredPosition == wanted)) h->anchoredPosition = wanted;
}

}  // namespace engine

FOAM_REFLECT(engine::Joystick, handleRange, deadZone, axisOptions, useKeyboard, background, handle)
