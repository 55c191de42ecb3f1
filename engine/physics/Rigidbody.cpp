/*
 * Connects a Rigidbody component to the physics service of its world. Enabling registers the body
 * and disabling removes it; a non-null proxy_ marks the time in between when it is simulated.
 * While it is set, calls go to PhysicsWorld. Otherwise velocities are kept in the component, moves
 * change the transform directly, and forces are dropped.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Rigidbody::~Rigidbody() {
    if (proxy_) {
        // Uses GetService and not Of, which would create a new physics service if the world no
        // longer has one.
        if (auto* pw = world().GetService<PhysicsWorld>()) pw->RemoveBody(*this);
    }
}

void Rigidbody::OnEnable() { PhysicsWorld::Of(world()).AddBody(*this); }

void Rigidbody::OnDisable() {
    if (proxy_) PhysicsWorld::Of(world()).RemoveBody(*this);
}

void Rigidbody::Sync() const {
    if (proxy_) PhysicsWorld::Of(world()).SyncBody(*this);
}

Vector3 Rigidbody::velocity() const {
    if (!proxy_) return velocity_;
    return PhysicsWorld::Of(world()).BodyVelocity(*this, false);
}

Vector3 Rigidbody::angularVelocity() const {
    if (!proxy_) return angularVelocity_;
    return PhysicsWorld::Of(world()).BodyVelocity(*this, true);
}

void Rigidbody::SetVelocity(Vector3 v) {
    if (!proxy_) {
        velocity_ = v;
        return;
    }
    PhysicsWorld& pw = PhysicsWorld::Of(world());
    // Syncing first applies pending field changes, such as a switch of isKinematic, before the
    // velocity is set. The current angular velocity is read back and passed along because
    // SetBodyVelocity overwrites both.
    pw.SyncBody(*this);
    pw.SetBodyVelocity(*this, v, pw.BodyVelocity(*this, true));
}

void Rigidbody::SetAngularVelocity(Vector3 v) {
    if (!proxy_) {
        angularVelocity_ = v;
        return;
    }
    PhysicsWorld& pw = PhysicsWorld::Of(world());
    pw.SyncBody(*this);
    pw.SetBodyVelocity(*this, pw.BodyVelocity(*this, false), v);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (proxy_) PhysicsWorld::Of(world()).QueueForce(*this, force, mode, false);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (proxy_) PhysicsWorld::Of(world()).QueueForce(*this, torque, mode, true);
}

void Rigidbody::MovePosition(Vector3 p) {
    // Passing the address of a parameter is fine here, since QueueMove copies the value before
    // returning.
    if (proxy_) PhysicsWorld::Of(world()).QueueMove(*this, &p, nullptr);
    else transform().SetPosition(p);
}

void Rigidbody::MoveRotation(Quaternion q) {
    if (proxy_) PhysicsWorld::Of(world()).QueueMove(*this, nullptr, &q);
    else transform().SetRotation(q);
}

bool Rigidbody::IsSleeping() const { return proxy_ && PhysicsWorld::Of(world()).BodySleeping(*this); }

void Rigidbody::Sleep() {
    if (proxy_) PhysicsWorld::Of(world()).SetBodySleeping(*this, true);
}

void Rigidbody::WakeUp() {
    if (proxy_) PhysicsWorld::Of(world()).SetBodySleeping(*this, false);
}

Vector3 Rigidbody::position() const {
    Vector3 p;
    Quaternion q;
    // BodyPose fills both values and the unused one is discarded. It fails while the body is
    // registered but not yet in the simulation, and then the transform answers.
    if (proxy_ && PhysicsWorld::Of(world()).BodyPose(*this, p, q)) return p;
    return transform().position();
}

Quaternion Rigidbody::rotation() const {
    Vector3 p;
    Quaternion q;
    if (proxy_ && PhysicsWorld::Of(world()).BodyPose(*this, p, q)) return q;
    return transform().rotation();
}

FOAM_REFLECT(Rigidbody, mass, drag, angularDrag, useGravity, isKinematic, constraints)

}  // namespace engine
