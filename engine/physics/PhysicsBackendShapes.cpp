// Exact distances and sweeps of upright capsules (spheres being capsules without a segment) against
// boxes, spheres and capsules: what queries and the character mover meet almost always, measured
// without Bullet's iterative convex solvers.
#include <cmath>

#include "engine/physics/PhysicsBackend.h"

namespace engine {

namespace {

// Beyond this the shape counts as tilted and is left to Bullet.
constexpr float kUprightCos = 0.9999f;

// A vertical segment (centre `p`, half length `hs` along local axis `k`) against a box of half
// extents `h` (all zero for a point, one non-zero for a segment along that axis), in the box's frame.
// Returns the distance (negative: the segment's point deepest inside, by its push-out depth) and
// the closest points `q` on the box, along with the unit normal from the box towards the segment.
float SegmentBoxDistance(const btVector3& p, int k, float hs, const btVector3& h, btVector3& q, btVector3& n) {
    btVector3 s = p;
    s[k] = btClamped(btClamped(p[k], -h[k], h[k]), p[k] - hs, p[k] + hs);
    for (int i = 0; i < 3; ++i) q[i] = btClamped(s[i], -h[i], h[i]);
    btVector3 d = s - q;
    float len2 = d.length2();
    if (len2 > 1e-14f) {
        float len = std::sqrt(len2);
        n = d / len;
        return len;
    }
    // Inside: out through the nearest face, the segment's ends counted along its axis.
    float best = Mathf::Infinity;
    int axis = 1;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
        if (i == k) {
            float up = h[i] - (p[i] - hs), down = (p[i] + hs) + h[i];
            if (up < best) best = up, axis = i, sign = 1;
            if (down < best) best = down, axis = i, sign = -1;
        } else {
            float depth = h[i] - std::fabs(s[i]);
            if (depth < best) best = depth, axis = i, sign = s[i] < 0 ? -1.0f : 1.0f;
        }
    }
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    q[axis] = sign * h[axis];
    return -best;
}

}  // namespace

bool UprightSeparation(const btCollisionShape& shape, const btTransform& pose, const btVector3& c, float halfSegment,
                       float radius, float& sep, btVector3& closest, btVector3& normal) {
    const btMatrix3x3& basis = pose.getBasis();
    btVector3 half(0, 0, 0);
    float inflate = 0;
    int axis = 1;  // local axis the caller's segment runs along
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            if (halfSegment > 0 && std::fabs(basis[1][1]) < kUprightCos) return false;
            // As Bullet sees it: the inner box grown by the margin, so edges are rounded by it.
            const auto& box = static_cast<const btBoxShape&>(shape);
            half = box.getHalfExtentsWithoutMargin();
            inflate = box.getMargin();
            break;
        }
        case SPHERE_SHAPE_PROXYTYPE:
            inflate = static_cast<const btSphereShape&>(shape).getRadius();
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& cap = static_cast<const btCapsuleShape&>(shape);
            int up = cap.getUpAxis();
            // Both segments must be parallel for the interval test to be exact.
            if (halfSegment > 0 && std::fabs(basis[1][up]) < kUprightCos) return false;
            half[up] = cap.getHalfHeight();
            inflate = cap.getRadius();
            axis = up;
            break;
        }
        default:
            return false;
    }
    btVector3 q, n;
    float d = SegmentBoxDistance(pose.invXform(c), axis, halfSegment, half, q, n);
    sep = d - inflate - radius;
    normal = basis * n;
    closest = pose(q + n * inflate);
    return true;
}

bool UprightSweep(const btCollisionShape& shape, const btTransform& pose, const UprightCast& cast, float& best,
                  btVector3& point, btVector3& normal) {
    float sep;
    btVector3 q, n;
    if (!UprightSeparation(shape, pose, cast.from, cast.halfSegment, cast.radius, sep, q, n)) return false;
    if (sep <= cast.tolerance) {
        // Touching at the start: a hit at once when moving into it, nothing when moving away or along.
        if (cast.hitTouchingAtStart && n.dot(cast.direction) < -1e-6f && 0 < best) {
            best = 0;
            point = q;
            normal = n;
        }
        return true;
    }
    // Conservative advancement: the distance shrinks at most as fast as the shape moves.
    float t = 0;
    for (int it = 0; it < 48; ++it) {
        t += sep;
        if (t >= best) return true;
        UprightSeparation(shape, pose, cast.from + cast.direction * t, cast.halfSegment, cast.radius, sep, q, n);
        if (sep <= cast.tolerance) break;
    }
    best = t;
    point = q;
    normal = n;
    return true;
}

bool RayBoxNormal(const btBoxShape& box, const btTransform& pose, const btVector3& from, const btVector3& to,
                  btVector3& normal) {
    // Slabs of the full box: rays see it sharp; only contact queries round it by the margin.
    btVector3 h = box.getHalfExtentsWithMargin();
    btVector3 a = pose.invXform(from), d = pose.invXform(to) - a;
    float enter = 0, exit = 1;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (a[i] < -h[i] || a[i] > h[i]) return false;
            continue;
        }
        float t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
        float s = -1;  // the face entered first faces the ray
        if (t0 > t1) std::swap(t0, t1), s = 1;
        if (t0 > enter) enter = t0, axis = i, sign = s;
        exit = std::fmin(exit, t1);
        if (enter > exit) return false;
    }
    if (axis < 0) return false;  // starts inside
    btVector3 n(0, 0, 0);
    n[axis] = sign;
    normal = pose.getBasis() * n;
    return true;
}

}  // namespace engine
