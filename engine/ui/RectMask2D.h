// engine/ui/RectMask2D.h — clips everything under its object to the object's rectangle.
//
// A scroll view's viewport carries one: cards scrolled past its edges are cut at them. Clipping is on
// the rectangle's screen bounds (its canvas's bounds on a world-space canvas); nested masks clip to the
// overlap of their rectangles. Pointers outside the rectangle do not reach the clipped children.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class RectMask2D final : public Behaviour {};

}  // namespace engine
