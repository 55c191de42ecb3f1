/*
 * Turns collider components into plain shape descriptions and answers world-space geometry
 * questions about them. Each concrete collider's shape() copies its fields into a Shape, which
 * BoundsOf and ClosestOf combine with a Placement, so bounds() and the closest-point calls read
 * the live component and not the shape built for Bullet. Field edits list the transform for the
 * next sync, but only while proxy_ is set. OnEnable and OnDisable register and unregister with the
 * PhysicsWorld, and the destructor unregisters a collider that still has a proxy.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// ---- geometry ------------------------------------------------------------------------------------

void WorldBox(const Collider::Shape& s, const Placement& p, Vector3& center, Quaternion& rotation, Vector3& half) {
    // The offset keeps the sign of the scale, so a negative scale mirrors it, while the half
    // extents take magnitudes. With size.x 2, center.x 1 and scale.x -3, half.x is 3 and the
    // centre moves 3 units along the box's negative x axis.
    center = p.position + p.rotation * Vector3::Scale(s.center, p.scale);
    rotation = p.rotation;
    half = AbsVec(Vector3::Scale(s.size, p.scale)) * 0.5f;
}

WorldCapsule WorldCapsuleOf(const Collider::Shape& s, const Placement& p) {
    WorldCapsule c;
    Vector3 scale = AbsVec(p.scale);
    // An upright capsule scales its offset but does not rotate it, and keeps world up as its axis,
    // so turning the object leaves the capsule where it is.
    if (s.upright) {
        c.center = p.position + Vector3::Scale(s.center, p.scale);
        c.axis = Vector3::up();
    } else {
        c.center = p.position + p.rotation * Vector3::Scale(s.center, p.scale);
    }
    // A sphere leaves halfSegment at 0 and puts both end points on the centre, so code written for
    // capsules handles it without a special case.
    if (s.kind == Collider::Shape::Kind::Sphere) {
        c.radius = std::fabs(s.radius) * MaxComponent(scale);
        c.a = c.b = c.center;
        return c;
    }
    // The clamp keeps a direction outside 0..2 usable as an index: 7 is treated as Z.
    int axis = s.upright ? 1 : std::clamp(s.direction, 0, 2);
    float along = scale[axis];
    // The modulo picks the two axes other than `axis`: for Y (1) they are Z (2) and X (0).
    float across = std::fmax(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
    c.radius = std::fabs(s.radius) * across;
    // A height below two radii is raised, so halfSegment cannot go negative. Height 2 and radius
    // 0.5 under scale (2, 1, 1) give radius 1, h = 2 and halfSegment 0, which is a sphere.
    float h = std::fmax(std::fabs(s.height) * along, 2.0f * c.radius);
    c.halfSegment = h * 0.5f - c.radius;
    if (!s.upright) {
        Vector3 local;
        local[axis] = 1;
        c.axis = p.rotation * local;
    }
    c.a = c.center - c.axis * c.halfSegment;
    c.b = c.center + c.axis * c.halfSegment;
    return c;
}

Vector3 ClosestPointOnSegment(Vector3 p, Vector3 a, Vector3 b) {
    Vector3 ab = b - a;
    float len2 = ab.sqrMagnitude();
    // A segment of no length, as a sphere passes in, would otherwise divide by zero.
    if (len2 < 1e-12f) return a;
    float t = Mathf::Clamp01(Vector3::Dot(p - a, ab) / len2);
    return a + ab * t;
}

// Real-Time Collision Detection, 5.1.5: region tests on the triangle's Voronoi regions.
Vector3 ClosestPointOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
    Vector3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
    // d1 and d2 project p onto both edges from a; when neither is positive, p lies behind the
    // corner and a is nearest.
    if (d1 <= 0 && d2 <= 0) return a;
    Vector3 bp = p - b;
    float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    // vc is c's unnormalised weight. When it is not positive p lies on or beyond edge ab, and the
    // signs of d1 and d3 confirm that it projects between the ends. For an edge of length 2 with p
    // projecting 0.5 along it, d1 = 1 and d3 = -3, so the fraction is 1/4.
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vector3 cp = p - c;
    float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    // The sum is the square of twice the triangle's area, so a collapsed triangle returns a corner
    // and avoids the division.
    if (std::fabs(denom) < 1e-20f) return a;
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

namespace {

Placement PlacementOf(const Transform& t) { return {t.position(), t.rotation(), t.lossyScale()}; }

Bounds BoundsOf(const Collider::Shape& s, const Placement& p) {
    using Kind = Collider::Shape::Kind;
    switch (s.kind) {
        case Kind::Box: {
            Vector3 c, half;
            Quaternion r;
            WorldBox(s, p, c, r, half);
            // Each rotated half axis adds its absolute reach. A box of half extents 1 turned 45
            // degrees about Y reaches 0.707 + 0.707 = 1.414 along x. These are half sizes, hence
            // the doubling below.
            Vector3 ext = AbsVec(r * Vector3(half.x, 0, 0)) + AbsVec(r * Vector3(0, half.y, 0)) +
                          AbsVec(r * Vector3(0, 0, half.z));
            return Bounds(c, ext * 2.0f);
        }
        case Kind::Sphere:
        case Kind::Capsule: {
            WorldCapsule c = WorldCapsuleOf(s, p);
            Vector3 r(c.radius, c.radius, c.radius);
            return Bounds::FromMinMax(Vector3::Min(c.a, c.b) - r, Vector3::Max(c.a, c.b) + r);
        }
        case Kind::Mesh:
        case Kind::ConvexMesh: {
            // Without vertices there is nothing to enclose, and the loop below would leave the
            // infinite starting corners in place.
            if (!s.vertices || s.vertices->empty()) return Bounds(p.position, Vector3::zero());
            // The corners start inverted, so the first vertex replaces both.
            Vector3 mn(Mathf::Infinity, Mathf::Infinity, Mathf::Infinity), mx = -mn;
            for (const Vector3& v : *s.vertices) {
                Vector3 w = p.position + p.rotation * Vector3::Scale(v, p.scale);
                mn = Vector3::Min(mn, w);
                mx = Vector3::Max(mx, w);
            }
            return Bounds::FromMinMax(mn, mx);
        }
    }
    return {};
}

Vector3 ClosestOf(const Collider::Shape& s, const Placement& p, Vector3 point) {
    using Kind = Collider::Shape::Kind;
    switch (s.kind) {
        case Kind::Box: {
            Vector3 c, half;
            Quaternion r;
            WorldBox(s, p, c, r, half);
            // Working in the box's own frame turns the search into a clamp per axis. A point
            // inside is not changed by the clamp and comes back as itself, up to rounding.
            Vector3 local = Quaternion::Inverse(r) * (point - c);
            Vector3 clamped(Mathf::Clamp(local.x, -half.x, half.x), Mathf::Clamp(local.y, -half.y, half.y),
                            Mathf::Clamp(local.z, -half.z, half.z));
            return c + r * clamped;
        }
        case Kind::Sphere:
        case Kind::Capsule: {
            WorldCapsule c = WorldCapsuleOf(s, p);
            Vector3 onSegment = ClosestPointOnSegment(point, c.a, c.b);
            Vector3 d = point - onSegment;
            float len = d.magnitude();
            // This also covers a distance of 0, which the division below could not take.
            if (len <= c.radius) return point;
            return onSegment + d * (c.radius / len);
        }
        case Kind::Mesh:
        case Kind::ConvexMesh: {
            if (!s.vertices || !s.indices) return p.position;
            const auto& v = *s.vertices;
            const auto& idx = *s.indices;
            // With no usable triangle the query point itself is returned.
            Vector3 best = point;
            float bestD = Mathf::Infinity;
            for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                int i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
                int n = static_cast<int>(v.size());
                // A triangle with an index outside the vertex array is skipped, as MakeShape does
                // when it builds the Bullet mesh.
                if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
                auto w = [&](int k) { return p.position + p.rotation * Vector3::Scale(v[static_cast<size_t>(k)], p.scale); };
                Vector3 q = ClosestPointOnTriangle(point, w(i0), w(i1), w(i2));
                float d = (q - point).sqrMagnitude();
                if (d < bestD) {
                    bestD = d;
                    best = q;
                }
            }
            return best;
        }
    }
    return point;
}

}  // namespace

// ---- Collider ------------------------------------------------------------------------------------

Collider::~Collider() {
    // The world tears objects down without OnDisable; leave the physics world cleanly anyway.
    if (proxy_) {
        // The service is looked up and checked because the world may no longer hold one while it
        // is torn down.
        if (auto* pw = world().GetService<PhysicsWorld>()) pw->RemoveCollider(*this);
    }
}

void Collider::OnEnable() { PhysicsWorld::Of(world()).AddCollider(*this); }

void Collider::OnDisable() {
    if (proxy_) PhysicsWorld::Of(world()).RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool value) { SetShapeField(isTrigger_, value); }

void Collider::NoteShapeChange() {
    // An unregistered collider has nothing to update: registering it queues a build that reads all
    // its fields afresh.
    if (proxy_) transform().NotePhysicsChange();
}

Rigidbody* Collider::attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }

Bounds Collider::bounds() const {
    if (!isActiveAndEnabled()) return {};
    return BoundsOf(shape(), PlacementOf(transform()));
}

Vector3 Collider::ClosestPoint(Vector3 point) const { return ClosestOf(shape(), PlacementOf(transform()), point); }

Vector3 Collider::ClosestPointAt(Vector3 point, Vector3 position, Quaternion rotation) const {
    // Only position and rotation are replaced; the scale still comes from the current transform.
    return ClosestOf(shape(), {position, rotation, transform().lossyScale()}, point);
}

Collider::Shape BoxCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = center_;
    s.size = size_;
    return s;
}

Collider::Shape SphereCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}

Collider::Shape CapsuleCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = direction_;
    return s;
}

Collider::Shape MeshCollider::shape() const {
    Shape s;
    s.kind = convex_ ? Shape::Kind::ConvexMesh : Shape::Kind::Mesh;
    // The Shape borrows the component's arrays. Its equality compares these pointers and not the
    // contents, so meshRevision is what reveals an edit in place.
    s.vertices = &vertices;
    s.indices = &indices;
    // Sizes are part of the revision so that edits in place that change them are noticed too.
    s.meshRevision = meshRevision_ * 2654435761u ^ static_cast<uint32_t>(vertices.size() * 31 + indices.size());
    return s;
}

void MeshCollider::SetMesh(std::vector<Vector3> newVertices, std::vector<int> newIndices) {
    vertices = std::move(newVertices);
    indices = std::move(newIndices);
    MarkMeshChanged();
}

void MeshCollider::MarkMeshChanged() {
    // Needed after an edit that keeps both array sizes, since the sizes alone would then give the
    // same revision in shape().
    ++meshRevision_;
    NoteShapeChange();
}

Collider::Shape CharacterController::shape() const {
    Shape s;
    s.kind = Shape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    s.height = height_;
    s.direction = 1;
    s.upright = true;
    return s;
}

int CharacterController::Move(Vector3 motion) {
    // A controller that is inactive or not registered does not move and reports no contact.
    if (!isActiveAndEnabled() || !proxy_) return CollisionNone;
    return PhysicsWorld::Of(world()).MoveController(*this, motion);
}

void CharacterController::OnDisable() {
    // Unregistering comes first; the movement state is then cleared so that a controller enabled
    // again does not start out grounded or moving.
    Collider::OnDisable();
    grounded_ = false;
    collisionFlags_ = CollisionNone;
    velocity_ = Vector3::zero();
}

// A default RaycastHit has no collider, so both accessors return null for it.
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
Transform* RaycastHit::transform() const { return collider ? &collider->transform() : nullptr; }

void Collider::Bind(TypeBuilder<Collider>& type) {
    type.Field<&Collider::isTrigger_>("isTrigger").Field<&Collider::friction>("friction").Field<&Collider::bounciness>("bounciness");
}

void BoxCollider::Bind(TypeBuilder<BoxCollider>& type) {
    type.Base<Collider>("Collider").Field<&BoxCollider::center_>("center").Field<&BoxCollider::size_>("size");
}

void SphereCollider::Bind(TypeBuilder<SphereCollider>& type) {
    type.Base<Collider>("Collider").Field<&SphereCollider::center_>("center").Field<&SphereCollider::radius_>("radius");
}

void CapsuleCollider::Bind(TypeBuilder<CapsuleCollider>& type) {
    type.Base<Collider>("Collider")
        .Field<&CapsuleCollider::center_>("center")
        .Field<&CapsuleCollider::radius_>("radius")
        .Field<&CapsuleCollider::height_>("height")
        .Field<&CapsuleCollider::direction_>("direction");
}

void MeshCollider::Bind(TypeBuilder<MeshCollider>& type) {
    type.Base<Collider>("Collider")
        .Field<&MeshCollider::vertices>("vertices")
        .Field<&MeshCollider::indices>("indices")
        .Field<&MeshCollider::convex_>("convex");
}

void CharacterController::Bind(TypeBuilder<CharacterController>& type) {
    // `grounded` is bound as a property, unlike the stored fields before it.
    type.Base<Collider>("Collider")
        .Field<&CharacterController::center_>("center")
        .Field<&CharacterController::radius_>("radius")
        .Field<&CharacterController::height_>("height")
        .Field<&CharacterController::slopeLimit>("slopeLimit")
        .Field<&CharacterController::stepOffset>("stepOffset")
        .Field<&CharacterController::skinWidth>("skinWidth")
        .Field<&CharacterController::minMoveDistance>("minMoveDistance")
        .Property<&CharacterController::grounded>("grounded");
}

FOAM_BIND(Collider)
FOAM_BIND(BoxCollider)
FOAM_BIND(SphereCollider)
FOAM_BIND(CapsuleCollider)
FOAM_BIND(MeshCollider)
FOAM_BIND(CharacterController)

}  // namespace engine
