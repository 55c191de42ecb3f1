// engine/ui/ScrollRect.h — a scroll view: content larger than its viewport, moved by dragging it or by
// the mouse wheel.
//
// `content` is a child of `viewport` (this object's rectangle when empty), usually with a layout group
// and a content size fitter; the viewport carries a RectMask2D so what lies outside is cut. Dragging
// moves the content with the pointer along the enabled axes. At the ends, Elastic lets the content
// be pulled past them with growing resistance and springs it back (`elasticity` seconds); Clamped
// stops it; Unrestricted leaves it anywhere. Released with speed, the content glides on (`inertia`),
// slowing by `decelerationRate` per second. The wheel moves it by `scrollSensitivity` canvas units
// per step and always stops at the ends. Content smaller than the viewport rests against its top
// (left) edge. A press that turns into a drag is taken from buttons inside, so they do not click.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class RectTransform;

class ScrollRect final : public Behaviour, public IInitializePotentialDragHandler, public IBeginDragHandler,
                         public IDragHandler, public IEndDragHandler, public IScrollHandler {
public:
    enum class MovementType : uint8_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };

    // 0 with the content's bottom at the viewport's bottom, 1 with the tops together; 1 when the
    // content fits.
    float verticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value);
    float horizontalNormalizedPosition();  // 0 left edges together, 1 right edges
    void SetHorizontalNormalizedPosition(float value);
    Vector2 velocity() const { return velocity_; }  // content units per second
    void StopMovement() { velocity_ = {}; }

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;          // empty: this object's rectangle
    bool horizontal = false;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;              // seconds to spring back [Limit: > 0]
    bool inertia = true;
    float decelerationRate = 0.135f;      // speed kept after one second [Limit: 0..1]
    float scrollSensitivity = 40;         // canvas units per wheel step

protected:
    void LateUpdate() override;
    void OnDisable() override;

private:
    RectTransform* View();
    // How far the content must move to sit within the ends if it moved by `delta` now (viewport units).
    Vector2 CalculateOffset(Vector2 delta);
    void SetContentPosition(Vector2 position);
    bool LocalPoint(const PointerEventData& eventData, Vector2& out);
    Vector2 NormalizedPosition();
    void SetNormalizedPosition(float value, int axis);

    Vector2 velocity_;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 previousPosition_;
    bool dragging_ = false;
};
FOAM_ENUM_VALUES(ScrollRect::MovementType, Unrestricted, Elastic, Clamped)

}  // namespace engine
