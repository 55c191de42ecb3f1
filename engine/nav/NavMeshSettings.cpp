#include "engine/nav/NavMeshSettings.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"

namespace engine {

NavMeshBuildSettings NavMeshSettings::ToBuildSettings() const {
    NavMeshBuildSettings s;
    s.agentRadius = agentRadius;
    s.agentHeight = agentHeight;
    s.agentMaxClimb = agentMaxClimb;
    s.agentMaxSlope = agentMaxSlope;
    s.cellSize = cellSize;
    s.cellHeight = cellHeight;
    s.tileSize = tileSize;
    s.minRegionArea = minRegionArea;
    s.maxObstacles = maxObstacles;
    s.threads = threads;
    s.walkableLayers = walkableLayers;
    return s;
}

// Creating the service here lets it hear the scene-loaded notice of the scene this object is in.
void NavMeshSettings::Awake() { NavMesh::Of(world()); }

}  // namespace engine

FOAM_REFLECT(engine::NavMeshSettings, agentRadius, agentHeight, agentMaxClimb, agentMaxSlope, cellSize, cellHeight,
             tileSize, minRegionArea, maxObstacles, threads, walkableLayers)
