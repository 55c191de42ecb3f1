// game/minigames/FieldOfView.h — a horizontal view cone: who moves inside it, and its drawn fan.
//
// FindVisibleTargets() lists the contestants inside the cone that are moving: the player while its
// controller has speed (always first), then bots whose path agent runs and who are alive. Characters
// outside every mini-game (Stats.playing 0), objects without Stats and contestants hidden behind an
// obstacle (a ray to them meets `obstacleMask`) are never listed.
//
// After every frame's updates the cone is rebuilt as a flat fan in `viewMesh`: `viewAngle` ×
// `meshResolution` steps (rounded, ties to even), one ray per step boundary cut short by obstacles,
// and at each jump between neighbouring rays a bisection of `edgeResolveIterations` extra rays that
// finds the obstacle's silhouette. With `noDraw` every ray takes the same heading and the fan
// collapses to a line (and costs one ray). Otherwise the rebuild casts stepCount + 1 rays plus
// edgeResolveIterations per edge found.
//
// Headings are world yaw angles in degrees: heading a points along (sin a, 0, cos a).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class Collider;
class GameObject;
class Mesh;
class MeshFilter;
class Transform;
}  // namespace engine

// One ray of the cone.
struct ViewCastInfo {
    bool hit = false;         // met an obstacle
    engine::Vector3 point;    // where it ended, world
    float dst = 0;            // [Units: wu] its length
    float angle = 0;          // [Units: degrees] world heading
};

// The two ray ends either side of an obstacle's edge; the zero vector for a side never found.
struct EdgeInfo {
    engine::Vector3 pointA;   // near side (rays like the first one)
    engine::Vector3 pointB;   // far side
};

class FieldOfView final : public engine::Behaviour {
public:
    void FindVisibleTargets();
    void DrawFieldOfView();
    ViewCastInfo ViewCast(float globalAngle);
    // Bisects between two rays; each step is compared with `minViewCast` as passed in.
    EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast);
    // (sin a, 0, cos a) with a the angle, plus the object's yaw when the angle is local.
    engine::Vector3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    // Rays cast by the last DrawFieldOfView (for measurements).
    int lastRayCount() const { return lastRayCount_; }

    float viewRadius = 10;               // [Units: wu]
    float viewAngle = 90;                // [Units: degrees] [Limit: 0..360]
    engine::LayerMask targetMask;        // layers searched for contestants
    engine::LayerMask obstacleMask;      // layers that stop rays (trigger volumes never do)
    float meshResolution = 1;            // rays per degree of the drawn cone
    int32_t edgeResolveIterations = 4;   // halving steps of an edge search
    float edgeDstThreshold = 0.5f;       // [Units: wu] a larger jump in ray length is an edge
    std::vector<engine::Ref<engine::Transform>> targets;  // moving contestants, the player first
    engine::Ref<engine::MeshFilter> viewMeshFilter;       // receives the cone mesh
    bool noDraw = false;                 // true: the fan collapses to a line
    std::shared_ptr<engine::Mesh> viewMesh;               // "View Mesh"
    engine::Ref<engine::GameObject> theDoll;              // the head's model, for the scene's reference

protected:
    void Start() override;
    void LateUpdate() override;

private:
    bool Hidden(const engine::Collider& collider) const;

    std::vector<engine::Collider*> hits_;  // reused by every search
    int lastRayCount_ = 0;
};
