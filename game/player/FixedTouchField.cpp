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
    const Input& input = Input::Of(world());
    if (PointerId < 0 || PointerId >= input.touchCount() || !isCaming) return;
    Vector2 p = input.GetTouch(PointerId).position;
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
