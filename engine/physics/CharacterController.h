// engine/physics/CharacterController.h — the character mover: an upright capsule moved by Move.
//
// Move sweeps the capsule through the world and slides along what it meets; it climbs steps up to
// `stepOffset` high, walks slopes up to `slopeLimit` and is stopped by steeper ones. The capsule is
// never pushed by the simulation; it blocks dynamic bodies like a kinematic body and takes part in
// trigger contacts. While disabled it does not collide and its transform can be placed freely;
// disabling it clears what the last Move reported (grounded, flags, velocity), so a mover placed in the
// air is not grounded until a Move lands it.
//
// Sizes are local: the capsule scales with the transform's lossy scale (radius by the larger of x
// and z, height by y; the capsule stays upright). `stepOffset`, `skinWidth` and `minMoveDistance`
// are world units.
#pragma once

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class CharacterController final : public Collider {
public:
    // Moves by `motion` (world units) with collision; returns the CollisionFlags of this move.
    // Delivers OnControllerColliderHit to the object's components for each collider hit.
    // A disabled or inactive mover does not move.
    int Move(Vector3 motion);

    bool isGrounded() const { return grounded_; }  // touched ground during the last Move
    bool grounded() const { return grounded_; }    // the same, registered read-only so state dumps show it
    int collisionFlags() const { return collisionFlags_; }
    Vector3 velocity() const { return velocity_; }    // displacement of the last Move / frame time

    Shape shape() const override;

    Vector3 center() const { return center_; }  // local offset of the capsule's centre
    float radius() const { return radius_; }    // local units, > 0
    float height() const { return height_; }    // local units, total, at least 2 * radius
    void SetCenter(Vector3 value) { SetShapeField(center_, value); }
    void SetRadius(float value) { SetShapeField(radius_, value); }
    void SetHeight(float value) { SetShapeField(height_, value); }
    float slopeLimit = 45.0f;   // degrees: steepest walkable ground
    float stepOffset = 0.3f;    // world units: highest step climbed
    float skinWidth = 0.08f;    // world units: gap kept to surfaces, > 0
    float minMoveDistance = 0.001f;  // world units: shorter moves are skipped

    static void Bind(TypeBuilder<CharacterController>& type);

protected:
    void OnDisable() override;  // also forgets the last move: a disabled mover touches nothing

private:
    friend struct PhysicsBackend;
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    bool grounded_ = false;  // written by every Move
    int collisionFlags_ = CollisionNone;
    Vector3 velocity_;
};

}  // namespace engine
