#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourAssert.h>
#include <recastnavigation/RecastAssert.h>
#include <recastnavigation/DetourCommon.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshColliders_local.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMesh_local.h"
#include "engine/nav/OffMeshLink.h"

// Debian builds Recast and Detour with their checks on, but their headers declare the hooks only
// when the including code is built without NDEBUG; the functions are in the libraries either way.
using FoamNavAssertFn = void(const char* expression, const char* file, int line);
void dtAssertFailSetCustom(FoamNavAssertFn* fn);
void rcAssertFailSetCustom(FoamNavAssertFn* fn);

namespace engine {

namespace {
std::vector<NavMesh::GeometryProvider>& GlobalProviders() {
    static std::vector<NavMesh::GeometryProvider> providers;
    return providers;
}

std::string DefaultCacheDirectory() {  // under the default save directory, as the app picks it
    return DefaultPersistentDataPath() + "/navcache";
}

inline const float* F(const Vector3& v) { return &v.x; }
inline float* F(Vector3& v) { return &v.x; }
inline Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

// Recast and Detour report broken invariants through these hooks: a bug, like a failed FOAM_ASSERT
// (fatal in debug builds; logged in release builds, where the library's own check would abort).
void LibraryAssertFailed(const char* expression, const char* file, int line) {
#ifndef NDEBUG
    detail::AssertFailed(expression, file, line);
#else
    LogError("navigation library check failed: {} ({}:{})", expression, file, line);
#endif
}

int EffectiveThreads(int requested) {
    if (requested > 0) return requested;
    unsigned hw = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(hw == 0 ? 1u : hw, 1u, 8u));
}
}  // namespace

// ---- service -----------------------------------------------------------------------------------------

NavMesh::NavMesh(World& world) : impl_(std::make_unique<NavMeshInternals>(world)) {
    static const bool hooked = [] {
        dtAssertFailSetCustom(&LibraryAssertFailed);
        rcAssertFailSetCustom(&LibraryAssertFailed);
        return true;
    }();
    (void)hooked;
    // A loaded scene brings its own static geometry: bake at once, before its first Start and Update.
    world.sceneLoaded.AddListener(
        [this](Scene&, LoadSceneMode) {
            bakeRequested_ = false;
            std::string error;
            if (!BakeFromScene(&error) && !error.empty()) LogError("{}", error);
        },
        this);
}

NavMesh::~NavMesh() { impl_->world.sceneLoaded.RemoveListenersOf(this); }

NavMesh& NavMesh::Of(World& world) {
    if (auto* s = world.GetService<NavMesh>()) return *s;
    return world.AddService(std::make_unique<NavMesh>(world));
}

void NavMesh::RegisterSceneGeometryProvider(GeometryProvider provider) { GlobalProviders().push_back(std::move(provider)); }
void NavMesh::AddGeometryProvider(GeometryProvider provider) { impl_->providers.push_back(std::move(provider)); }

bool NavMesh::Bake(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input, std::string* error) {
    std::string e;
    bool ok = impl_->Bake(settings, input, e);
    if (!ok) {
        if (error) *error = e;
        else LogError("{}", e);
    }
    return ok;
}

bool NavMesh::BakeFromScene(std::string* error) {
    NavMeshBuildSettings s;
    World& w = impl_->world;
    if (auto* comp = w.FindObjectOfType<NavMeshSettings>()) s = comp->ToBuildSettings();
    NavMeshBuildInput input;
    std::vector<NavMeshSource*> sources;
    w.VisitObjects(false, [&](GameObject& g) {
        if (!s.walkableLayers.Contains(g.layer())) return true;
        sources.clear();
        g.GetComponents<NavMeshSource>(sources);
        for (NavMeshSource* src : sources)
            if (src->enabled()) src->Gather(input);
        return true;
    });
    GatherStaticColliders(w, s, input);
    for (auto& p : GlobalProviders()) p(w, s, input);
    for (auto& p : impl_->providers) p(w, s, input);
    impl_->sourcesDirty = false;
    if (input.triangleCount() == 0) {
        // A scene without walkable geometry (a menu, the loading screen) simply has no navmesh.
        Clear();
        if (error) error->clear();
        return false;
    }
    return Bake(s, input, error);
}

