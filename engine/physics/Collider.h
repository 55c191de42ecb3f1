// engine/physics/Collider.h — the base of every collision shape attached to a GameObject.
//
// A collider takes part in physics while it is enabled and its object is active. Its placement
// follows the object's transform (position, rotation and lossy scale, parents included) before
// every physics step without the game doing anything. A collider belongs to the nearest Rigidbody
// on its object or an ancestor (`attachedRigidbody`); without one it is static.
//
// Field changes (isTrigger, sizes, the object's layer) are picked up at the next physics step or
// PhysicsWorld::SyncTransforms(); a collider enabled since the last step is already seen by queries.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Rigidbody;
struct ColliderProxy;

class Collider : public Behaviour {
public:
    // Geometry description the physics backend builds its shape from (local to the object).
    struct Shape {
        enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh, ConvexMesh };
        Kind kind = Kind::Box;
        Vector3 center;          // offset in the object's local space
        Vector3 size{1, 1, 1};   // box: full size
        float radius = 0.5f;     // sphere, capsule
        float height = 2.0f;     // capsule: total height, caps included
        int direction = 1;       // capsule axis: 0 = X, 1 = Y, 2 = Z
        bool upright = false;    // capsule ignores the object's rotation (character mover)
        const std::vector<Vector3>* vertices = nullptr;  // meshes
        const std::vector<int>* indices = nullptr;
        uint32_t meshRevision = 0;
        bool operator==(const Shape&) const = default;
    };

    ~Collider() override;

    // The rigid body this collider moves with: the nearest Rigidbody on its object or an ancestor.
    Rigidbody* attachedRigidbody() const;
    // World-space axis-aligned bounds; empty (zero size at the origin) while disabled or inactive.
    Bounds bounds() const;
    // The point of the collider closest to `point` (world space); `point` itself when inside.
    Vector3 ClosestPoint(Vector3 point) const;
    // Same, for the collider placed at `position` / `rotation` instead of its transform.
    Vector3 ClosestPointAt(Vector3 point, Vector3 position, Quaternion rotation) const;

    virtual Shape shape() const = 0;

    bool isTrigger = false;  // reports overlaps, blocks nothing
    // Surface of a solid collider where it touches a dynamic body. Two surfaces in contact use the
    // average of their frictions and the larger of their bouncinesses, so one bouncy ball bounces on
    // any floor. Changes apply to contacts that start after them.
    float friction = 0.6f;    // 0 (ice) .. ; values above 10 count as 10
    float bounciness = 0.0f;  // 0 (no bounce) .. 1 (keeps its speed)

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    friend class CharacterController;
    friend struct PhysicsBackend;
    ColliderProxy* proxy_ = nullptr;  // owned by the physics world while registered
};

class BoxCollider final : public Collider {
public:
    Shape shape() const override;
    Vector3 center;          // local space
    Vector3 size{1, 1, 1};   // local space, full size; negative values count as their magnitude
};

class SphereCollider final : public Collider {
public:
    Shape shape() const override;
    Vector3 center;
    float radius = 0.5f;  // local units, scaled by the largest axis of the lossy scale
};

class CapsuleCollider final : public Collider {
public:
    Shape shape() const override;
    Vector3 center;
    float radius = 0.5f;  // scaled by the larger of the two cross axes
    float height = 2.0f;  // total height, caps included; never less than 2 * radius
    int direction = 1;    // 0 = X, 1 = Y, 2 = Z
};

// Triangle mesh: `vertices` in local space, `indices` three per triangle. Static and kinematic use
// only, unless `convex` is set (the convex hull of the vertices, usable by dynamic bodies and as a
// trigger volume). After changing the arrays in place call MarkMeshChanged().
class MeshCollider final : public Collider {
public:
    Shape shape() const override;
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newIndices);
    void MarkMeshChanged() { ++meshRevision_; }

    std::vector<Vector3> vertices;
    std::vector<int> indices;
    bool convex = false;

private:
    uint32_t meshRevision_ = 0;
};

}  // namespace engine
