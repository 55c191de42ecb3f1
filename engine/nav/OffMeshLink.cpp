/*
 * Resolves the two ends of a link to world space and keeps the link registered with the navmesh
 * service while enabled. Each end is resolved separately, so one may follow a transform while the
 * other is a local point.
 */
#include "engine/nav/OffMeshLink.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMesh_local.h"

namespace engine {

Vector3 OffMeshLink::startPosition() const {
    if (Transform* t = startTransform.get()) return t->position();
    return transform().TransformPoint(startPoint);
}

Vector3 OffMeshLink::endPosition() const {
    if (Transform* t = endTransform.get()) return t->position();
    return transform().TransformPoint(endPoint);
}

void OffMeshLink::OnEnable() {
    if (registered_) return;
    NavMeshInternals::Of(NavMesh::Of(world()))->AddLink(*this);
    registered_ = true;
}

void OffMeshLink::OnDisable() {
    if (!registered_) return;
    if (auto* nav = world().GetService<NavMesh>()) NavMeshInternals::Of(*nav)->RemoveLink(*this);
    registered_ = false;
    // Link ids are slot + 1, so 0 matches no slot.
    id_ = 0;
}

}  // namespace engine

FOAM_REFLECT(engine::OffMeshLink, startTransform, endTransform, startPoint, endPoint, biDirectional, activated, radius)
