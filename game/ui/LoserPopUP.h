// game/ui/LoserPopUP.h — the loser panel's rectangle; its animations stop when the panel is hidden.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class RectTransform;
}

class LoserPopUP final : public engine::Behaviour {
public:
    engine::Ref<engine::RectTransform> rect;
    float tempX = 0;

protected:
    void OnDisable() override;
};
