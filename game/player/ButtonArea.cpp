#include "game/player/ButtonArea.h"

#include "engine/ui/RectTransform.h"

namespace player_area {
bool Contains(const engine::GameObject& element, engine::Vector2 p) {
    auto* rt = element.GetComponent<engine::RectTransform>();
    if (!rt) return false;
    // The rectangle in screen pixels: its local size scaled by the canvas, so the area matches the
    // button the player sees at any screen size.
    engine::Rect r = rt->screenRect();
    return r.xMin() <= p.x && p.x <= r.xMax() && r.yMin() <= p.y && p.y <= r.yMax();
}
}  // namespace player_area
