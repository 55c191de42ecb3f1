// engine/ui/RectTransform.h — the layout rectangle of a UI object, a component next to its Transform.
//
// The rectangle is placed inside the parent's rectangle by anchors (fractions of the parent's size),
// a pivot (fraction of its own size) and an offset; the UI system writes the result into the
// Transform's local position, so the Transform of a UI object stays the truth for position, scale and
// rotation. Under a canvas one unit is one reference pixel; the canvas's Transform maps them to
// screen pixels, so `transform().position()` of a UI object is its pivot in screen pixels (origin
// bottom-left). Moving the Transform directly (a position tween) moves anchoredPosition along; when
// both the Transform and anchoredPosition were changed since the last layout, the field wins.
//
// Use RectTransform::Of(object) to get the one of an object (added when missing).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class RectTransform final : public Component {
public:
    static RectTransform& Of(GameObject& object);

    // Local rectangle relative to the pivot, in this object's units (x, y = its lower-left corner).
    Rect rect() const { return rect_; }
    // The rectangle's four corners in screen pixels: lower-left, upper-left, upper-right, lower-right.
    void GetWorldCorners(Vector3 corners[4]) const;
    // Axis-aligned bounds of the corners in screen pixels.
    Rect screenRect() const;
    // True when the screen point lies inside the (possibly rotated) rectangle; edges included.
    bool ContainsScreenPoint(Vector2 screenPoint) const;
    // The screen point in this rectangle's local units (relative to the pivot).
    Vector2 ScreenToLocal(Vector2 screenPoint) const;

    // Lays out this rectangle inside its parent's current one, then its children. The UI system does
    // it every frame; call it after changing fields when the new position is needed in the same frame.
    void LayoutNow();
    // Folds a move of the Transform made since the last layout into anchoredPosition now (the layout
    // does it anyway). Code that reads anchoredPosition right after something moved the Transform in
    // the same frame (an anchored-position tween taking its start value) calls this first.
    void SyncFromTransform();

    Vector2 anchorMin{0.5f, 0.5f};       // fractions of the parent's rectangle
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};           // fraction of its own rectangle
    Vector2 anchoredPosition{0, 0};      // pivot offset from the anchors' reference point, parent units
    Vector2 sizeDelta{100, 100};         // size minus the anchors' span

    // Engine-internal: lays out inside `parentRect` (the parent's local rectangle) without children.
    void Layout(const Rect& parentRect);
    // Engine-internal: the canvas root; its rectangle is the screen divided by `scale`.
    void LayoutRoot(Vector2 screenSize, float scale);
    // Engine-internal: a world-space canvas root; sizeDelta around the pivot, the Transform untouched.
    void LayoutWorldRoot();

protected:
    void Awake() override;

private:
    Rect rect_{-50, -50, 100, 100};
    Vector3 written_;            // the local position the layout last wrote
    Vector2 laidOutAnchored_;    // anchoredPosition as of that layout
    bool hasWritten_ = false;
};

}  // namespace engine