void NavMesh::Clear() { impl_->Clear(); }

bool NavMesh::isBuilt() const { return impl_->mesh != nullptr; }
const NavMeshBuildSettings& NavMesh::settings() const { return impl_->settings; }
void NavMesh::SetCacheDirectory(std::string directory) {
    impl_->cacheDir = std::move(directory);
    impl_->cacheDirSet = true;
}

std::string NavMesh::cacheDirectory() const { return impl_->CacheDirectory(); }

std::string NavMeshInternals::CacheDirectory() const {
    if (cacheDirSet) return cacheDir;
    if (auto* app = world.GetService<Application>(); app && !app->persistentDataPath().empty())
        return app->persistentDataPath() + "/navcache";
    return DefaultCacheDirectory();
}
const NavMesh::BakeStats& NavMesh::lastBake() const { return impl_->stats; }

bool NavMesh::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    return impl_->CalculatePath(from, to, path);
}

bool NavMesh::SamplePosition(Vector3 position, NavMeshHit& hit, float maxDistance) const {
    hit = {};
    if (!impl_->query || !(maxDistance > 0)) return false;
    Vector3 ext{maxDistance, maxDistance, maxDistance};
    dtPolyRef ref;
    Vector3 nearest;
    if (!impl_->Nearest(position, ext, ref, nearest)) return false;
    float d = Vector3::Distance(position, nearest);
    if (d > maxDistance) return false;
    hit.position = nearest;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavMesh::Raycast(Vector3 from, Vector3 to, NavMeshHit& hit) const {
    hit = {};
    if (!impl_->query) return false;
    dtPolyRef start;
    Vector3 s;
    if (!impl_->Nearest(from, start, s)) return false;
    float t = 0;
    float normal[3];
    dtPolyRef polys[64];
    int n = 0;
    if (dtStatusFailed(impl_->query->raycast(start, F(s), F(to), &impl_->filter, &t, normal, polys, &n, 64))) return false;
    if (t > 1) {  // reached the end without crossing an edge
        hit.position = to;
        hit.distance = Vector3::Distance(s, to);
        return false;
    }
    hit.position = s + (to - s) * t;
    hit.distance = Vector3::Distance(s, hit.position);
    hit.hit = true;
    return true;
}

void NavMesh::FlushObstacles() {
    impl_->RebuildLinkTiles();
    impl_->ProcessCarving(INT_MAX);
}
bool NavMesh::obstaclesUpToDate() const { return impl_->CarvingIdle(); }
size_t NavMesh::agentCount() const { return impl_->agents.size(); }
size_t NavMesh::obstacleCount() const { return impl_->obstacles.size(); }

void NavMesh::PostUpdate(World&, float dt) {
    if (bakeRequested_ || impl_->sourcesDirty) {
        bakeRequested_ = false;
        std::string error;
        if (!BakeFromScene(&error) && !error.empty()) LogError("{}", error);
    }
    if (!impl_->mesh) return;
    impl_->WatchObstacles();
    impl_->RebuildLinkTiles();
    impl_->ProcessCarving(std::max(1, maxTileRebuildsPerFrame));
    if (dt > 0) impl_->UpdateAgents(dt);
}

void NavMesh::OnSceneUnloaded(World&, Scene&) { bakeRequested_ = true; }

// ---- internals: bake and runtime -------------------------------------------------------------------

NavMeshInternals::~NavMeshInternals() { DestroyRuntime(); }

void NavMeshInternals::Clear() {
    for (NavMeshAgent* a : agents) UnplaceAgent(*a);
    for (NavMeshObstacle* o : obstacles) {
        o->ref_ = 0;
        o->queued_ = false;
    }
    obstacleQueue.clear();
    refsToRemove.clear();
    DestroyRuntime();
}

void NavMeshInternals::DestroyRuntime() {
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (tileCache) dtFreeTileCache(tileCache);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    tileCache = nullptr;
    mesh = nullptr;
    crowdCapacity = 0;
    shadowUpdate.clear();
    pendingRequests = 0;
}

// Links are not part of the baked tiles: Detour keeps a link in the tile that holds its start and joins
// it only to polygons of that tile, so each end is first snapped onto the mesh (a little inside its
// polygon), then the tiles of the starts are rebuilt with the links. Tiles of the old and the new
// starts are marked for that rebuild.
void NavMeshInternals::CollectLinks() {
    if (mesh)
        for (const LinkDef& d : linkDefs) MarkLinkTile(d.start);
    linkDefs.clear();
    for (size_t i = 0; i < links.size(); ++i) {
        OffMeshLink* l = links[i];
        if (!l) continue;
        l->activatedApplied_ = l->activated;
        if (!l->activated) continue;
        LinkDef d;
        d.start = l->startPosition();
        d.end = l->endPosition();
        d.radius = std::max(0.05f, l->radius);
        d.bidirectional = l->biDirectional;
        d.id = static_cast<uint32_t>(i + 1);
        if (query) {
            Vector3 ext{d.radius, std::max(1.0f, settings.agentMaxClimb * 2), d.radius};
            auto snap = [&](Vector3& p) {
                dtPolyRef ref;
                Vector3 n;
                if (!Nearest(p, ext, ref, n)) return false;
                const dtMeshTile* tile = nullptr;
                const dtPoly* poly = nullptr;
                mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
                Vector3 c;
                for (int k = 0; k < poly->vertCount; ++k) c += V(&tile->verts[poly->verts[k] * 3]);
                c /= static_cast<float>(poly->vertCount);
                Vector3 in = c - n;
                in.y = 0;
                float len = in.magnitude();
                p = len > 1e-4f ? n + in * (std::min(0.05f, len * 0.5f) / len) : n;
                return true;
            };
            if (!snap(d.start) || !snap(d.end)) {
                LogWarning("OffMeshLink on '{}': an end lies farther than its radius {} from the navmesh; the link is left out",
                           World::PathOf(l->gameObject()), d.radius);
                continue;
            }
        }
        linkDefs.push_back(d);
    }
    if (mesh)
        for (const LinkDef& d : linkDefs) MarkLinkTile(d.start);
}

bool NavMeshInternals::Bake(const NavMeshBuildSettings& s, const NavMeshBuildInput& input, std::string& error) {
    if (!s.Validate(error) || !input.Validate(error)) return false;
    auto t0 = std::chrono::steady_clock::now();
    uint64_t hash = HashBake(s, input);
    BakeResult r;
    bool fromCache = false;
    std::string file;
    const std::string dir = CacheDirectory();
    if (!dir.empty()) {
        char name[32];
        std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(hash));
        file = dir + "/" + name;
        std::string why;
        if (LoadBake(file, hash, r, why)) fromCache = true;
        else if (why != "absent") LogWarning("navmesh cache '{}' ignored: {}", file, why);
    }
    int threads = EffectiveThreads(s.threads);
    if (fromCache) {
        std::string why;
        if (!BuildRuntime(r, why)) {
            LogWarning("navmesh cache '{}' ignored: {}", file, why);
            fromCache = false;
        }
    }
    if (!fromCache) {
        r = BakeResult{};
        r.maxObstacles = s.maxObstacles;
        if (!BakeTiles(s, input, threads, r, error)) return false;
        if (!BuildRuntime(r, error)) return false;
        if (!file.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(dir, ec);
            std::string why;
            if (ec) LogWarning("navmesh cache: cannot create '{}': {}", dir, ec.message());
            else if (!SaveBake(file, hash, r, why)) LogWarning("navmesh cache: {}", why);
        }
    }
    settings = s;
    stats.fromCache = fromCache;
    stats.tiles = static_cast<int>(r.tiles.size());
    stats.polygons = r.polygons;
    stats.triangles = static_cast<int>(input.triangleCount());
    stats.threads = fromCache ? 1 : std::min(threads, std::max(1, r.tilesX * r.tilesZ));
    stats.contentHash = hash;
    r.tiles.clear();
    params = std::move(r);

    // Everything that lived on the old mesh goes onto the new one.
    for (NavMeshObstacle* o : obstacles) {
        o->ref_ = 0;
        o->queued_ = false;
    }
    obstacleQueue.clear();
    refsToRemove.clear();
    for (NavMeshObstacle* o : obstacles)
        if (o->carving) QueueObstacle(*o);
    linkTilesDirty.clear();
    settings = s;
    CollectLinks();
    RebuildLinkTiles();
    crowdMaxRadius = std::max(1.0f, s.agentRadius * 2.0f);
    for (NavMeshAgent* a : agents) crowdMaxRadius = std::max(crowdMaxRadius, a->radius);
    for (NavMeshAgent* a : agents) {
        a->crowdIndex_ = -1;
        a->linkPhase_ = NavMeshAgent::LinkPhase::None;
    }
    if (!CreateCrowd(std::max<int>(s.maxAgents, static_cast<int>(agents.size())))) {
        error = "navmesh: the crowd could not be created";
        DestroyRuntime();
        return false;
    }
    PlaceAllAgents();
    ProcessCarving(INT_MAX);
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

bool NavMeshInternals::BuildRuntime(const BakeResult& r, std::string& error) {
    dtTileCacheParams tcp;
    std::memset(&tcp, 0, sizeof(tcp));
    dtVcopy(tcp.orig, r.orig);
    tcp.cs = r.cs;
    tcp.ch = r.ch;
    tcp.width = r.tileSize;
    tcp.height = r.tileSize;
    tcp.walkableHeight = r.walkableHeight;
    tcp.walkableRadius = r.walkableRadius;
    tcp.walkableClimb = r.walkableClimb;
    tcp.maxSimplificationError = r.maxError;
    int layers = std::max(1, static_cast<int>(r.tiles.size()));
    tcp.maxTiles = static_cast<int>(dtNextPow2(static_cast<unsigned>(layers)));
    tcp.maxObstacles = std::clamp(r.maxObstacles, 1, 65535);

    dtTileCache* tc = dtAllocTileCache();
    dtNavMesh* nm = dtAllocNavMesh();
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    auto fail = [&](const std::string& what) {
        error = "navmesh: " + what;
        if (tc) dtFreeTileCache(tc);
        if (nm) dtFreeNavMesh(nm);
        if (q) dtFreeNavMeshQuery(q);
        return false;
    };
    if (!tc || !nm || !q) return fail("out of memory");
    proc.links = &linkDefs;
    if (dtStatusFailed(tc->init(&tcp, &alloc, &comp, &proc))) return fail("the tile cache could not be set up");

    dtNavMeshParams np;
    std::memset(&np, 0, sizeof(np));
    dtVcopy(np.orig, r.orig);
    np.tileWidth = static_cast<float>(r.tileSize) * r.cs;
    np.tileHeight = np.tileWidth;
    np.maxTiles = tcp.maxTiles;
    // 32-bit polygon refs: tile bits + polygon bits leave at least 10 bits of salt.
    int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(np.maxTiles))));
    int polyBits = std::min(16, 22 - tileBits);
    if (polyBits < 8) return fail("too many tiles for 32-bit polygon references; raise cellSize or tileSize");
    np.maxPolys = 1 << polyBits;
    if (dtStatusFailed(nm->init(&np))) return fail("the mesh could not be set up");

    for (const BakedTile& t : r.tiles) {
        if (t.tx < 0 || t.tx >= r.tilesX || t.ty < 0 || t.ty >= r.tilesZ) return fail("a tile lies outside the grid");
        int size = static_cast<int>(t.layerData.size());
        auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(size), DT_ALLOC_PERM));
        if (!data) return fail("out of memory");
        std::memcpy(data, t.layerData.data(), static_cast<size_t>(size));
        if (dtStatusFailed(tc->addTile(data, size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
            dtFree(data);
            return fail("a layer was refused by the tile cache");
        }
        if (t.meshData.empty()) continue;
        if (t.meshData.size() < sizeof(dtMeshHeader)) return fail("a mesh tile is truncated");
        const auto* h = reinterpret_cast<const dtMeshHeader*>(t.meshData.data());
        if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION || h->polyCount > np.maxPolys)
            return fail("a mesh tile is not valid");
        int msize = static_cast<int>(t.meshData.size());
        auto* mdata = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(msize), DT_ALLOC_PERM));
        if (!mdata) return fail("out of memory");
        std::memcpy(mdata, t.meshData.data(), static_cast<size_t>(msize));
        if (dtStatusFailed(nm->addTile(mdata, msize, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(mdata);
            return fail("a mesh tile was refused");
        }
    }
    if (dtStatusFailed(q->init(nm, 4096))) return fail("the query could not be set up");

    if (crowd) dtFreeCrowd(crowd);
    crowd = nullptr;
    if (query) dtFreeNavMeshQuery(query);
    if (tileCache) dtFreeTileCache(tileCache);
    if (mesh) dtFreeNavMesh(mesh);
    mesh = nm;
    tileCache = tc;
    query = q;
    shadowUpdate.clear();
    pendingRequests = 0;
    filter = dtQueryFilter();
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
    return true;
}

