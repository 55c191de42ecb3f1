#include "game/props/Rotation_physics_script.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

void Rotation_physics_script::Start() {
    m_Rigidbody = GetComponent<Rigidbody>();
    // Every physics spinner of the course turns at the same pace, whatever the scene says.
    m_EulerAngleVelocity = {0, 60, 0};
}

void Rotation_physics_script::FixedUpdate() {
    if (!m_Rigidbody) return;
    const float dt = world().time().fixedDeltaTime;
    m_Rigidbody->MoveRotation(m_Rigidbody->rotation() * Quaternion::Euler(m_EulerAngleVelocity * dt));
}

FOAM_REFLECT(Rotation_physics_script, m_Rigidbody, m_EulerAngleVelocity)
