// game/player/FixedTouchField.h — the screen area whose finger drag turns the camera.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerHandlers.h"

class FixedTouchField final : public engine::Behaviour, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    // Inside the element's rectangle (screen pixels, bounds included).
    bool IsTouchInButtonArea(engine::Vector2 touchPosition) const;

    engine::Vector2 TouchDist;   // finger movement of this frame, pixels
    engine::Vector2 PointerOld;  // finger position of the previous frame
    int PointerId = 0;
    bool Pressed = false;
    bool isCaming = false;

protected:
    void Update() override;
};
