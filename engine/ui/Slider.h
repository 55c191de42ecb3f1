// engine/ui/Slider.h — a value between minValue and maxValue set by dragging along the slider.
//
// SetValue clamps (and rounds with wholeNumbers) and raises onValueChanged(value) when the value
// changes; SetValueWithoutNotify, or writing `value` directly, does not raise it. A press on the
// track jumps to that point; a press on the handle keeps the grab point under the finger. The fill's
// anchors (or its Filled image's fillAmount) and the handle's anchors follow the value every frame.
#pragma once

#include "engine/core/EnumValues.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    enum class Direction : uint8_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;         // 0..1 across the range; 0 when the range is empty
    void SetNormalizedValue(float n);      // notifies
    float ClampValue(float v) const;       // within the range, rounded with wholeNumbers

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void UpdateVisualState() override;

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    float value = 0;
    UiEvent<float> onValueChanged;

private:
    void Set(float v, bool notify);
    void UpdateDrag(const PointerEventData& eventData);
    RectTransform& clickArea();
    bool horizontal() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    Vector2 grabOffset_;
};
FOAM_ENUM_VALUES(Slider::Direction, LeftToRight, RightToLeft, BottomToTop, TopToBottom)

}  // namespace engine