bool NavMeshInternals::CreateCrowd(int capacity) {
    std::vector<std::pair<NavMeshAgent*, Vector3>> placed;
    if (crowd) {
        for (NavMeshAgent* a : agents)
            if (a->crowdIndex_ >= 0) placed.push_back({a, V(crowd->getAgent(a->crowdIndex_)->npos)});
        dtFreeCrowd(crowd);
    }
    crowd = dtAllocCrowd();
    if (!crowd || !crowd->init(capacity, crowdMaxRadius, mesh)) {
        if (crowd) dtFreeCrowd(crowd);
        crowd = nullptr;
        return false;
    }
    crowdCapacity = capacity;
    // Avoidance qualities, from the cheapest: adaptive sampling divisions, rings and depth.
    const unsigned char kDivs[4] = {5, 5, 7, 7}, kRings[4] = {2, 2, 2, 3}, kDepth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = kDivs[i];
        p.adaptiveRings = kRings[i];
        p.adaptiveDepth = kDepth[i];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
    for (auto& [a, pos] : placed) {
        a->crowdIndex_ = -1;
        a->linkPhase_ = NavMeshAgent::LinkPhase::None;
        PlaceAgent(*a, pos);
    }
    return true;
}

void NavMeshInternals::PlaceAllAgents() {
    for (NavMeshAgent* a : agents) {
        if (a->crowdIndex_ >= 0 || !a->isActiveAndEnabled()) continue;
        PlaceAgent(*a, AgentPosition(*a));
    }
}

