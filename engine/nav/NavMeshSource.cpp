/*
 * Registers the source with the navmesh service while enabled and, on request, appends its
 * geometry to a bake input. Gather only reads the component, so the same source can be gathered
 * again for later rebuilds.
 */
#include "engine/nav/NavMeshSource.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/nav/NavMesh_local.h"

namespace engine {

void NavMeshSource::Gather(NavMeshBuildInput& input) const {
    const Matrix4x4& m = transform().localToWorldMatrix();
    if (shape == Shape::Box) {
        // Half extents are passed, so size 1 reaches 0.5 to each side of the centre.
        input.AddBox(m, center, size * 0.5f, walkable);
        return;
    }
    int32_t n = static_cast<int32_t>(vertices.size());
    if (triangles.size() % 3 != 0) {
        LogWarning("NavMeshSource on '{}': triangles is not a multiple of 3; the mesh is left out",
                   World::PathOf(gameObject()));
        return;
    }
    // Every index is checked before anything is added, so a bad mesh leaves the input untouched.
    for (int32_t i : triangles)
        if (i < 0 || i >= n) {
            LogWarning("NavMeshSource on '{}': triangle index {} outside the {} vertices; the mesh is left out",
                       World::PathOf(gameObject()), i, n);
            return;
        }
    input.AddMesh(m, vertices, triangles, walkable);
}

void NavMeshSource::OnEnable() {
    if (registered_) return;
    NavMeshInternals::Of(NavMesh::Of(world()))->AddSource(*this);
    registered_ = true;
}

void NavMeshSource::OnDisable() {
    if (!registered_) return;
    // A service that no longer exists has nothing to remove the source from.
    if (auto* nav = world().GetService<NavMesh>()) NavMeshInternals::Of(*nav)->RemoveSource(*this);
    registered_ = false;
}

}  // namespace engine

FOAM_REFLECT(engine::NavMeshSource, shape, center, size, vertices, triangles, walkable)
