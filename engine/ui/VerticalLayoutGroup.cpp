/*
 * Stacks an object's children from top to bottom and reports the size they need. Arrange runs
 * before the children's own layout and overwrites their anchors, size and offset. It picks
 * children through ForEachLaidOut, as the preferred sizes do, so all agree on which ones count. In
 * padding, x is left, y right, z top and w bottom.
 */
#include "engine/ui/VerticalLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponentLookup.h"

namespace engine {

namespace {

// The children the group places, in sibling order.
template <typename F>
void ForEachLaidOut(const Transform& parent, F&& f) {
    for (Transform* child : parent.children()) {
        GameObject& go = child->gameObject();
        if (!go.activeSelf()) continue;
        if (RectTransform* rt = ui_detail::FindRect(go)) f(*rt);
    }
}

}  // namespace

float VerticalLayoutGroup::preferredHeight() const {
    float h = padding.z + padding.w;
    int n = 0;
    ForEachLaidOut(transform(), [&](RectTransform& rt) {
        h += rt.sizeDelta.y;
        ++n;
    });
    // Three children of 30 with spacing 5 and padding 10 above and below need 20 + 90 + 10 = 120.
    // The max avoids a negative gap when there are none.
    return h + spacing * static_cast<float>(std::max(0, n - 1));
}

float VerticalLayoutGroup::preferredWidth() const {
    float w = 0;
    ForEachLaidOut(transform(), [&](RectTransform& rt) { w = std::max(w, rt.sizeDelta.x); });
    return w + padding.x + padding.y;
}

void VerticalLayoutGroup::Arrange(const Rect& rect) {
    const float left = rect.xMin() + padding.x, right = rect.xMax() - padding.y;
    const float top = rect.yMax() - padding.z, bottom = rect.yMin() + padding.w;
    const float innerWidth = std::max(0.0f, right - left), innerHeight = std::max(0.0f, top - bottom);
    int count = 0;
    ForEachLaidOut(transform(), [&](RectTransform&) { ++count; });
    if (count == 0) return;
    const float gaps = spacing * static_cast<float>(count - 1);
    // An inner height of 100 with three children and spacing 5 gives each (100 - 10) / 3 = 30.
    const float shared = std::max(0.0f, (innerHeight - gaps) / static_cast<float>(count));

    const int column = static_cast<int>(childAlignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(childAlignment) / 3;     // 0 upper, 1 middle, 2 lower
    float stack = childControlHeight ? innerHeight : preferredHeight() - padding.z - padding.w;
    // With an inner height of 100 and a stack of 60, the middle row starts 20 below the top.
    float cursor = top - (innerHeight - stack) * (row == 0 ? 0.0f : row == 1 ? 0.5f : 1.0f);
    if (childControlHeight) cursor = top;

    ForEachLaidOut(transform(), [&](RectTransform& rt) {
        const float w = childControlWidth ? innerWidth : rt.sizeDelta.x;
        const float h = childControlHeight ? shared : rt.sizeDelta.y;
        const float x = left + (innerWidth - w) * (column == 0 ? 0.0f : column == 1 ? 0.5f : 1.0f);
        // Anchored at the parent's top-left corner, so the offset is from there to the child's pivot.
        rt.anchorMin = rt.anchorMax = {0, 1};
        rt.sizeDelta = {w, h};
        // y points up and `cursor` is the child's top edge, so cursor - h is its bottom, from
        // which the pivot is measured.
        rt.anchoredPosition = {x + rt.pivot.x * w - rect.xMin(), cursor - h + rt.pivot.y * h - rect.yMax()};
        cursor -= h + spacing;
    });
}

}  // namespace engine

FOAM_REFLECT(engine::VerticalLayoutGroup, padding, spacing, childAlignment, childControlWidth, childControlHeight)