// ---- internals: queries --------------------------------------------------------------------------------

bool NavMeshInternals::Nearest(Vector3 p, dtPolyRef& ref, Vector3& nearest) const {
    return Nearest(p, settings.queryExtents, ref, nearest);
}

bool NavMeshInternals::Nearest(Vector3 p, const Vector3& extents, dtPolyRef& ref, Vector3& nearest) const {
    ref = 0;
    if (!query || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    if (dtStatusFailed(query->findNearestPoly(F(p), F(extents), &filter, &ref, F(nearest))) || ref == 0) return false;
    return true;
}

bool NavMeshInternals::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    dtPolyRef startRef, endRef;
    Vector3 s, e;
    if (!Nearest(from, startRef, s) || !Nearest(to, endRef, e)) return false;
    constexpr int kMaxPath = 1024;
    pathPolys.resize(kMaxPath);
    int n = 0;
    dtStatus st = query->findPath(startRef, endRef, F(s), F(e), &filter, pathPolys.data(), &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    bool partial = dtStatusDetail(st, DT_PARTIAL_RESULT) || pathPolys[static_cast<size_t>(n - 1)] != endRef;
    Vector3 end = e;
    if (partial) query->closestPointOnPoly(pathPolys[static_cast<size_t>(n - 1)], F(e), F(end), nullptr);
    straight.resize(kMaxPath * 3);
    int nc = 0;
    if (dtStatusFailed(query->findStraightPath(F(s), F(end), pathPolys.data(), n, straight.data(), nullptr, nullptr, &nc,
                                               kMaxPath)))
        return false;
    for (int i = 0; i < nc; ++i) path.corners.push_back(V(&straight[static_cast<size_t>(i) * 3]));
    path.status = partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
    return true;
}

// ---- internals: obstacles ------------------------------------------------------------------------------

void NavMeshInternals::AddObstacle(NavMeshObstacle& o) {
    obstacles.push_back(&o);
    o.lastChangeCount_ = o.transform().changeCount();
    if (o.carving) QueueObstacle(o);
}

void NavMeshInternals::RemoveObstacle(NavMeshObstacle& o) {
    auto it = std::find(obstacles.begin(), obstacles.end(), &o);
    if (it != obstacles.end()) {
        *it = obstacles.back();
        obstacles.pop_back();
    }
    if (o.queued_) {
        auto q = std::find(obstacleQueue.begin(), obstacleQueue.end(), &o);
        if (q != obstacleQueue.end()) obstacleQueue.erase(q);
        o.queued_ = false;
    }
    if (o.ref_) refsToRemove.push_back(o.ref_);
    o.ref_ = 0;
}

void NavMeshInternals::QueueObstacle(NavMeshObstacle& o) {
    if (o.queued_) return;
    o.queued_ = true;
    obstacleQueue.push_back(&o);
}

void NavMeshInternals::WatchObstacles() {
    for (NavMeshObstacle* o : obstacles) {
        if (!o->carving) {
            if (o->ref_) {
                refsToRemove.push_back(o->ref_);
                o->ref_ = 0;
            }
            continue;
        }
        if (!o->ref_) {
            if (!o->queued_) QueueObstacle(*o);
            continue;
        }
        uint32_t cc = o->transform().changeCount();
        if (cc == o->lastChangeCount_) continue;
        o->lastChangeCount_ = cc;
        if (Vector3::Distance(o->transform().position(), o->carvedAt_) < std::max(0.0f, o->carvingMoveThreshold)) continue;
        refsToRemove.push_back(o->ref_);
        o->ref_ = 0;
        QueueObstacle(*o);
    }
}

namespace {
// World shape of an obstacle as the tile cache takes it.
struct ObstacleShape {
    bool cylinder = false;
    bool oriented = false;
    Vector3 center, half;  // box
    float yaw = 0;         // radians, oriented box
    Vector3 base;          // cylinder bottom centre
    float radius = 0, height = 0;
    Vector3 lo, hi;        // bounds, at least as large as the tile cache's own
};

ObstacleShape ShapeOf(const NavMeshObstacle& o) {
    ObstacleShape s;
    const Transform& t = o.transform();
    Vector3 scale = t.lossyScale();
    scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    Vector3 c = t.TransformPoint(o.center);
    if (o.shape == NavMeshObstacle::Shape::Capsule) {
        s.cylinder = true;
        s.radius = std::max(0.01f, o.radius * std::max(scale.x, scale.z));
        s.height = std::max(0.01f, o.height * scale.y);
        s.base = c - Vector3{0, s.height * 0.5f, 0};
        s.lo = s.base - Vector3{s.radius, 0, s.radius};
        s.hi = s.base + Vector3{s.radius, s.height, s.radius};
        return s;
    }
    Vector3 half = Vector3::Scale(o.size, scale) * 0.5f;
    half = {std::max(half.x, 0.01f), std::max(half.y, 0.01f), std::max(half.z, 0.01f)};
    Quaternion q = t.rotation();
    Vector3 up = q * Vector3::up();
    s.center = c;
    if (up.y > 0.9999f) {
        Vector3 fwd = q * Vector3::forward();
        s.yaw = std::atan2(fwd.x, fwd.z);
        s.oriented = std::fabs(s.yaw) > 1e-4f;
        s.half = half;
        float r = s.oriented ? 1.42f * std::max(half.x, half.z) : 0;
        Vector3 ext = s.oriented ? Vector3{r, half.y, r} : half;
        s.lo = c - ext;
        s.hi = c + ext;
        return s;
    }
    // Tilted: the axis-aligned bounds of the turned box.
    Vector3 ax = q * Vector3{half.x, 0, 0}, ay = q * Vector3{0, half.y, 0}, az = q * Vector3{0, 0, half.z};
    Vector3 ext{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    s.half = ext;
    s.lo = c - ext;
    s.hi = c + ext;
    return s;
}

constexpr int kMaxRequests = 64;  // dtTileCache::MAX_REQUESTS
constexpr int kMaxUpdate = 64;    // dtTileCache::MAX_UPDATE

// Tiles of `tiles` missing from `queue`.
int CountNew(const std::vector<dtCompressedTileRef>& queue, const dtCompressedTileRef* tiles, int n) {
    int fresh = 0;
    for (int i = 0; i < n; ++i) {
        bool seen = std::find(queue.begin(), queue.end(), tiles[i]) != queue.end();
        for (int j = 0; j < i && !seen; ++j) seen = tiles[j] == tiles[i];
        if (!seen) ++fresh;
    }
    return fresh;
}

void AppendNew(std::vector<dtCompressedTileRef>& queue, const dtCompressedTileRef* tiles, int n) {
    for (int i = 0; i < n; ++i)
        if (std::find(queue.begin(), queue.end(), tiles[i]) == queue.end() && static_cast<int>(queue.size()) < kMaxUpdate)
            queue.push_back(tiles[i]);
}
}  // namespace

// The tile cache takes new requests only while its rebuild queue is empty, queues at most 64 tiles, and
// silently skips tiles beyond that (the obstacle would stay uncarved in them). We mirror its queue and
// submit a batch only when the queue is empty and every tile the batch touches fits.
bool NavMeshInternals::SubmitObstacle(NavMeshObstacle& o) {
    ObstacleShape s = ShapeOf(o);
    dtCompressedTileRef tiles[DT_MAX_TOUCHED_TILES * 4];
    int n = 0;
    tileCache->queryTiles(F(s.lo), F(s.hi), tiles, &n, DT_MAX_TOUCHED_TILES * 4);
    if (static_cast<int>(shadowUpdate.size()) + CountNew(shadowUpdate, tiles, n) > kMaxUpdate) return false;
    dtObstacleRef ref = 0;
    dtStatus st;
    if (s.cylinder) st = tileCache->addObstacle(F(s.base), s.radius, s.height, &ref);
    else if (s.oriented) st = tileCache->addBoxObstacle(F(s.center), F(s.half), s.yaw, &ref);
    else {
        Vector3 lo = s.center - s.half, hi = s.center + s.half;
        st = tileCache->addBoxObstacle(F(lo), F(hi), &ref);
    }
    if (dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) return false;
    o.queued_ = false;
    if (dtStatusFailed(st)) {
        if (!warnedObstacleFull) {
            warnedObstacleFull = true;
            LogWarning("navmesh: more than {} carving obstacles; '{}' does not carve (raise maxObstacles)",
                       params.maxObstacles, World::PathOf(o.gameObject()));
        }
        return true;
    }
    ++pendingRequests;
    o.ref_ = ref;
    o.carvedAt_ = o.transform().position();
    o.lastChangeCount_ = o.transform().changeCount();
    // The cache takes the touched tiles from its own bounds of the obstacle (a subset of ours).
    float lo[3], hi[3];
    tileCache->getObstacleBounds(tileCache->getObstacleByRef(ref), lo, hi);
    tileCache->queryTiles(lo, hi, tiles, &n, DT_MAX_TOUCHED_TILES);
    AppendNew(shadowUpdate, tiles, n);
    return true;
}

void NavMeshInternals::ProcessCarving(int budget) {
    if (!tileCache) return;
    for (int round = 0; round < budget; ++round) {
        if (shadowUpdate.empty() && pendingRequests == 0) {
            while (!refsToRemove.empty() && pendingRequests < kMaxRequests) {
                dtObstacleRef ref = refsToRemove.back();
                const dtTileCacheObstacle* ob = tileCache->getObstacleByRef(ref);
                if (!ob || ob->state == DT_OBSTACLE_EMPTY || ob->state == DT_OBSTACLE_REMOVING) {
                    refsToRemove.pop_back();
                    continue;
                }
                if (static_cast<int>(shadowUpdate.size()) + CountNew(shadowUpdate, ob->touched, ob->ntouched) > kMaxUpdate)
                    break;
                if (dtStatusFailed(tileCache->removeObstacle(ref))) break;
                AppendNew(shadowUpdate, ob->touched, ob->ntouched);
                refsToRemove.pop_back();
                ++pendingRequests;
            }
            if (obstacleQueue.size() > static_cast<size_t>(kMaxRequests)) {
                // Many at once (a scene load): batch neighbours together so that each batch touches few
                // tiles and every tile is rebuilt about once.
                float tcs = static_cast<float>(params.tileSize) * params.cs;
                auto key = [&](const NavMeshObstacle* o) {
                    Vector3 p = o->transform().position();
                    int tx = static_cast<int>(std::floor((p.x - params.orig[0]) / tcs));
                    int tz = static_cast<int>(std::floor((p.z - params.orig[2]) / tcs));
                    return static_cast<int64_t>(tz) * 65536 + tx;
                };
                std::stable_sort(obstacleQueue.begin(), obstacleQueue.end(),
                                 [&](const NavMeshObstacle* a, const NavMeshObstacle* b) { return key(a) > key(b); });
            }
            while (!obstacleQueue.empty() && pendingRequests < kMaxRequests) {
                if (!SubmitObstacle(*obstacleQueue.back())) break;
                obstacleQueue.pop_back();
            }
        }
        if (pendingRequests == 0 && shadowUpdate.empty()) break;
        bool upToDate = false;
        tileCache->update(0, mesh, &upToDate);
        pendingRequests = 0;
        if (!shadowUpdate.empty()) shadowUpdate.erase(shadowUpdate.begin());
    }
}

bool NavMeshInternals::CarvingIdle() const {
    return obstacleQueue.empty() && refsToRemove.empty() && shadowUpdate.empty() && pendingRequests == 0;
}

// ---- internals: links ----------------------------------------------------------------------------------

uint32_t NavMeshInternals::AddLink(OffMeshLink& l) {
    size_t slot = 0;
    while (slot < links.size() && links[slot]) ++slot;
    if (slot == links.size()) links.push_back(nullptr);
    links[slot] = &l;
    l.id_ = static_cast<uint32_t>(slot + 1);
    CollectLinks();
    return l.id_;
}

void NavMeshInternals::RemoveLink(OffMeshLink& l) {
    if (l.id_ == 0 || l.id_ > links.size() || links[l.id_ - 1] != &l) return;
    links[l.id_ - 1] = nullptr;
    CollectLinks();
}

void NavMeshInternals::MarkLinkTile(Vector3 start) {
    float tcs = static_cast<float>(params.tileSize) * params.cs;
    int tx = static_cast<int>(std::floor((start.x - params.orig[0]) / tcs));
    int tz = static_cast<int>(std::floor((start.z - params.orig[2]) / tcs));
    if (tx < 0 || tz < 0 || tx >= params.tilesX || tz >= params.tilesZ) return;
    uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(tx)) << 32) | static_cast<uint32_t>(tz);
    if (std::find(linkTilesDirty.begin(), linkTilesDirty.end(), key) == linkTilesDirty.end()) linkTilesDirty.push_back(key);
}

void NavMeshInternals::RebuildLinkTiles() {
    for (OffMeshLink* l : links)
        if (l && l->activated != l->activatedApplied_) {
            CollectLinks();
            break;
        }
    if (!tileCache || !mesh) {
        linkTilesDirty.clear();
        return;
    }
    for (uint64_t key : linkTilesDirty)
        tileCache->buildNavMeshTilesAt(static_cast<int>(key >> 32), static_cast<int>(key & 0xffffffffu), mesh);
    linkTilesDirty.clear();
}

}  // namespace engine
