/*
 * Does two separate jobs with the same radius, angle and obstacle mask. FindVisibleTargets runs
 * when called and refills the target list with characters inside the cone that no obstacle covers.
 * DrawFieldOfView runs every LateUpdate: it casts a fan of rays, refines the places where
 * neighbouring rays disagree, and rebuilds the view mesh from the points reached. Start has to
 * create that mesh before anything can be drawn.
 */
#include "game/minigames/FieldOfView.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"

using engine::Vector3;

namespace {

// Compares the squared length, so vectors shorter than about 0.00001 count as zero.
bool IsZero(Vector3 v) { return v.sqrMagnitude() < 1e-10f; }

}  // namespace

void FieldOfView::Start() {
    targets.clear();
    // Created once and refilled in place by each redraw.
    viewMesh = std::make_shared<engine::Mesh>("View Mesh");
    if (viewMeshFilter) viewMeshFilter->SetMesh(viewMesh);
}

void FieldOfView::LateUpdate() { DrawFieldOfView(); }

Vector3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
    float a = angleInDegrees * engine::Mathf::Deg2Rad;
    // Sine goes to x and cosine to z, so 0 degrees points along +z and 90 along +x. The direction
    // is level and has length 1.
    return {std::sin(a), 0, std::cos(a)};
}

// ---- targets ---------------------------------------------------------------------------------------

bool FieldOfView::Hidden(const engine::Collider& collider) const {
    Vector3 from = transform().position();
    Vector3 to = collider.bounds().center;
    Vector3 d = to - from;
    float distance = d.magnitude();
    // At almost no distance there is no direction to cast in and the division would fail, so the
    // collider counts as visible.
    if (distance <= 1e-5f) return false;
    // The ray ends at the centre of the collider's bounds, so an obstacle behind the target does
    // not hide it.
    return engine::Physics::Raycast(world(), from, d / distance, distance, obstacleMask.value,
                                    engine::QueryTriggerInteraction::Ignore);
}

void FieldOfView::FindVisibleTargets() {
    engine::Transform& self = transform();
    engine::Physics::OverlapSphere(world(), self.position(), viewRadius, hits_, targetMask.value);
    targets.clear();
    Vector3 forward = self.forward();
    for (engine::Collider* collider : hits_) {
        // A contestant is the character that owns the collider (a collider may sit on a child).
        Stats* stats = collider->GetComponentInParent<Stats>();
        if (!stats || stats->playing == 0) continue;
        // Direction and angle are measured to the character's root, while the radius and cover
        // tests use the collider that was found.
        engine::Transform& t = stats->transform();
        Vector3 d = t.position() - self.position();
        float length = d.magnitude();
        Vector3 dir = length > 1e-5f ? d / length : Vector3{};
        // A character at the very same spot has no direction and counts as straight ahead.
        // Otherwise the angle is taken in 3D, so a height difference widens it.
        float angle = IsZero(dir) || IsZero(forward) ? 0.0f : Vector3::Angle(forward, dir);
        // The cone that counts is the one drawn: half the opening either side of forward.
        if (angle >= viewAngle / 2) continue;
        // A character with several colliders is one contestant.
        if (std::any_of(targets.begin(), targets.end(), [&](const auto& r) { return r.get() == &t; })) continue;
        // Cover is tested for each collider, so a character hidden at one of them is still added
        // if another is in view.
        if (Hidden(*collider)) continue;  // cover works
        if (t.gameObject().tag() == "Player") {
            auto* control = t.gameObject().GetComponent<ControlPlayer>();
            // A player who stands still is not a target; a moving one goes to the front of the
            // list, ahead of the other contestants.
            if (control && control->speed > 0) targets.insert(targets.begin(), &t);
        } else {
            auto* agent = t.gameObject().GetComponent<engine::NavMeshAgent>();
            // A character without an agent counts as not stopped.
            bool stopped = agent && agent->isStopped;
            if (!stopped && !stats->dead) targets.emplace_back(&t);
        }
    }
}

// ---- the drawn cone --------------------------------------------------------------------------------

ViewCastInfo FieldOfView::ViewCast(float globalAngle) {
    ++lastRayCount_;
    Vector3 dir = DirFromAngle(globalAngle, true);
    Vector3 origin = transform().position();
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(world(), origin, dir, hit, viewRadius, obstacleMask.value,
                                 engine::QueryTriggerInteraction::Ignore))
        return {true, hit.point, hit.distance, globalAngle};
    // A miss still yields a point and a distance at the full radius, so hits and misses can be
    // compared and drawn alike.
    return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

