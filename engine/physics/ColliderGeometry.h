// engine/physics/ColliderGeometry.h — world-space geometry of collider shapes (module-internal).
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace engine {

struct Placement {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
};

// A capsule as a segment a..b swept by a sphere of `radius` (a == b for a sphere).
struct WorldCapsule {
    Vector3 a, b;
    float radius = 0;
    Vector3 center;
    Vector3 axis{0, 1, 0};   // unit
    float halfSegment = 0;   // distance from centre to a and b
};

inline Vector3 AbsVec(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
inline float MaxComponent(Vector3 v) { return std::fmax(v.x, std::fmax(v.y, v.z)); }

// Box: world centre, rotation and half extents.
void WorldBox(const Collider::Shape& s, const Placement& p, Vector3& center, Quaternion& rotation, Vector3& half);
// Sphere or capsule (the sphere as a capsule of zero segment).
WorldCapsule WorldCapsuleOf(const Collider::Shape& s, const Placement& p);
Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b);
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c);

}  // namespace engine
