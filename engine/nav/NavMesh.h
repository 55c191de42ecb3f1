// engine/nav/NavMesh.h — navigation: navmesh bake, path queries, path agents, carving obstacles, links.
//
// The nav module owns one NavMesh service per world (Recast/Detour inside, never in headers). It promises:
//   - a tiled navmesh baked from world-space triangles: static colliders (no rigid body, not triggers)
//     and NavMeshSource components on the walkable layers of NavMeshSettings, and any registered
//     geometry providers, when a scene has loaded or when asked; tiles are baked on worker threads and the result does not depend on how many;
//   - a disk cache of each bake keyed by a hash of its content (settings and triangles), so the next
//     load of the same scene skips the bake; a bad or stale cache file is ignored and rewritten;
//   - NavMeshAgent components steered by DetourCrowd, driving their transforms after the frame's Updates;
//   - NavMeshObstacle components that carve the mesh (tile cache) while enabled, OffMeshLink components
//     that join pieces (agents traverse them on their own or wait for CompleteOffMeshLink);
//   - CalculatePath / SamplePosition / Raycast queries that write into caller-owned results.
// Per-frame work (agents, obstacle carving) allocates nothing once warmed up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/nav/NavMeshBuildInput.h"
#include "engine/nav/NavMeshPath.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;
struct NavMeshInternals;

class NavMesh final : public WorldService {
public:
    explicit NavMesh(World& world);
    ~NavMesh() override;

    // The world's navigation service, created on first use.
    static NavMesh& Of(World& world);

    // Adds scene triangles to this world's bakes (geometry no collider or NavMeshSource describes).
    // Providers belong to one world's service; other worlds never see them.
    using GeometryProvider = std::function<void(World&, const NavMeshBuildSettings&, NavMeshBuildInput&)>;
    void AddGeometryProvider(GeometryProvider provider);

    // ---- bake ----
    // Bakes from explicit triangles (links of enabled OffMeshLink components are included). Replaces the
    // current navmesh; agents are placed again on the new one. False (message in `error`, or logged) when
    // the settings or the input are bad; the previous navmesh is kept then.
    bool Bake(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input, std::string* error = nullptr);
    // Gathers the scene (NavMeshSettings, static colliders, NavMeshSource, providers) and bakes. Runs by
    // itself when a scene has loaded and at the next frame after RequestBake().
    bool BakeFromScene(std::string* error = nullptr);
    void RequestBake() { bakeRequested_ = true; }
    void Clear();
    bool isBuilt() const;
    const NavMeshBuildSettings& settings() const;

    // "" turns the disk cache off. Default: "navcache" under the Application's persistent data path (the
    // save directory), else under $XDG_DATA_HOME/foamrun (~/.local/share/foamrun). Never under assets/.
    // Created when first written.
    void SetCacheDirectory(std::string directory);
    std::string cacheDirectory() const;

    struct BakeStats {
        double milliseconds = 0;
        bool fromCache = false;
        int tiles = 0;          // tile layers in the mesh
        int polygons = 0;
        int triangles = 0;      // input triangles
        int threads = 1;
        uint64_t contentHash = 0;
    };
    const BakeStats& lastBake() const;

    // ---- queries (false when there is no navmesh or no mesh near the points) ----
    // Path between two points; the status says whether it reaches `to` (complete), stops at the
    // closest reachable point (partial) or could not start or end on the mesh (invalid, returns false).
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;
    // Nearest navmesh point within `maxDistance` of `position`.
    bool SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance) const;
    // Walks the mesh surface from `from` towards `to`; true when an edge stops it (hit.position is there).
    bool Raycast(Vector3 from, Vector3 to, NavMeshHit& hit) const;

    // ---- changes while playing ----
    // Carving obstacles, links and NavMeshSource geometry that change after a bake rebuild only the tiles
    // under their bounds, on a worker thread; the main thread swaps the finished tiles in (all layers of a
    // tile at once) at a later frame and has agents whose paths ran through them plan again.
    int maxTileRebuildsPerFrame = 16;  // [Limit: >= 1] tiles handed to the worker at once (and swapped in per frame)
    void FlushObstacles();             // rebuilds every pending change now, on the calling thread
    bool obstaclesUpToDate() const;    // no change waits or is on the worker
    size_t tilesRebuilt() const;       // tiles swapped in since the last bake
    // [Limit: >= 1] path search steps (polygons visited) spent per frame on agents' long paths; a path
    // across a large scene takes one to a few thousand. Agents walk the first part meanwhile.
    int pathIterationsPerFrame = 2048;
    // [Limit: >= 1] steps per frame for each long path waiting (twice as many after its first frame),
    // all within pathIterationsPerFrame: one agent drawing a new target spreads its search over a few
    // frames instead of lengthening one frame by the whole search, while a crowd asking at once (a
    // level start) gets the full budget.
    int pathIterationsPerPath = 128;
    size_t agentCount() const;
    size_t obstacleCount() const;

    // ---- WorldService ----
    void PostUpdate(World& world, float dt) override;
    void OnSceneUnloaded(World& world, Scene& scene) override;
    int order() const override { return 10; }  // after tweens, before animators

private:
    friend struct NavMeshInternals;
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    friend class OffMeshLink;
    std::unique_ptr<NavMeshInternals> impl_;
    bool bakeRequested_ = false;
};

}  // namespace engine
