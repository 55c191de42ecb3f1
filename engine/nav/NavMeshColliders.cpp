/*
 * Turns the solid, static colliders of a world into geometry for the bake. Each collider that
 * passes the filter gives its shape in local space, which goes to the bake input together with the
 * object's matrix. Boxes, spheres and capsules finish inside the switch, while both mesh kinds
 * leave it for the shared index check below.
 */
#include "engine/nav/NavMeshColliders_local.h"

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"

namespace engine {

void GatherStaticColliders(World& world, const NavMeshBuildSettings& settings, NavMeshBuildInput& input) {
    std::vector<Collider*> colliders;
    world.VisitObjects(false, [&](GameObject& g) {
        if (!settings.walkableLayers.Contains(g.layer())) return true;
        colliders.clear();
        g.GetComponents<Collider>(colliders);
        for (Collider* c : colliders) {
            // A CharacterController is itself a Collider, so the cast is what keeps movers out of
            // the static geometry.
            if (!c->enabled() || c->isTrigger() || dynamic_cast<CharacterController*>(c) || c->attachedRigidbody()) continue;
            Collider::Shape s = c->shape();
            const Matrix4x4& m = g.transform().localToWorldMatrix();
            Vector3 half;
            switch (s.kind) {
                case Collider::Shape::Kind::Box:
                    // A negative size, such as a mirrored -2, still gives a positive half extent
                    // of 1.
                    half = Vector3{std::fabs(s.size.x), std::fabs(s.size.y), std::fabs(s.size.z)} * 0.5f;
                    input.AddBox(m, s.center, half);
                    continue;
                case Collider::Shape::Kind::Sphere:
                    input.AddBox(m, s.center, {s.radius, s.radius, s.radius});
                    continue;
                case Collider::Shape::Kind::Capsule: {
                    // Height 2 with radius 0.5 gives 1 along the axis and 0.5 across; a height
                    // below the diameter falls back to the radius.
                    float h = std::max(s.height * 0.5f, s.radius);
                    half = {s.radius, s.radius, s.radius};
                    if (s.direction >= 0 && s.direction <= 2) half[s.direction] = h;
                    input.AddBox(m, s.center, half);
                    continue;
                }
                case Collider::Shape::Kind::Mesh:
                case Collider::Shape::Kind::ConvexMesh: break;
            }
            // Past this point there is at least one vertex, which front() below relies on.
            if (!s.vertices || s.vertices->empty()) continue;
            // Indices must form whole triangles and lie within the vertices before AddMesh gets
            // them.
            bool good = s.indices && !s.indices->empty() && s.indices->size() % 3 == 0;
            if (good)
                for (int i : *s.indices)
                    if (i < 0 || static_cast<size_t>(i) >= s.vertices->size()) good = false;
            if (good) {
                input.AddMesh(m, *s.vertices, *s.indices);
            } else if (s.kind == Collider::Shape::Kind::ConvexMesh) {
                // A hull given by points only: its local bounds.
                Vector3 lo = s.vertices->front(), hi = lo;
                for (Vector3 v : *s.vertices) {
                    lo = Vector3::Min(lo, v);
                    hi = Vector3::Max(hi, v);
                }
                // Points from x = -1 to 3 give centre 1 and half extent 2.
                input.AddBox(m, (lo + hi) * 0.5f, (hi - lo) * 0.5f);
            } else {
                LogWarning("navmesh bake: the mesh collider of '{}' has bad triangles; it is left out",
                           World::PathOf(g));
            }
        }
        return true;
    });
}

}  // namespace engine
