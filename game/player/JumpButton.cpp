/*
 * Tracks one press of an on-screen button from pointer down to release. A down event stores its
 * data in `e`, sets `pressing` and invokes onPointerDown; an up event, or Update polling the
 * touches, ends the press through OnPointerUp.
 */
#include "game/player/JumpButton.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/player/ButtonArea.h"

using namespace engine;

Ref<JumpButton> JumpButton::ins;

void JumpButton::Awake() {
    // A second live instance destroys itself and leaves `ins` pointing at the first.
    if (ins && ins.get() != this) {
        world().Destroy(this);
        return;
    }
    ins = this;
}

void JumpButton::OnPointerDown(PointerEventData& eventData) {
    if (pressing || eventData.pointerId < 0) return;
    e = eventData;
    pressing = true;
    Log("11111111111");
    onPointerDown.Invoke(this);
}

void JumpButton::OnPointerUp(PointerEventData& eventData) {
    if (IsTouchInButtonArea(eventData.position) && (!e || eventData.pointerId != e->pointerId)) return;
    pressing = false;
    e.reset();
    Log("22222222222222222222");
}

void JumpButton::Update() {
    if (e && pressing) {
        const Input& in = Input::Of(world());
        if (in.touchCount() == 0) {
            // Copied because OnPointerUp resets `e`, which would invalidate a reference into it.
            PointerEventData held = *e;
            OnPointerUp(held);
        } else if (in.touchCount() == 1) {
            Vector3 p = transform().position();
            // With the button at (200, 200), a lone touch at (200, 301) is 101 away and ends the
            // press; exactly 100 keeps it.
            if (Vector2::Distance({p.x, p.y}, in.GetTouch(0).position) > 100) {
                PointerEventData held = *e;
                OnPointerUp(held);
                Log("33333333333333333333");
            }
        }
    }
    if (input < 0 && pressing) input = 0;
    if (input > 1) input = 1;
}

bool JumpButton::IsTouchInButtonArea(Vector2 touchPosition) const {
    return player_area::Contains(gameObject(), touchPosition);
}

FOAM_REFLECT(JumpButton, input, pressing, onPointerDown)
FOAM_METHODS(JumpButton, OnPress)
