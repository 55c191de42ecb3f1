#include "game/player/ButtonArea.h"

#include "engine/ui/RectTransform.h"

namespace player_area {
bool Contains(const engine::GameObject& element, engine::Vector2 p) {
    auto* rt = element.GetComponent<engine::RectTransform>();
    if (!rt) return false;
    engine::Vector3 pos = element.transform().position();
    engine::Rect r = rt->rect();
    engine::Vector2 c = r.center(), s = r.size();
    return pos.x + c.x - s.x / 2 <= p.x && p.x <= pos.x + c.x + s.x / 2 && pos.y + c.y - s.y / 2 <= p.y &&
           p.y <= pos.y + c.y + s.y / 2;
}
}  // namespace player_area
