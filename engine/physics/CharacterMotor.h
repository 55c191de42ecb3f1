// engine/physics/CharacterMotor.h — walks the CharacterController of its object at a set velocity.
//
// Each frame the mover is moved by (velocity + vertical speed) × frame time: the vertical speed grows
// by `gravity` while airborne and is held at -`groundPush` while grounded, so the mover follows
// floors, steps and ledges. For demo scenes, tools and tests; the game's characters have their own
// controllers.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class CharacterMotor final : public Behaviour {
public:
    Vector3 velocity;          // world units per second; its y is added to the vertical speed
    float gravity = -15;       // units per second squared
    float groundPush = 2;      // units per second pressed down while grounded
    float verticalSpeed = 0;   // current, units per second

protected:
    void Update() override;
};

}  // namespace engine
