/*
 * Integrates a vertical speed each frame and hands the combined displacement to the
 * CharacterController.
 */
#include "engine/physics/CharacterMotor.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"

namespace engine {

void CharacterMotor::Update() {
    auto* mover = GetComponent<CharacterController>();
    if (!mover || !mover->enabled()) return;
    float dt = world().time().deltaTime;
    // Grounding comes from the previous Move. A positive speed is kept even when grounded, so 5
    // becomes 4.7 after 0.02 s at gravity -15.
    if (mover->isGrounded() && verticalSpeed <= 0) verticalSpeed = -groundPush;
    else verticalSpeed += gravity * dt;
    mover->Move(Vector3{velocity.x, velocity.y + verticalSpeed, velocity.z} * dt);
}

}  // namespace engine

FOAM_REFLECT(engine::CharacterMotor, velocity, gravity, groundPush, verticalSpeed)
