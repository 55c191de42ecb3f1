// game/player/ButtonArea.h — the rectangle test the touch widgets share.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace player_area {
// With the element's position P, its rectangle's centre C and size S (screen pixels), p is inside when
// P + C - S/2 <= p <= P + C + S/2 on both axes.
bool Contains(const engine::GameObject& element, engine::Vector2 p);
}  // namespace player_area
