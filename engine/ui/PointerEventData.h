// engine/ui/PointerEventData.h — what a pointer handler is told about a finger or the mouse.
//
// Handlers receive it by reference; it is valid only during the call. Copy it to keep it.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

struct PointerEventData {
    int pointerId = 0;          // touch finger id; the mouse is -1 unless it acts as a touch (Input.h)
    Vector2 position;           // pixels, origin bottom-left
    Vector2 delta;              // pixels moved since the previous event of this pointer
    Vector2 pressPosition;      // where the press started
    Vector2 scrollDelta;        // mouse wheel this frame (scroll events): +y away from the user
    float clickTime = 0;        // unscaled time of the press
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // an IInitializePotentialDragHandler may clear it to drag at once
    bool used = false;

    Ref<GameObject> pointerEnter;          // what the pointer is over (the top-most raycast target)
    Ref<GameObject> pointerPress;          // the object that took the press (pointer up goes there)
    Ref<GameObject> rawPointerPress;       // the raycast target under the press
    Ref<GameObject> pointerDrag;           // the object receiving drag events
    Ref<GameObject> pointerPressRaycast;   // raycast target at the press

    void Use() { used = true; }
};

}  // namespace engine
