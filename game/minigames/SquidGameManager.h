// game/minigames/SquidGameManager.h — the red-light/green-light field's manager.
//
// Starts the turning head's endless cycle with one TurnHead post when it first starts, and holds the
// field's end point that the bots head for from their first frame. GameManager names it
// (`squidGameManager`) for the bots.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class Transform;
}

class SquidGameManager final : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> endPos1;  // scene: beyond the "Win" line

protected:
    void Start() override;
};
