// game/player/ButtonArea.h — the rectangle test the touch widgets share.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace player_area {
// p (screen pixels) lies inside the element's rectangle as drawn on screen, bounds included: the
// position P plus the rectangle's centre C, ± half its size S, all in screen pixels.
bool Contains(const engine::GameObject& element, engine::Vector2 p);
}  // namespace player_area
