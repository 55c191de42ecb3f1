/*
 * Computes UI rectangles from anchors, pivot and sizeDelta and writes the resulting positions into
 * Transforms. Layout records the position it wrote and the anchoredPosition that went with it;
 * Layout and SyncFromTransform compare against this record to notice moves made on the Transform
 * itself. Canvas roots use LayoutRoot or LayoutWorldRoot, which clear the record. A parent has to
 * be laid out before its children, since Layout works from the parent's rectangle. The coordinate
 * queries combine rect_ from the last layout with the Transform's current state.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/UiComponentLookup.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "engine/ui/UiSystem.h"

namespace engine {

RectTransform& RectTransform::Of(GameObject& object) {
    if (auto* rt = object.GetComponent<RectTransform>()) return *rt;
    return object.AddComponent<RectTransform>();
}

// Replaces the default 100 x 100 rectangle with one worked out from the fields at once, without
// waiting for the UI system's next pass.
void RectTransform::Awake() {
    LayoutNow();
}

void RectTransform::Layout(const Rect& parentRect) {
    Vector2 pMin{parentRect.x, parentRect.y};
    Vector2 aMin{pMin.x + anchorMin.x * parentRect.width, pMin.y + anchorMin.y * parentRect.height};
    Vector2 aMax{pMin.x + anchorMax.x * parentRect.width, pMin.y + anchorMax.y * parentRect.height};
    // For a parent spanning x -100 to 100, anchors 0 and 1, pivot 0.5 and sizeDelta.x -20, the
    // width is 200 - 20 = 180 and the reference is 0. With anchoredPosition.x 0 that leaves a
    // margin of 10 on each side.
    Vector2 size{aMax.x - aMin.x + sizeDelta.x, aMax.y - aMin.y + sizeDelta.y};
    Vector2 reference{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};

    Transform& t = transform();
    Vector3 local = t.localPosition();
    // Someone moved the Transform since the last layout (a tween, SetPosition): keep that move,
    // unless anchoredPosition itself was written since, which then wins.
    bool fieldWritten = anchoredPosition.x != laidOutAnchored_.x || anchoredPosition.y != laidOutAnchored_.y;
    if (hasWritten_ && !fieldWritten && (local.x != written_.x || local.y != written_.y)) {
        // If the last layout wrote x 30 and a tween then set 45, anchoredPosition.x grows by 15,
        // and wanted.x comes out at 45 again as long as the reference has not moved.
        anchoredPosition.x += local.x - written_.x;
        anchoredPosition.y += local.y - written_.y;
    }
    Vector3 wanted{reference.x + anchoredPosition.x, reference.y + anchoredPosition.y, local.z};
    if (wanted.x != local.x || wanted.y != local.y) t.SetLocalPosition(wanted);
    written_ = wanted;
    laidOutAnchored_ = anchoredPosition;
    hasWritten_ = true;
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::SyncFromTransform() {
    if (!hasWritten_) return;
    Vector3 local = transform().localPosition();
    if (local.x == written_.x && local.y == written_.y) return;
    anchoredPosition.x += local.x - written_.x;
    anchoredPosition.y += local.y - written_.y;
    // The record moves along with the field, so the next Layout does not add the same move a
    // second time.
    written_ = local;
    laidOutAnchored_ = anchoredPosition;
}

// A 1920 x 1080 screen at scale 2 gives a 960 x 540 rectangle, and the Transform's scale of 2 maps
// it back to pixels. A scale that is zero, negative or NaN counts as 1.
void RectTransform::LayoutRoot(Vector2 screenSize, float scale) {
    if (!(scale > 0)) scale = 1;
    Vector2 size{screenSize.x / scale, screenSize.y / scale};
    anchorMin = {0, 0};
    anchorMax = {0, 0};
    pivot = {0.5f, 0.5f};
    sizeDelta = size;
    anchoredPosition = {screenSize.x * 0.5f, screenSize.y * 0.5f};
    rect_ = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    Transform& t = transform();
    Vector3 wantedPos{screenSize.x * 0.5f, screenSize.y * 0.5f, 0};
    if (!(t.position() == wantedPos)) t.SetPosition(wantedPos);
    Vector3 wantedScale{scale, scale, 1};
    if (!(t.localScale() == wantedScale)) t.SetLocalScale(wantedScale);
    if (!(t.rotation() == Quaternion::identity())) t.SetRotation(Quaternion::identity());
    // The position was not written by Layout, so the old record no longer applies. If Layout runs
    // on this object later, it starts from anchoredPosition and does not mistake the difference
    // for a move.
    hasWritten_ = false;
}

void RectTransform::LayoutWorldRoot() {
    rect_ = {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
    hasWritten_ = false;
}

void RectTransform::LayoutNow() {
    if (auto* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        canvas->LayoutTree();
        return;
    }
    Rect parentRect{};
    if (Transform* p = transform().parent()) {
        // The parent's rectangle is taken as it stands, not laid out again. After changing both
        // parent and child, call LayoutNow on the parent, which goes on to its children.
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) parentRect = prt->rect();
        // A layout group above drives this rectangle: let it place the siblings first.
        if (auto* group = ui_detail::FindLayoutGroup(p->gameObject())) group->Arrange(parentRect);
    }
    // Runs before Layout so that a size it sets counts in this pass. The children come last
    // because they are placed inside the new rect_.
    if (auto* fitter = ui_detail::FindFitter(gameObject())) fitter->Fit();
    Layout(parentRect);
    UiSystem::LayoutChildren(transform(), rect_);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
    const Transform& t = transform();
    corners[0] = t.TransformPoint({rect_.xMin(), rect_.yMin(), 0});
    corners[1] = t.TransformPoint({rect_.xMin(), rect_.yMax(), 0});
    corners[2] = t.TransformPoint({rect_.xMax(), rect_.yMax(), 0});
    corners[3] = t.TransformPoint({rect_.xMax(), rect_.yMin(), 0});
}

Rect RectTransform::screenRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    // Rotation or a negative scale can make any corner the outermost, so all four are compared. A
    // 100 x 100 square turned by 45 degrees has bounds about 141 wide.
    float x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    float y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
    Vector3 p = transform().InverseTransformPoint({screenPoint.x, screenPoint.y, transform().position().z});
    return {p.x, p.y};
}

bool RectTransform::ContainsScreenPoint(Vector2 screenPoint) const {
    // A collapsed scale has no inside (and no inverse).
    Vector3 s = transform().lossyScale();
    if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
    Vector2 p = ScreenToLocal(screenPoint);
    return p.x >= rect_.xMin() && p.x <= rect_.xMax() && p.y >= rect_.yMin() && p.y <= rect_.yMax();
}

}  // namespace engine

FOAM_REFLECT(engine::RectTransform, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)
