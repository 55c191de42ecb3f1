// engine/physics/Rigidbody.h — a body moved by the physics simulation.
//
// Dynamic bodies fall under gravity, collide and write their pose back to the transform after
// every physics step. Kinematic bodies follow their transform (or MovePosition / MoveRotation) and
// push dynamic bodies they meet. Colliders on the object and on descendants without a Rigidbody of
// their own make up the body's shape (trigger colliders move with it but add no mass). Setting the
// transform of a body teleports it. Field changes apply at the next step or the next call on the body.
// The centre of mass is the object's origin. A dynamic body that stays nearly still for two seconds
// falls asleep (it costs nothing and keeps its contacts) until something wakes it: a force, a
// velocity, a move or a field change, a body running into it, or a collider it rests on moving or
// going away.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

struct BodyProxy;

class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    Vector3 velocity() const;                 // units/s
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const;          // degrees/s about each world axis
    void SetAngularVelocity(Vector3 v);
    // Queued for the next physics step (ForceMode::Force: a continuous force over that step).
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);  // degrees-based like angularVelocity
    // Target pose for the next step: a kinematic body moves there with the matching velocity, so it
    // pushes what it meets; a dynamic body is placed there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    Vector3 position() const;     // the body's pose as of the last step (the transform when not simulated)
    Quaternion rotation() const;
    bool IsSleeping() const;  // kinematic and unsimulated bodies never sleep
    void Sleep();             // stops the body and puts it to sleep now
    void WakeUp();

    float mass = 1.0f;          // > 0; smaller values count as 1e-4
    float drag = 0.0f;          // linear damping per second, 0..
    float angularDrag = 0.05f;  // angular damping per second, 0..
    bool useGravity = true;
    bool isKinematic = false;   // may be switched at any time
    int32_t constraints = FreezeNone;  // RigidbodyConstraints bits

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend struct PhysicsBackend;
    void Sync() const;  // applies field changes to the simulated body at once
    BodyProxy* proxy_ = nullptr;
    // Kept while the body is not simulated (disabled or inactive) and handed over when it is.
    Vector3 velocity_;
    Vector3 angularVelocity_;
};

}  // namespace engine
