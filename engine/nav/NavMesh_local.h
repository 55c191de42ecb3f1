// engine/nav/NavMesh_local.h — the state behind the NavMesh service (private to the nav module).
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder_local.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class NavMeshSource;
class OffMeshLink;

// A batch of tile rebuilds on its way through a worker thread.
struct TileRebuildBatch {
    uint64_t generation = 0;  // of the mesh it was made for; dropped when that mesh is gone
    NavMeshBuildSettings settings;
    BakeResult params;
    std::vector<LinkDef> links;
    std::shared_ptr<const NavMeshBuildInput> rest;  // scene geometry besides the sources
    NavMeshBuildInput sources;                      // the sources as they stood at the batch
    NavMeshBuildInput input;                        // rest + sources, put together on the worker
    std::vector<TileRebuild> jobs;
};

struct NavMeshInternals {
    explicit NavMeshInternals(World& w) : world(w) {}
    ~NavMeshInternals();

    // The state behind a service, for the nav module's own components.
    static NavMeshInternals* Of(const NavMesh& nav) { return nav.impl_.get(); }

    World& world;
    NavMeshBuildSettings settings;
    std::string cacheDir;
    bool cacheDirSet = false;
    bool warnedCache = false;  // a bad cache file is reported once per service
    std::string CacheDirectory() const;
    NavMesh::BakeStats stats;
    std::vector<NavMesh::GeometryProvider> providers;
    BakeResult params;  // scalars of the live mesh (its tiles are dropped once loaded)

    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    int crowdCapacity = 0;
    float crowdMaxRadius = 1;
    bool bakeWanted = false;  // a change the tiles cannot take: bake the scene again at the next frame

    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshObstacle*> obstacles;
    std::vector<NavMeshSource*> sources;
    int carvedCount = 0;
    bool warnedObstacleFull = false;

    // Layers of every tile of the grid (index tz * tilesX + tx): what every rebuild starts from.
    std::vector<std::vector<std::vector<uint8_t>>> tileLayers;
    enum : uint8_t { kClean = 0, kPolygons = 1, kLayers = 2 };
    std::vector<uint8_t> tileDirty;  // per tile: what has to be built again
    std::vector<int> dirtyTiles;     // tiles with tileDirty set, in the order marked
    std::shared_ptr<const NavMeshBuildInput> sceneRest;  // colliders and providers of the last scene bake
    uint64_t generation = 0;                             // counts meshes built
    std::future<std::unique_ptr<TileRebuildBatch>> inFlight;
    bool warnedRebuild = false;
    size_t tilesRebuilt = 0;

    std::vector<OffMeshLink*> links;  // slot = link id - 1; null slots are free
    std::vector<LinkDef> linkDefs;

    // Long paths of agents, searched here in slices of a per-frame budget instead of the crowd's small
    // queue (which takes a hundred search steps a frame for all agents together).
    struct PathPlan {
        NavMeshAgent* agent = nullptr;
        dtPolyRef from = 0, to = 0;
        float fromPos[3] = {0, 0, 0}, toPos[3] = {0, 0, 0};
        int frames = 0;  // frames it has waited: after the first, its share of the budget doubles
    };
    dtNavMeshQuery* planQuery = nullptr;
    std::vector<PathPlan> plans;  // first in, first searched; the first one is in planQuery
    bool planStarted = false;
    std::vector<dtPolyRef> planPath;

    // Scratch of the queries (reused; queries allocate nothing once warmed up).
    mutable std::vector<dtPolyRef> pathPolys;
    mutable std::vector<float> straight;

    // ---- bake and runtime ----
    bool Bake(const NavMeshBuildSettings& s, const NavMeshBuildInput& input, std::string& error);
    bool BuildRuntime(const BakeResult& r, std::string& error);
    void DestroyRuntime();
    void Clear();
    void CollectLinks();
    bool CreateCrowd(int capacity);
    void PlaceAllAgents();

    // ---- queries ----
    bool Nearest(Vector3 p, dtPolyRef& ref, Vector3& nearest) const;
    bool Nearest(Vector3 p, const Vector3& extents, dtPolyRef& ref, Vector3& nearest) const;
    bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const;

    // Polygons lie up to one cell height above the surfaces they were voxelized from (a flat floor: exactly
    // one). Agent transforms and the positions agents report are brought back down onto the surface.
    float SurfaceBias() const { return mesh ? params.ch : 0.0f; }
    Vector3 ToWorld(Vector3 p) const { return {p.x, p.y - SurfaceBias(), p.z}; }
    Vector3 ToNav(Vector3 p) const { return {p.x, p.y + SurfaceBias(), p.z}; }
    Vector3 AgentPosition(const NavMeshAgent& a) const;  // on the mesh, from the transform

    // ---- agents ----
    void AddAgent(NavMeshAgent& a);
    void RemoveAgent(NavMeshAgent& a);
    bool PlaceAgent(NavMeshAgent& a, Vector3 position);
    void UnplaceAgent(NavMeshAgent& a);
    bool RequestTarget(NavMeshAgent& a, Vector3 target);
    void ApplyParams(NavMeshAgent& a, bool force);
    void UpdateAgents(float dt, int pathBudget, int pathShare);
    void AfterCrowd(NavMeshAgent& a, float dt);
    void StepLink(NavMeshAgent& a, float dt);
    void CompleteLink(NavMeshAgent& a);
    float Remaining(const NavMeshAgent& a) const;
    void WriteTransform(NavMeshAgent& a, const float* pos);
    void StartRequest(NavMeshAgent& a);
    bool AwaitsPlan(const NavMeshAgent& a, const dtCrowdAgent* ag) const;
    void HandToCrowd(NavMeshAgent& a);
    void PlanPaths(int budget, int share);
    bool FinishPlan(const PathPlan& plan);
    void DropPlans(const NavMeshAgent* a);  // null: all

    // ---- obstacles, sources and tile rebuilds ----
    void AddObstacle(NavMeshObstacle& o);
    void RemoveObstacle(NavMeshObstacle& o);
    void Carve(NavMeshObstacle& o);
    void Uncarve(NavMeshObstacle& o);
    void WatchObstacles();
    void AddSource(NavMeshSource& s);
    void RemoveSource(NavMeshSource& s);
    void TrackSource(NavMeshSource& s);
    void WatchSources();
    void MarkTiles(Vector3 lo, Vector3 hi, float pad, uint8_t what);
    std::unique_ptr<TileRebuildBatch> MakeBatch(size_t maxTiles);
    void ApplyBatch(TileRebuildBatch& batch);
    void PumpRebuilds(size_t maxTiles);  // takes a finished batch in, starts the next
    void FlushRebuilds();                // everything pending, now, on this thread
    void DropRebuilds();                 // waits for the worker and forgets its batch
    void ReplanAgents();
    bool RebuildsIdle() const;
    uint32_t AddLink(OffMeshLink& l);
    void RemoveLink(OffMeshLink& l);
    void MarkLinkTile(Vector3 start);
    void WatchLinks();
};

}  // namespace engine
