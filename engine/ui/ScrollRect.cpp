/*
 * Moves a content rectangle inside a view rectangle in answer to drags, wheel steps and leftover
 * speed. A press clears the speed, the start of a drag records where pointer and content stood,
 * and drag events place the content from those two points. LateUpdate samples velocity_ while
 * dragging_ is set and afterwards spends it on gliding or springing back. The end limits for drag,
 * wheel and glide come from CalculateOffset, which returns the correction a proposed move needs,
 * so the content's layout has to be current before it is measured.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Resistance when pulled past an end: the content follows less the further it goes, never more than
// one viewport.
float RubberDelta(float overStretching, float viewSize) {
    // A view without size has no scale to measure the pull against, and the next line would divide
    // by zero.
    if (viewSize <= 0) return 0;
    // With a view of 100 and a pull of 100, k is 1 - 1 / 1.55, about 0.355, so the content follows
    // by 35.5; the sign of the pull is put back below.
    const float k = 1 - 1 / (std::fabs(overStretching) * 0.55f / viewSize + 1);
    return k * viewSize * (overStretching < 0 ? -1.0f : 1.0f);
}

// The content's rectangle in the viewport's local units.
Rect BoundsIn(RectTransform& content, RectTransform& view) {
    Vector3 c[4];
    content.GetWorldCorners(c);
    // The limits start inverted so that the first corner replaces them. Taking all four corners
    // gives the enclosing upright box even when the content is rotated relative to the view.
    Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vector3& w : c) {
        Vector3 p = view.transform().InverseTransformPoint(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

}  // namespace

RectTransform* ScrollRect::View() {
    if (RectTransform* v = viewport.get()) return v;
    return &RectTransform::Of(gameObject());
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta) {
    Vector2 offset;
    RectTransform* c = content.get();
    // A zero offset means no correction, so callers can add the result without checking the
    // movement type first.
    if (!c || movementType == MovementType::Unrestricted) return offset;
    RectTransform* v = View();
    const Rect view = v->rect();
    const Rect bounds = BoundsIn(*c, *v);
    const bool axes[2] = {horizontal, vertical};
    for (int axis = 0; axis < 2; ++axis) {
        if (!axes[axis]) continue;
        float viewMin = axis == 0 ? view.xMin() : view.yMin(), viewMax = axis == 0 ? view.xMax() : view.yMax();
        float min = (axis == 0 ? bounds.xMin() : bounds.yMin()) + (axis == 0 ? delta.x : delta.y);
        float max = (axis == 0 ? bounds.xMax() : bounds.yMax()) + (axis == 0 ? delta.x : delta.y);
        // Content smaller than the view is treated as filling it from its start edge (top, left).
        const float excess = (viewMax - viewMin) - (max - min);
        // A view of 0..100 with content at 40..100 has an excess of 40: vertically min drops to 0,
        // no gap is left and the content stays at the top. Horizontally max grows instead, which
        // pins the left edge.
        if (excess > 0) {
            if (axis == 0) max += excess;
            else min -= excess;
        }
        // With a view of 0..100 and content of 0..300 moved by 20, min is 20 and o is -20, which
        // takes the gap away again. The content now spans at least the view, so only one end can
        // show a gap; the tolerance keeps rounding noise from counting as one.
        float o = 0;
        if (viewMin - min < -0.001f) o = viewMin - min;       // a gap below / left of the content
        else if (viewMax - max > 0.001f) o = viewMax - max;   // a gap above / right of it
        (axis == 0 ? offset.x : offset.y) = o;
    }
    return offset;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* c = content.get();
    if (!c) return;
    // A disabled axis keeps its present coordinate, so callers may pass a full position. When
    // nothing differs, the layout pass is skipped.
    if (!horizontal) position.x = c->anchoredPosition.x;
    if (!vertical) position.y = c->anchoredPosition.y;
    if (position.x == c->anchoredPosition.x && position.y == c->anchoredPosition.y) return;
    c->anchoredPosition = position;
    c->LayoutNow();
}

bool ScrollRect::LocalPoint(const PointerEventData& e, Vector2& out) {
    RectTransform* v = View();
    Vector3 s = v->transform().lossyScale();
    // A view scaled to zero on either axis cannot map a screen point back to local units; out is
    // left untouched and the caller drops the event.
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
    out = v->ScreenToLocal(e.position);
    return true;
}

// Touching the content stops a glide at once, even if the press never becomes a drag.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    // From where the press began, so the content stays under the finger through the drag threshold.
    PointerEventData press = e;
    press.position = e.pressPosition;
    if (!c || !isActiveAndEnabled() || !LocalPoint(press, pointerStart_)) return;
    // The start position is read after layout, since OnDrag adds the whole pointer travel to it.
    // previousPosition_ starts at the same place so the first velocity sample has no jump in it.
    c->LayoutNow();
    contentStart_ = c->anchoredPosition;
    previousPosition_ = contentStart_;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    RectTransform* c = content.get();
    Vector2 local;
    if (!dragging_ || !c || !LocalPoint(e, local)) return;
    // Computed from the start of the drag and not from the last event, so earlier corrections at
    // the ends do not add up.
    Vector2 position = contentStart_ + (local - pointerStart_);
    // Where the pointer would put it, then back within the ends (or resisting past them).
    Vector2 offset = CalculateOffset(position - c->anchoredPosition);
    // Adding the offset puts the content exactly at the end; Elastic then gives part of the pull
    // back. In a view 100 wide, 100 too far right gives an offset of -100, and subtracting
    // RubberDelta's -35.5 leaves the content 35.5 past the end.
    position = position + offset;
    if (movementType == MovementType::Elastic) {
        const Rect view = View()->rect();
        if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
    }
    SetContentPosition(position);
}

// velocity_ is kept on release, as LateUpdate glides on with it.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || !isActiveAndEnabled()) return;
    Vector2 wheel = e.scrollDelta;
    // A vertical-only list scrolls with a sideways wheel too, and the other way round.
    if (vertical && !horizontal) wheel = {0, std::fabs(wheel.x) > std::fabs(wheel.y) ? wheel.x : wheel.y};
    if (horizontal && !vertical) wheel = {std::fabs(wheel.y) > std::fabs(wheel.x) ? wheel.y : wheel.x, 0};
    // The wheel turned away from the user shows what lies above: the content moves down.
    c->LayoutNow();
    Vector2 position = c->anchoredPosition + Vector2{wheel.x, -wheel.y} * scrollSensitivity;
    // Elastic gets no overshoot here, since the offset is applied in full. Clearing the speed
    // afterwards keeps an old glide from carrying on after the wheel step.
    if (movementType != MovementType::Unrestricted) position = position + CalculateOffset(position - c->anchoredPosition);
    velocity_ = {};
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content.get();
    if (!c) return;
    // Unscaled time keeps scrolling alive while game time is slowed or stopped. A frame without
    // duration is skipped because the velocity sample divides by dt.
    const float dt = world().time().unscaledDeltaTime;
    if (dt <= 0) return;
    // The ends depend on the content's current size (cards added this frame): lay it out first.
    c->LayoutNow();
    const Vector2 position = c->anchoredPosition;
    if (dragging_) {
        if (inertia) {
            const Vector2 now = (position - previousPosition_) * (1 / dt);
            // Blending smooths uneven pointer movement: at dt 0.016 the speed moves 16% of the way
            // to the new sample. Holding the pointer still feeds in zeros, so a release after a
            // pause hardly glides.
            velocity_ = Vector2::Lerp(velocity_, now, std::min(1.0f, dt * 10));
        }
        previousPosition_ = position;
        return;
    }
    const Vector2 offset = CalculateOffset({});
    Vector2 next = position;
    const float axes[2] = {offset.x, offset.y};
    for (int axis = 0; axis < 2; ++axis) {
        float& p = axis == 0 ? next.x : next.y;
        float& speed = axis == 0 ? velocity_.x : velocity_.y;
        if (movementType == MovementType::Elastic && axes[axis] != 0) {
            // Spring back to the end it was pulled past.
            const float target = p + axes[axis];
            // SmoothDamp updates speed through the reference, so a glide that runs past the end
            // flows into the spring without a break. The floor on elasticity avoids a zero
            // smoothing time, and 1e30 leaves the speed practically uncapped.
            p = Mathf::SmoothDamp(p, target, speed, std::max(elasticity, 0.001f), dt, 1e30f);
            // The approach slows down near its target, so the last half unit is closed in one step
            // to bring it to rest.
            if (std::fabs(target - p) < 0.5f) {
                p = target;
                speed = 0;
            }
        } else if (inertia) {
            // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, a
            // speed of 1000 is 135 after one second. Below 1 unit per second it counts as stopped.
            speed *= std::pow(Mathf::Clamp01(decelerationRate), dt);
            if (std::fabs(speed) < 1) speed = 0;
            p += speed * dt;
        } else {
            speed = 0;
        }
    }
    if (movementType == MovementType::Clamped) {
        // The glide is checked before it is applied, so Clamped content does not show a gap for a
        // frame. Only the axis that hit an end loses its speed.
        const Vector2 o = CalculateOffset(next - position);
        if (o.x != 0) velocity_.x = 0;
        if (o.y != 0) velocity_.y = 0;
        next = next + o;
    }
    SetContentPosition(next);
    previousPosition_ = content.get() ? content.get()->anchoredPosition : next;
}

void ScrollRect::OnDisable() {
    // Without this, enabling the object again would resume an old drag or glide.
    dragging_ = false;
    velocity_ = {};
}

Vector2 ScrollRect::NormalizedPosition() {
    RectTransform* c = content.get();
    if (!c) return {0, 1};
    RectTransform* v = View();
    const Rect view = v->rect();
    const Rect bounds = BoundsIn(*c, *v);
    // Content that fits keeps these defaults. Otherwise a view of 0..100 with content from -150 to
    // 150 gives 150 / 200 = 0.75. The result is not clamped, so an elastic pull reads below 0 or
    // above 1.
    Vector2 n{0, 1};
    if (bounds.width > view.width) n.x = (view.xMin() - bounds.xMin()) / (bounds.width - view.width);
    if (bounds.height > view.height) n.y = (view.yMin() - bounds.yMin()) / (bounds.height - view.height);
    return n;
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
    RectTransform* c = content.get();
    if (!c) return;
    RectTransform* v = View();
    c->LayoutNow();
    const Rect view = v->rect();
    const Rect bounds = BoundsIn(*c, *v);
    const float contentSize = axis == 0 ? bounds.width : bounds.height;
    const float viewSize = axis == 0 ? view.width : view.height;
    if (contentSize <= viewSize) return;
    const float viewMin = axis == 0 ? view.xMin() : view.yMin();
    const float min = axis == 0 ? bounds.xMin() : bounds.yMin();
    // The content's start edge for that value, and the move to get there.
    const float wantedMin = viewMin - Mathf::Clamp01(value) * (contentSize - viewSize);
    Vector2 position = c->anchoredPosition;
    (axis == 0 ? position.x : position.y) += wantedMin - min;
    velocity_ = {};
    // Written directly instead of through SetContentPosition, so it also works on an axis that is
    // disabled for scrolling.
    c->anchoredPosition = position;
    c->LayoutNow();
}

float ScrollRect::verticalNormalizedPosition() { return NormalizedPosition().y; }
void ScrollRect::SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
float ScrollRect::horizontalNormalizedPosition() { return NormalizedPosition().x; }
void ScrollRect::SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }

}  // namespace engine

FOAM_REFLECT(engine::ScrollRect, content, viewport, horizontal, vertical, movementType, elasticity, inertia,
             decelerationRate, scrollSensitivity)
