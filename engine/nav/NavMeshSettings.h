// engine/nav/NavMeshSettings.h — the navmesh bake settings a scene file carries.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshBuildInput.h"

namespace engine {

// The first active NavMeshSettings of the loaded scenes sets the bake; without one the defaults apply.
// Fields mean what the same names of NavMeshBuildSettings mean.
class NavMeshSettings final : public Behaviour {
public:
    NavMeshBuildSettings ToBuildSettings() const;

    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float cellSize = 0.0f;
    float cellHeight = 0.0f;
    int tileSize = 48;
    float minRegionArea = 4.0f;
    int maxObstacles = 4096;
    int threads = 0;
    LayerMask walkableLayers{-1};  // static geometry on other layers is left out of the bake

protected:
    void Awake() override;
};

}  // namespace engine
