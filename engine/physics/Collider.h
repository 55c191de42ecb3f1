// engine/physics/Collider.h — the base of every collision shape attached to a GameObject.
//
// A collider takes part in physics while it is enabled and its object is active. Its placement
// follows the object's transform (position, rotation and lossy scale, parents included) before
// every physics step without the game doing anything. A collider belongs to the nearest Rigidbody
// on its object or an ancestor (`attachedRigidbody`); without one it is static.
//
// Shape fields are set through their setters, which list the object for the next physics step (as
// moving its transform or changing its layer does); only listed objects are looked at by the step.
// Changes (isTrigger, sizes, the object's layer) are picked up at the next physics step or
// PhysicsWorld::SyncTransforms(); a collider enabled since the last step is already seen by queries.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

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

    bool isTrigger() const { return isTrigger_; }  // reports overlaps, blocks nothing
    void SetIsTrigger(bool value);

    // Surface of a solid collider where it touches a dynamic body. Two surfaces in contact use the
    // average of their frictions and the larger of their bouncinesses, so one bouncy ball bounces on
    // any floor. Changes apply to contacts that start after them.
    float friction = 0.6f;    // 0 (ice) .. ; values above 10 count as 10
    float bounciness = 0.0f;  // 0 (no bounce) .. 1 (keeps its speed)

    static void Bind(TypeBuilder<Collider>& type);

protected:
    Collider() = default;
    void OnEnable() override;
    void OnDisable() override;
    // Lists the object for the next physics step after a shape field changed.
    void NoteShapeChange();
    // Sets a shape field, listing the object when the value changed.
    template <typename V>
    void SetShapeField(V& field, const V& value) {
        if (field == value) return;
        field = value;
        NoteShapeChange();
    }

private:
    friend class PhysicsWorld;
    friend class CharacterController;
    friend struct PhysicsBackend;
    ColliderProxy* proxy_ = nullptr;  // owned by the physics world while registered
    bool isTrigger_ = false;
};

class BoxCollider final : public Collider {
public:
    Shape shape() const override;
    Vector3 center() const { return center_; }  // local space
    Vector3 size() const { return size_; }      // local space, full size; negative values count as their magnitude
    void SetCenter(Vector3 value) { SetShapeField(center_, value); }
    void SetSize(Vector3 value) { SetShapeField(size_, value); }
    static void Bind(TypeBuilder<BoxCollider>& type);

private:
    Vector3 center_;
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    Shape shape() const override;
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }  // local units, scaled by the largest axis of the lossy scale
    void SetCenter(Vector3 value) { SetShapeField(center_, value); }
    void SetRadius(float value) { SetShapeField(radius_, value); }
    static void Bind(TypeBuilder<SphereCollider>& type);

private:
    Vector3 center_;
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    Shape shape() const override;
    Vector3 center() const { return center_; }
    float radius() const { return radius_; }     // scaled by the larger of the two cross axes
    float height() const { return height_; }     // total height, caps included; never less than 2 * radius
    int direction() const { return direction_; } // 0 = X, 1 = Y, 2 = Z
    void SetCenter(Vector3 value) { SetShapeField(center_, value); }
    void SetRadius(float value) { SetShapeField(radius_, value); }
    void SetHeight(float value) { SetShapeField(height_, value); }
    void SetDirection(int value) { SetShapeField(direction_, value); }
    static void Bind(TypeBuilder<CapsuleCollider>& type);

private:
    Vector3 center_;
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// Triangle mesh: `vertices` in local space, `indices` three per triangle. Static and kinematic use
// only, unless convex is set (the convex hull of the vertices, usable by dynamic bodies and as a
// trigger volume). After changing the arrays in place call MarkMeshChanged().
class MeshCollider final : public Collider {
public:
    Shape shape() const override;
    void SetMesh(std::vector<Vector3> newVertices, std::vector<int> newIndices);
    void MarkMeshChanged();
    bool convex() const { return convex_; }
    void SetConvex(bool value) { SetShapeField(convex_, value); }
    static void Bind(TypeBuilder<MeshCollider>& type);

    std::vector<Vector3> vertices;
    std::vector<int> indices;

private:
    bool convex_ = false;
    uint32_t meshRevision_ = 0;
};

}  // namespace engine
