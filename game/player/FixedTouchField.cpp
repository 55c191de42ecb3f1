#include "game/player/FixedTouchField.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/player/ButtonArea.h"

using namespace engine;

void FixedTouchField::OnPointerDown(PointerEventData& eventData) {
    Pressed = true;
    PointerId = eventData.pointerId;
    isCaming = true;
    PointerOld = eventData.position;
}

void FixedTouchField::OnPointerUp(PointerEventData& eventData) {
    // Another finger lifted inside the area does not end the drag.
    if (IsTouchInButtonArea(eventData.position) && eventData.pointerId != PointerId) return;
    Pressed = false;
    isCaming = false;
    TouchDist = {0, 0};
}

void FixedTouchField::Update() {
    if (!Pressed) {
        TouchDist = {0, 0};
        return;
    }
    if (!isCaming) return;
    // The drag's own finger, wherever it stands in the touch list: other fingers come and go (the
    // stick's finger lifting moves this one to another index).
    const Input& input = Input::Of(world());
    const Touch* finger = nullptr;
    for (int i = 0; i < input.touchCount() && !finger; ++i)
        if (input.GetTouch(i).fingerId == PointerId) finger = &input.GetTouch(i);
    if (!finger) {
        // Lifted without an up event reaching the area: the camera stops.
        TouchDist = {0, 0};
        return;
    }
    Vector2 p = finger->position;
    if (!IsTouchInButtonArea(p)) {
        TouchDist = {0, 0};
        return;
    }
    TouchDist = p - PointerOld;
    PointerOld = p;
}

bool FixedTouchField::IsTouchInButtonArea(Vector2 touchPosition) const {
    return player_area::Contains(gameObject(), touchPosition);
}

FOAM_REFLECT(FixedTouchField, TouchDist, PointerOld, PointerId, Pressed, isCaming)
