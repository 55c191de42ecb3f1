// game/props/Rotation_physics_script.h — a platform that spins through the physics step, so the
// bodies and characters it meets are pushed rather than passed through.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"

class Rotation_physics_script final : public engine::Behaviour {
public:
    engine::Ref<engine::Rigidbody> m_Rigidbody;  // the object's own body, taken when first started
    engine::Vector3 m_EulerAngleVelocity;         // degrees/s about the body's own axes; (0, 60, 0) from start

protected:
    void Start() override;
    void FixedUpdate() override;
};
