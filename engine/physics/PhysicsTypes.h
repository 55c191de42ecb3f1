// engine/physics/PhysicsTypes.h — small value types shared by the physics queries and components.
#pragma once

#include <cstdint>

#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction : int32_t {
    UseGlobal = 0,  // the project setting `queriesHitTriggers` (assets/settings/physics.json)
    Ignore = 1,
    Collide = 2,
};
FOAM_ENUM_VALUES(QueryTriggerInteraction, UseGlobal, Ignore, Collide)

// How Rigidbody::AddForce applies its vector.
enum class ForceMode : int32_t {
    Force = 0,           // continuous force over the next step: dv = f / mass * dt
    Impulse = 1,         // instant: dv = f / mass
    VelocityChange = 2,  // instant: dv = f
    Acceleration = 3,    // continuous, mass ignored: dv = f * dt
};

// Rigidbody::constraints bits.
enum RigidbodyConstraints : int32_t {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

// Which sides of the character mover touched something during its last Move.
enum CollisionFlags : int32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

// Layer masks used as query defaults.
struct PhysicsLayers {
    static constexpr int32_t AllLayers = -1;
    static constexpr int32_t IgnoreRaycastLayer = 1 << 2;
    static constexpr int32_t DefaultRaycastLayers = ~IgnoreRaycastLayer;
};

// Result of a ray or sphere cast. `collider` is valid until the collider is destroyed; keep a
// Ref<Collider> to hold on to it longer.
struct RaycastHit {
    Vector3 point;         // world position of the hit
    Vector3 normal;        // world surface normal at the hit, facing the caster
    float distance = 0;    // along the cast direction from the origin, world units
    Collider* collider = nullptr;

    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

// One point of a collision contact, seen from the collider receiving the callback.
struct ContactPoint {
    Vector3 point;                    // world position (midway between the two surfaces)
    Vector3 normal;                   // unit, pointing from the other collider towards this one
    float separation = 0;             // negative when penetrating, world units
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

}  // namespace engine
