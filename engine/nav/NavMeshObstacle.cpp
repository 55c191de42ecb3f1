/*
 * Enters the obstacle in the navmesh service while it is enabled; registered_ pairs each add with
 * one remove.
 */
#include "engine/nav/NavMeshObstacle.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMesh_local.h"

namespace engine {

void NavMeshObstacle::OnEnable() {
    if (registered_) return;
    NavMeshInternals::Of(NavMesh::Of(world()))->AddObstacle(*this);
    registered_ = true;
}

void NavMeshObstacle::OnDisable() {
    if (!registered_) return;
    // Looks the service up without creating it, since it may be gone already; the flag is cleared
    // either way.
    if (auto* nav = world().GetService<NavMesh>()) NavMeshInternals::Of(*nav)->RemoveObstacle(*this);
    registered_ = false;
}

}  // namespace engine

FOAM_REFLECT(engine::NavMeshObstacle, shape, center, size, radius, height, carving, carvingMoveThreshold)
