// engine/input/Touch.h — one finger on the screen, as the game sees it this frame.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace engine {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;          // small ids, lowest free first; the mouse-as-touch uses kMouseFingerId
    Vector2 position;          // pixels, origin bottom-left
    Vector2 deltaPosition;     // pixels moved since the previous frame
    Vector2 pressPosition;     // where the finger went down
    TouchPhase phase = TouchPhase::Began;
};

}  // namespace engine
