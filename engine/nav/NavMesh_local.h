// engine/nav/NavMesh_local.h — the state behind the NavMesh service (private to the nav module).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>

#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder_local.h"

namespace engine {

class NavMeshAgent;
class NavMeshObstacle;
class OffMeshLink;

struct NavMeshInternals {
    explicit NavMeshInternals(World& w) : world(w) {}
    ~NavMeshInternals();

    World& world;
    NavMeshBuildSettings settings;
    std::string cacheDir;
    bool cacheDirSet = false;
    std::string CacheDirectory() const;
    NavMesh::BakeStats stats;
    std::vector<NavMesh::GeometryProvider> providers;
    BakeResult params;  // scalars of the live mesh (its tiles are dropped once loaded)

    dtNavMesh* mesh = nullptr;
    dtTileCache* tileCache = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtTileCacheAlloc alloc;
    PassThroughCompressor comp;
    LinkMeshProcess proc;
    dtQueryFilter filter;
    int crowdCapacity = 0;
    float crowdMaxRadius = 1;
    bool sourcesDirty = false;

    std::vector<NavMeshAgent*> agents;
    std::vector<NavMeshObstacle*> obstacles;
    std::vector<NavMeshObstacle*> obstacleQueue;   // waiting to be carved (again)
    std::vector<uint32_t> refsToRemove;            // carvings of obstacles that went away or moved
    std::vector<dtCompressedTileRef> shadowUpdate;  // mirror of the tile cache's rebuild queue
    int pendingRequests = 0;                        // submitted since the last tile-cache update
    bool warnedObstacleFull = false;

    std::vector<OffMeshLink*> links;  // slot = link id - 1; null slots are free
    std::vector<LinkDef> linkDefs;
    std::vector<uint64_t> linkTilesDirty;  // (tx << 32 | tz) of tiles whose links changed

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
    void UpdateAgents(float dt);
    void AfterCrowd(NavMeshAgent& a, float dt);
    void StepLink(NavMeshAgent& a, float dt);
    void CompleteLink(NavMeshAgent& a);
    float Remaining(const NavMeshAgent& a) const;
    void WriteTransform(NavMeshAgent& a, const float* pos);

    // ---- obstacles and links ----
    void AddObstacle(NavMeshObstacle& o);
    void RemoveObstacle(NavMeshObstacle& o);
    void QueueObstacle(NavMeshObstacle& o);
    void WatchObstacles();
    bool SubmitObstacle(NavMeshObstacle& o);
    void ProcessCarving(int budget);
    bool CarvingIdle() const;
    uint32_t AddLink(OffMeshLink& l);
    void RemoveLink(OffMeshLink& l);
    void MarkLinkTile(Vector3 start);
    void RebuildLinkTiles();
};

}  // namespace engine
