// engine/ui/Joystick.h — the on-screen movement stick.
//
// A finger (or the mouse) pressed on the stick's background drags the handle within the background's
// radius × handleRange; Horizontal() / Vertical() are the handle's offset over that radius, each in
// -1..1 and within the unit circle, 0 when released. Offsets below deadZone read as 0. While no finger
// holds it, the keyboard (WASD / arrows), the gamepad's left stick and the scripted stick drive it
// (Input::moveAxes), and the handle shows that too. Only the first pointer on it counts.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Input;
class RectTransform;

class Joystick final : public Behaviour, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler,
                       public IInitializePotentialDragHandler {
public:
    enum class AxisOptions : uint8_t { Both = 0, Horizontal = 1, Vertical = 2 };

    float Horizontal() const { return value().x; }
    float Vertical() const { return value().y; }
    Vector2 Direction() const { return value(); }
    bool held() const { return pointerDown_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;

    float handleRange = 1;   // fraction of the background's half size the handle may travel [Limit: > 0]
    float deadZone = 0;      // [Limit: 0..1]
    AxisOptions axisOptions = AxisOptions::Both;
    bool useKeyboard = true; // keyboard / gamepad / scripted stick while no finger holds it
    Ref<RectTransform> background;  // empty: this object's rectangle
    Ref<RectTransform> handle;

protected:
    void Awake() override;
    void OnDisable() override;
    void Update() override;

private:
    Vector2 value() const;
    void SetFromPointer(Vector2 screenPosition);
    RectTransform& area();

    Input* input_ = nullptr;
    Vector2 pointerValue_;
    int pointerId_ = 0;
    bool pointerDown_ = false;
};
FOAM_ENUM_VALUES(Joystick::AxisOptions, Both, Horizontal, Vertical)

}  // namespace engine
