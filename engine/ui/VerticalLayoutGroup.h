// engine/ui/VerticalLayoutGroup.h — stacks the children of its object from the top down.
//
// Each active child with a RectTransform is placed below the previous one, `spacing` apart, inside
// the object's rectangle less `padding`; the group drives the children's anchors and positions (and
// sizes it controls), so edits of those are overwritten at the next layout. With childControlWidth a
// child is as wide as the padded rectangle; otherwise it keeps its width and `childAlignment` puts it
// left, centre or right. With childControlHeight the children share the padded height equally;
// otherwise each keeps its height and the stack as a whole is aligned to the top, middle or bottom.
// Inactive children take no room.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/draw/UiDrawList.h"

namespace engine {

class RectTransform;

class VerticalLayoutGroup final : public Behaviour {
public:
    // Places the children inside `rect` (this object's local rectangle). The UI system calls it
    // during layout, before it lays the children out.
    void Arrange(const Rect& rect);
    // The height the children need: the sum of their heights, spacing and vertical padding.
    float preferredHeight() const;
    float preferredWidth() const;  // the widest child plus horizontal padding

    Vector4 padding{0, 0, 0, 0};  // left, right, top, bottom; canvas units
    float spacing = 0;            // canvas units between children
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;
    bool childControlHeight = false;
};

}  // namespace engine
