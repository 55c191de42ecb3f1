// game/foam/FoamSurfaceObject.h — marks a bubble or a key as an interactive foam surface explicitly
// (instead of by its name): its kind, the transform that is animated, its trigger volume and whether
// the player is touching it right now.
//
// The contact flag is refreshed by the physics contacts the surface receives and by the player's own
// searches (MarkPlayerContact); it expires by itself PlayerContactGraceTime after the last refresh, so
// a surface counts as touched only while contacts keep coming.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"

class FoamSurfaceObject final : public engine::Behaviour {
public:
    enum class SurfaceKind : int32_t { BubbleWrap = 0, Keyboard = 1 };
    static constexpr float PlayerContactGraceTime = 0.25f;  // seconds
    static constexpr float NoContactTime = -1000;

    SurfaceKind Kind() const { return kind; }
    // The animated part whose renderers represent the surface: visualRoot, or this object's transform.
    engine::Transform* VisualRoot() const;
    engine::Transform* FlattenedVisualRoot() const { return flattenedVisualRoot.get(); }
    engine::Collider* TriggerCollider() const { return triggerCollider.get(); }
    // Touched now: flagged, and refreshed no longer than PlayerContactGraceTime ago.
    bool PlayerInside() const;

    void MarkPlayerContact();
    void ForcePlayerInside(bool value);
    void SetKind(SurfaceKind value) { kind = value; }
    void SetFlattenedVisualRoot(engine::Transform* value) { flattenedVisualRoot = value; }
    // Back to the defaults a designer starts from: the own transform as visual root, the own collider
    // as trigger.
    void Reset();
    // Sizes `boxCollider` to the mesh of this object's MeshFilter (local space), each side grown by
    // colliderPadding (negative counts as 0) and never below 0.05.
    void FitBoxColliderToMesh(engine::BoxCollider& boxCollider);

    // A collider of the player: it has a ControlPlayer or a character mover on itself or an ancestor.
    static bool IsPlayerCollider(const engine::Collider* other);
    static bool IsPlayerCollision(const engine::Collision* collision);

    SurfaceKind kind = SurfaceKind::BubbleWrap;
    engine::Ref<engine::Transform> visualRoot;           // empty: this object's own transform
    engine::Ref<engine::Collider> triggerCollider;       // empty: the collider on this object
    engine::Ref<engine::Transform> flattenedVisualRoot;  // for tools; popping pairs flat models by name
    bool fitBoxColliderToMesh = false;
    float colliderPadding = 0.03f;  // world units added to each side when fitting
    bool playerInside = false;
    float lastPlayerContactTime = NoContactTime;  // game time of the last contact

protected:
    void Awake() override;

public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnCollisionEnter(engine::Collision& collision) override;
    void OnCollisionStay(engine::Collision& collision) override;
};
namespace engine {
FOAM_ENUM_VALUES(::FoamSurfaceObject::SurfaceKind, BubbleWrap, Keyboard)
}  // namespace engine