// Halves the angle between two differing rays again and again to close in on an obstacle's edge. A
// midpoint that matches the first ray moves the lower bound, any other moves the upper one.
// Starting 4 degrees apart, six rounds leave a gap of 0.0625 degrees.
EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    // A side that no midpoint lands on keeps its initial point; DrawFieldOfView leaves out points
    // that are zero.
    Vector3 minPoint, maxPoint;
    for (int32_t i = 0; i < edgeResolveIterations; ++i) {
        float angle = (minAngle + maxAngle) / 2;
        ViewCastInfo c = ViewCast(angle);
        bool exceeded = std::fabs(minViewCast.dst - c.dst) > edgeDstThreshold;
        if (c.hit == minViewCast.hit && !exceeded) {
            minAngle = angle;
            minPoint = c.point;
        } else {
            maxAngle = angle;
            maxPoint = c.point;
        }
    }
    return {minPoint, maxPoint};
}

void FieldOfView::DrawFieldOfView() {
    lastRayCount_ = 0;
    // The resolution is in steps per degree: 90 degrees at 0.5 gives 45 steps of 2 degrees, and so
    // 46 rays, since both borders are cast.
    int stepCount = engine::Mathf::RoundToInt(viewAngle * meshResolution);
    // A cone too narrow for one step is a single ray rather than a division by zero.
    float stepAngle = noDraw || stepCount <= 0 ? 0.0f : viewAngle / static_cast<float>(stepCount);
    stepCount = std::max(stepCount, 0);
    float yaw = transform().eulerAngles().y;

    std::vector<Vector3> points;
    points.reserve(static_cast<size_t>(stepCount) + 1);
    ViewCastInfo previous;
    for (int i = 0; i <= stepCount; ++i) {
        float heading = yaw - viewAngle / 2 + stepAngle * static_cast<float>(i);
        // Collapsed, every ray shares one heading: the first cast stands for all of them.
        ViewCastInfo r = noDraw && i > 0 ? previous : ViewCast(heading);
        if (i > 0) {
            bool exceeded = std::fabs(previous.dst - r.dst) > edgeDstThreshold;
            // An edge lies between two rays when only one of them hits, or when both hit at
            // clearly different distances. The refined points go in before the current ray's
            // point, which keeps the outline in angular order.
            if (previous.hit != r.hit || (previous.hit && r.hit && exceeded)) {
                EdgeInfo e = FindEdge(previous, r);
                if (!IsZero(e.pointA)) points.push_back(e.pointA);
                if (!IsZero(e.pointB)) points.push_back(e.pointB);
            }
        }
        points.push_back(r.point);
        previous = r;
    }

    engine::Transform& self = transform();
    // Vertex 0 keeps its initial value as the tip of the fan, so outline point k is stored at k +
    // 1.
    std::vector<Vector3> vertices(points.size() + 1);
    std::vector<int32_t> triangles;
    if (points.size() >= 2) triangles.reserve((points.size() - 1) * 3);
    for (size_t k = 0; k < points.size(); ++k) {
        vertices[k + 1] = self.InverseTransformPoint(points[k]);
        if (k + 1 < points.size()) {
            int32_t v = static_cast<int32_t>(k);
            // Each pair of neighbouring points forms a triangle with the tip: three points give
            // (0, 1, 2) and (0, 2, 3), and a single point gives none.
            triangles.insert(triangles.end(), {0, v + 1, v + 2});
        }
    }
    if (!viewMesh) return;
    // The vertex count changes with the edges found, so the old triangles are removed before a
    // possibly shorter vertex list is set. Normals come last because they depend on both lists.
    viewMesh->Clear();
    viewMesh->SetVertices(std::move(vertices));
    viewMesh->SetTriangles(std::move(triangles));
    viewMesh->RecalculateNormals();
}

FOAM_REFLECT(FieldOfView, viewRadius, viewAngle, targetMask, obstacleMask, meshResolution, edgeResolveIterations,
             edgeDstThreshold, targets, viewMeshFilter, noDraw, theDoll)
FOAM_METHODS(FieldOfView, FindVisibleTargets, DrawFieldOfView)
