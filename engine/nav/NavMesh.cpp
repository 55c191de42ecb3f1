/*
 * Keeps the walkable surface of one world: it turns scene triangles into Detour tiles, answers
 * path and position queries on them, and patches tiles while the game runs. A bake gathers
 * geometry, takes tiles from a cache file or builds them, and then puts obstacles, links and
 * agents onto the new mesh. Afterwards changes only mark tiles dirty; a worker rebuilds copies of
 * their data, and the result is swapped in by the thread that calls PostUpdate. The generation
 * counter ties a batch to the mesh it was made for. The grid numbers in params must be in place
 * before tiles are marked.
 */
#include "engine/nav/NavMesh.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sched.h>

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
#include "engine/nav/NavMeshBuilder_local.h"
#include "engine/nav/NavMesh_local.h"
#include "engine/nav/OffMeshLink.h"

// Debian builds Recast and Detour with their checks on, but their headers declare the hooks only
// when the including code is built without NDEBUG; the functions are in the libraries either way.
using FoamNavAssertFn = void(const char* expression, const char* file, int line);
void dtAssertFailSetCustom(FoamNavAssertFn* fn);
void rcAssertFailSetCustom(FoamNavAssertFn* fn);

namespace engine {

namespace {
std::string DefaultCacheDirectory() {  // under the default save directory, as the app picks it
    return DefaultPersistentDataPath() + "/navcache";
}

// Detour takes points as float[3], so these helpers rely on x, y and z lying one after another in
// Vector3, in that order and without padding.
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

// Bake workers for a `threads` setting: 0 means the CPUs this process may run on (its affinity mask,
// which containers and phones' big/little scheduling narrow), at most 8.
int EffectiveThreads(int requested) {
    // A positive setting is taken as it stands; the limit of 8 applies only to the automatic
    // count. hardware_concurrency may report 0, which the clamp below turns into 1.
    if (requested > 0) return requested;
    int cpus = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) cpus = CPU_COUNT(&set);
    if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cpus, 1, 8);
}
}  // namespace

// ---- service -----------------------------------------------------------------------------------------

NavMesh::NavMesh(World& world) : impl_(std::make_unique<NavMeshInternals>(world)) {
    // The hooks are global to the two libraries, so the static initializer sets them once per
    // process, however many worlds create a NavMesh.
    static const bool hooked = [] {
        dtAssertFailSetCustom(&LibraryAssertFailed);
        rcAssertFailSetCustom(&LibraryAssertFailed);
        return true;
    }();
    (void)hooked;
    // A loaded scene brings its own static geometry: bake at once, before its first Start and Update.
    world.sceneLoaded.AddListener(
        [this](Scene&, LoadSceneMode) {
            // This bake also covers a request left by an unloaded scene, so the flag is cleared to
            // spare PostUpdate a second one. A false result with an empty message means that the
            // scene has no walkable triangles, which is not logged.
            bakeRequested_ = false;
            std::string error;
            if (!BakeFromScene(&error) && !error.empty()) LogError("{}", error);
        },
        this);
}

// The listener captured `this` and was registered under it as owner, so it has to go before the
// service does; otherwise the next scene load would call into a destroyed object.
NavMesh::~NavMesh() { impl_->world.sceneLoaded.RemoveListenersOf(this); }

// Looks the service up and creates it on first use, so callers need no set-up step.
NavMesh& NavMesh::Of(World& world) {
    if (auto* s = world.GetService<NavMesh>()) return *s;
    return world.AddService(std::make_unique<NavMesh>(world));
}

void NavMesh::AddGeometryProvider(GeometryProvider provider) { impl_->providers.push_back(std::move(provider)); }

// The message goes to the caller if there is somewhere to put it, and to the log otherwise, so a
// failure is reported in one place and not twice.
bool NavMesh::Bake(const NavMeshBuildSettings& settings, const NavMeshBuildInput& input, std::string* error) {
    std::string e;
    bool ok = impl_->Bake(settings, input, e);
    if (!ok) {
        if (error) *error = e;
        else LogError("{}", e);
    }
    return ok;
}

// Gathers sources, static colliders and the providers' triangles into one input and bakes it.
// False with an empty error means there was nothing to bake and the old mesh was cleared; false
// with a message means the bake failed. Without a NavMeshSettings component the default build
// settings apply.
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
    // Sources come first, the rest after: a source that changes later is gathered again on its own.
    NavMeshBuildInput rest;
    GatherStaticColliders(w, s, rest);
    for (auto& p : impl_->providers) p(w, s, rest);
    // Cleared before the bake, not after it: TrackSource, called further down, may ask for another
    // whole bake, and that request must last until the next PostUpdate.
    impl_->bakeWanted = false;
    // The indices in `rest` count from its own first vertex, so they are shifted by the vertices
    // already present. With 12 floats in `input`, base is 4 and index 0 of `rest` becomes 4.
    const auto base = static_cast<int32_t>(input.vertices.size() / 3);
    input.vertices.insert(input.vertices.end(), rest.vertices.begin(), rest.vertices.end());
    for (int32_t i : rest.indices) input.indices.push_back(base + i);
    input.walkable.insert(input.walkable.end(), rest.walkable.begin(), rest.walkable.end());
    if (input.triangleCount() == 0) {
        // A scene without walkable geometry (a menu, the loading screen) simply has no navmesh.
        Clear();
        if (error) error->clear();
        return false;
    }
    if (!Bake(s, input, error)) return false;
    // Must follow Bake, because BuildRuntime resets sceneRest, and must precede TrackSource, which
    // asks for a whole new bake when it is missing.
    impl_->sceneRest = std::make_shared<const NavMeshBuildInput>(std::move(rest));
    // Run for the bounds it records: a source that moves later needs its old bounds to mark the
    // tiles it leaves. The tiles it marks here are dropped again by the next call.
    for (NavMeshSource* src : impl_->sources) impl_->TrackSource(*src);
    impl_->DropRebuilds();  // the bake already has every source where it stands
    return true;
}

void NavMesh::Clear() { impl_->Clear(); }

bool NavMesh::isBuilt() const { return impl_->mesh != nullptr; }
const NavMeshBuildSettings& NavMesh::settings() const { return impl_->settings; }
// The separate flag lets an empty string count as a choice: CacheDirectory then returns it instead
// of falling back, and Bake neither reads nor writes a cache file.
void NavMesh::SetCacheDirectory(std::string directory) {
    impl_->cacheDir = std::move(directory);
    impl_->cacheDirSet = true;
}

std::string NavMesh::cacheDirectory() const { return impl_->CacheDirectory(); }

std::string NavMeshInternals::CacheDirectory() const {
    // Order of choice: the directory set explicitly, then the application's data path if it has
    // one, then the default.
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
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (!impl_->query || !(maxDistance > 0)) return false;
    // Searched in boxes that grow sideways from a small one: a polygon outside a box r wide lies more
    // than r away, so a nearest point found within r is the nearest in the whole search. (Detour
    // measures a polygon straight below or above the point by its height alone, so every box keeps
    // the full height.) Most points lie on or near the mesh, and the first box holds a few polygons
    // instead of all of them within maxDistance.
    dtPolyRef ref;
    Vector3 nearest;
    float d = 0;
    // With maxDistance 10 the half-widths tried are 1, 4 and 10. A hit farther than r may come
    // from a corner of the box while something nearer lies just outside, so the search goes on
    // until d fits within r or the last box is reached.
    for (float r = std::min(maxDistance, 1.0f);; r = std::min(maxDistance, r * 4)) {
        const bool last = r >= maxDistance;
        if (impl_->Nearest(position, {r, maxDistance, r}, ref, nearest)) {
            d = Vector3::Distance(position, nearest);
            if (d <= r || last) break;
        } else if (last) {
            return false;
        }
    }
    // The last box reaches farther in its corners than maxDistance, so its nearest point can still
    // be too far away.
    if (d > maxDistance) return false;
    hit.position = nearest;
    hit.distance = d;
    hit.hit = true;
    return true;
}

// Returns true when an edge of the mesh stops the ray. False covers two cases: the ray got
// through, with position and distance filled in but hit.hit false, or it could not be cast, with
// `hit` left at its defaults.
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
    // Detour sets t to a huge value when the ray reaches its end, and to a fraction from 0 to 1
    // when a wall stops it.
    if (t > 1) {  // reached the end without crossing an edge
        hit.position = to;
        hit.distance = Vector3::Distance(s, to);
        return false;
    }
    // Measured from the snapped start, not from `from`. With s.x = 2, to.x = 10 and t = 0.25 the
    // hit lies at x = 4.
    hit.position = s + (to - s) * t;
    hit.distance = Vector3::Distance(s, hit.position);
    hit.hit = true;
    return true;
}

// Takes the same watch steps as PostUpdate, but waits for the rebuilds, so changes made just
// before the call are in the mesh when it returns.
void NavMesh::FlushObstacles() {
    if (!impl_->mesh) return;
    impl_->WatchObstacles();
    impl_->WatchSources();
    impl_->WatchLinks();
    impl_->FlushRebuilds();
}
bool NavMesh::obstaclesUpToDate() const { return impl_->RebuildsIdle(); }
size_t NavMesh::tilesRebuilt() const { return impl_->tilesRebuilt; }
size_t NavMesh::agentCount() const { return impl_->agents.size(); }
size_t NavMesh::obstacleCount() const { return impl_->obstacles.size(); }

void NavMesh::PostUpdate(World&, float dt) {
    // Both flags are cleared before baking, so a bake that fails is not repeated every frame. The
    // bake comes first because it replaces the mesh that the steps below work on.
    if (bakeRequested_ || impl_->bakeWanted) {
        bakeRequested_ = false;
        impl_->bakeWanted = false;
        std::string error;
        if (!BakeFromScene(&error) && !error.empty()) LogError("{}", error);
    }
    if (!impl_->mesh) return;
    // The watchers mark tiles, the pump swaps in finished ones and starts the next batch, and only
    // then do the agents move, so they steer on the newest tiles. The lower limits of 1 keep work
    // going when a setting is zero or negative.
    impl_->WatchObstacles();
    impl_->WatchSources();
    impl_->WatchLinks();
    impl_->PumpRebuilds(static_cast<size_t>(std::max(1, maxTileRebuildsPerFrame)));
    if (dt > 0) impl_->UpdateAgents(dt, std::max(1, pathIterationsPerFrame), std::max(1, pathIterationsPerPath));
}

// Only leaves a request: the next PostUpdate bakes what remains, unless a newly loaded scene bakes
// first and clears the flag.
void NavMesh::OnSceneUnloaded(World&, Scene&) { bakeRequested_ = true; }

// ---- internals: bake and runtime -------------------------------------------------------------------

NavMeshInternals::~NavMeshInternals() {
    // The world's objects may be gone by now: only our own state and Detour's are released.
    plans.clear();
    // The lists are emptied before DestroyRuntime, whose loops over obstacles and sources would
    // otherwise write to objects that may no longer exist.
    agents.clear();
    obstacles.clear();
    sources.clear();
    DestroyRuntime();
}

void NavMeshInternals::Clear() {
    // The agents are taken off while the crowd still exists, since the next step frees it.
    for (NavMeshAgent* a : agents) UnplaceAgent(*a);
    DestroyRuntime();
}

void NavMeshInternals::DestroyRuntime() {
    // Waits for the worker and discards its result. The crowd and both queries hold pointers to
    // the mesh, so they are freed before it; raising the generation makes ApplyBatch refuse
    // batches made for the old mesh.
    DropRebuilds();
    ++generation;
    // The marks describe holes and bounds in a mesh that is going away. Left set, they would make
    // a later Carve or Uncarve count down from a carvedCount that has been reset to 0.
    for (NavMeshObstacle* o : obstacles) o->carved_ = false;
    for (NavMeshSource* src : sources) src->hasBounds_ = false;
    carvedCount = 0;
    sceneRest.reset();
    DropPlans(nullptr);
    if (crowd) dtFreeCrowd(crowd);
    if (query) dtFreeNavMeshQuery(query);
    if (planQuery) dtFreeNavMeshQuery(planQuery);
    if (mesh) dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    planQuery = nullptr;
    mesh = nullptr;
    crowdCapacity = 0;
    tileLayers.clear();
    tileDirty.clear();
}

// Links are not part of the baked tiles: Detour keeps a link in the tile that holds its start and joins
// it only to polygons of that tile, so each end is first snapped onto the mesh (a little inside its
// polygon), then the tiles of the starts are rebuilt with the links. Tiles of the old and the new
// starts are marked for that rebuild.
void NavMeshInternals::CollectLinks() {
    // The old starts are marked while linkDefs still holds them, so that the tile of a removed or
    // switched-off link is rebuilt without it.
    if (mesh)
        for (const LinkDef& d : linkDefs) MarkLinkTile(d.start);
    linkDefs.clear();
    for (size_t i = 0; i < links.size(); ++i) {
        OffMeshLink* l = links[i];
        if (!l) continue;
        // Recorded for inactive links too; WatchLinks compares against it and would otherwise
        // collect the links again every frame.
        l->activatedApplied_ = l->activated;
        if (!l->activated) continue;
        LinkDef d;
        d.start = l->startPosition();
        d.end = l->endPosition();
        d.radius = std::max(0.05f, l->radius);
        d.bidirectional = l->biDirectional;
        // The same slot number plus one that AddLink hands out, so 0 stays free to mean no link.
        d.id = static_cast<uint32_t>(i + 1);
        // Before the first mesh there is nothing to snap to, and the raw ends are kept. Bake
        // collects again once the new query exists, which snaps them.
        if (query) {
            // Sideways an end may lie a radius away, but up and down the search is wider: a climb
            // of 0.4 gives 1, a climb of 0.75 gives 1.5.
            Vector3 ext{d.radius, std::max(1.0f, settings.agentMaxClimb * 2), d.radius};
            auto snap = [&](Vector3& p) {
                dtPolyRef ref;
                Vector3 n;
                if (!Nearest(p, ext, ref, n)) return false;
                const dtMeshTile* tile = nullptr;
                const dtPoly* poly = nullptr;
                // The variant without reference checks is enough here, because the reference has
                // just come from a search of this same mesh.
                mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
                Vector3 c;
                for (int k = 0; k < poly->vertCount; ++k) c += V(&tile->verts[poly->verts[k] * 3]);
                c /= static_cast<float>(poly->vertCount);
                Vector3 in = c - n;
                in.y = 0;
                float len = in.magnitude();
                // Moves the point level towards the middle of the polygon's corners by 0.05, or by
                // half the way if that is shorter: 2 away moves 0.05, 0.06 away moves 0.03. Below
                // 1e-4 the point is already at the middle, and dividing by the length would be
                // unstable.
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

// Replaces the current mesh with one for this input. If validation, baking or BuildRuntime fails,
// the old mesh and settings stay in use, because members change only once the new mesh is
// complete. If the crowd cannot be created the runtime is destroyed, since by then the old mesh is
// gone.
bool NavMeshInternals::Bake(const NavMeshBuildSettings& s, const NavMeshBuildInput& input, std::string& error) {
    if (!s.Validate(error) || !input.Validate(error)) return false;
    auto t0 = std::chrono::steady_clock::now();
    // Taken over settings and input; it names the cache file and is handed to LoadBake with the
    // expected grid, so changed geometry leads to a different file.
    uint64_t hash = HashBake(s, input);
    BakeResult r;
    bool fromCache = false;
    std::string file;
    const std::string dir = CacheDirectory();
    int threads = EffectiveThreads(s.threads);
    if (!dir.empty()) {
        // 16 hex digits, the 8 characters of the extension and the terminator need 25 bytes.
        char name[32];
        std::snprintf(name, sizeof(name), "%016llx.navmesh", static_cast<unsigned long long>(hash));
        file = dir + "/" + name;
        // Any doubt about the file (damaged, crafted, another build's) means a fresh bake that replaces it.
        BakeResult expected;
        std::string why;
        // A chain in which a step runs only if the one before it succeeded: plan the grid, load
        // the file against that plan, build the mesh tiles, set up the runtime. The failing step
        // leaves its reason in `why`.
        fromCache = PlanGrid(s, input, expected, why) && LoadBake(file, hash, expected, r, why) &&
                    BuildMeshTiles(r, threads, why) && BuildRuntime(r, why);
        // A missing file is the normal case for a first bake and is passed over silently; other
        // reasons are logged once per object.
        if (!fromCache && why != "absent" && !warnedCache) {
            warnedCache = true;
            LogWarning("navmesh cache '{}' ignored: {}; baking again", file, why);
        }
    }
    if (!fromCache) {
        // Throws away whatever a failed cache load left in r before baking into it.
        r = BakeResult{};
        r.maxObstacles = s.maxObstacles;
        if (!BakeTiles(s, input, threads, r, error)) return false;
        if (!BuildRuntime(r, error)) return false;
        // Saved only after BuildRuntime has accepted the tiles, so a bake that Detour refuses does
        // not reach the cache. Trouble with writing costs a warning, not the bake.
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
    // No more workers are reported than there were tiles to share out: 8 threads on a 3 by 2 grid
    // count as 6.
    stats.threads = std::min(threads, std::max(1, fromCache ? static_cast<int>(r.tiles.size()) : r.tilesX * r.tilesZ));
    stats.contentHash = hash;
    // The mesh and tileLayers hold their own copies by now, so the tile data is released and
    // params keeps just the grid description that marking and rebuilding need.
    r.tiles.clear();
    params = std::move(r);

    // Everything that lived on the old mesh goes onto the new one.
    settings = s;
    // Count and flags are reset together, before carving. A flag left set would send Carve through
    // Uncarve and push the count below zero. Carving itself reads params, so it has to come after
    // the move above.
    carvedCount = 0;
    for (NavMeshObstacle* o : obstacles) o->carved_ = false;
    for (NavMeshSource* src : sources) src->hasBounds_ = false;
    for (NavMeshObstacle* o : obstacles)
        if (o->carving) Carve(*o);
    CollectLinks();
    // The crowd is set up for a largest radius, so it must cover the agents already present. A
    // bake radius of 0.4 gives 1, and an agent of radius 1.5 raises it to 1.5.
    crowdMaxRadius = std::max(1.0f, s.agentRadius * 2.0f);
    for (NavMeshAgent* a : agents) crowdMaxRadius = std::max(crowdMaxRadius, a->radius);
    for (NavMeshAgent* a : agents) {
        // These indices belonged to the crowd BuildRuntime freed. PlaceAllAgents skips agents
        // whose index is 0 or more, so a stale one would leave its agent off the new mesh.
        a->crowdIndex_ = -1;
        a->linkPhase_ = NavMeshAgent::LinkPhase::None;
    }
    if (!CreateCrowd(std::max<int>(s.maxAgents, static_cast<int>(agents.size())))) {
        error = "navmesh: the crowd could not be created";
        DestroyRuntime();
        return false;
    }
    // Runs before the agents are placed, so that they are put on a mesh that already has its holes
    // and links.
    FlushRebuilds();
    tilesRebuilt = 0;  // obstacles carved into the new mesh count with the bake
    PlaceAllAgents();
    stats.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return true;
}

// Builds the new mesh and queries in local variables and swaps them in at the end. Until then a
// failure frees only the new objects and leaves the running mesh untouched.
bool NavMeshInternals::BuildRuntime(const BakeResult& r, std::string& error) {
    dtNavMesh* nm = dtAllocNavMesh();
    dtNavMeshQuery* q = dtAllocNavMeshQuery();
    auto fail = [&](const std::string& what) {
        error = "navmesh: " + what;
        if (nm) dtFreeNavMesh(nm);
        if (q) dtFreeNavMeshQuery(q);
        return false;
    };
    if (!nm || !q) return fail("out of memory");

    dtNavMeshParams np;
    std::memset(&np, 0, sizeof(np));
    dtVcopy(np.orig, r.orig);
    np.tileWidth = static_cast<float>(r.tileSize) * r.cs;
    np.tileHeight = np.tileWidth;
    // Room for twice the baked layers where the references allow: geometry added at run time may
    // bring new floors. 32-bit polygon refs: tile bits + polygon bits leave at least 10 bits of salt.
    const auto layers = static_cast<unsigned>(std::max<size_t>(1, r.tiles.size()));
    // 100 layers ask for 200 tiles, rounded up to 256. That takes 8 tile bits, leaves 22 - 8 = 14
    // polygon bits, and so allows 16384 polygons per tile.
    np.maxTiles = static_cast<int>(dtNextPow2(layers * 2));
    // Gives up the spare room when it would leave fewer than 8 polygon bits. 10000 layers doubled
    // need 32768 tiles, or 15 bits, leaving 7; without doubling 16384 tiles take 14 bits and leave
    // 8. At 20000 layers even that fails and the bake is refused.
    if (22 - static_cast<int>(dtIlog2(static_cast<unsigned>(np.maxTiles))) < 8)
        np.maxTiles = static_cast<int>(dtNextPow2(layers));
    int tileBits = static_cast<int>(dtIlog2(static_cast<unsigned>(np.maxTiles)));
    int polyBits = std::min(16, 22 - tileBits);
    if (polyBits < 8) return fail("too many tiles for 32-bit polygon references; raise cellSize or tileSize");
    np.maxPolys = 1 << polyBits;
    if (dtStatusFailed(nm->init(&np))) return fail("the mesh could not be set up");

    // One entry per grid cell, holding the stored layers of that cell. Cells are numbered row by
    // row: with 10 tiles across, tx 3 and ty 2 give 23. MarkTiles, MakeBatch and ApplyBatch use
    // the same numbering.
    std::vector<std::vector<std::vector<uint8_t>>> grid(static_cast<size_t>(r.tilesX) * static_cast<size_t>(r.tilesZ));
    for (const BakedTile& t : r.tiles) {
        if (t.tx < 0 || t.tx >= r.tilesX || t.ty < 0 || t.ty >= r.tilesZ) return fail("a tile lies outside the grid");
        grid[static_cast<size_t>(t.ty) * static_cast<size_t>(r.tilesX) + static_cast<size_t>(t.tx)].push_back(t.layerData);
        // A layer without polygons adds nothing to the mesh, but its layer data was stored above,
        // because a later rebuild of the tile starts from it.
        if (t.meshData.empty()) continue;
        // The size is checked before the bytes are read as a header. A tile with more polygons
        // than maxPolys is refused because its polygon numbers would not fit into the references.
        if (t.meshData.size() < sizeof(dtMeshHeader)) return fail("a mesh tile is truncated");
        const auto* h = reinterpret_cast<const dtMeshHeader*>(t.meshData.data());
        if (h->magic != DT_NAVMESH_MAGIC || h->version != DT_NAVMESH_VERSION || h->polyCount > np.maxPolys)
            return fail("a mesh tile is not valid");
        int msize = static_cast<int>(t.meshData.size());
        // DT_TILE_FREE_DATA makes the mesh release the block with dtFree, so it must come from
        // dtAlloc. Ownership passes only when addTile succeeds; on failure the block is freed
        // here.
        auto* mdata = static_cast<unsigned char*>(dtAlloc(static_cast<size_t>(msize), DT_ALLOC_PERM));
        if (!mdata) return fail("out of memory");
        std::memcpy(mdata, t.meshData.data(), static_cast<size_t>(msize));
        if (dtStatusFailed(nm->addTile(mdata, msize, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(mdata);
            return fail("a mesh tile was refused");
        }
    }
    if (dtStatusFailed(q->init(nm, 4096))) return fail("the query could not be set up");
    // A Detour query has a single node pool, which a new search clears. The planner gets its own
    // so that path and position queries made in between do not wipe its search.
    dtNavMeshQuery* pq = dtAllocNavMeshQuery();
    if (!pq || dtStatusFailed(pq->init(nm, 8192))) {
        if (pq) dtFreeNavMeshQuery(pq);
        return fail("the path planner could not be set up");
    }

    // From here on nothing can fail. Work on the old tiles is stopped first, and crowd and queries
    // are freed before the mesh they point to. sceneRest stays empty after a bake from explicit
    // triangles, which is how TrackSource tells the two kinds apart.
    DropRebuilds();
    ++generation;
    sceneRest.reset();
    if (crowd) dtFreeCrowd(crowd);
    crowd = nullptr;
    if (query) dtFreeNavMeshQuery(query);
    DropPlans(nullptr);
    if (planQuery) dtFreeNavMeshQuery(planQuery);
    if (mesh) dtFreeNavMesh(mesh);
    mesh = nm;
    query = q;
    planQuery = pq;
    tileLayers = std::move(grid);
    tileDirty.assign(tileLayers.size(), kClean);
    tilesRebuilt = 0;
    filter = dtQueryFilter();
    // Detour lets a polygon through if it shares a bit with the include flags and none with the
    // exclude flags, so this admits those with at least one flag set.
    filter.setIncludeFlags(0xffff);
    filter.setExcludeFlags(0);
    return true;
}

// Makes a crowd of the given capacity on the current mesh. If one exists, its agents are carried
// over: their positions are read before it is freed, and they are placed again in the new one.
bool NavMeshInternals::CreateCrowd(int capacity) {
    std::vector<std::pair<NavMeshAgent*, Vector3>> placed;
    if (crowd) {
        for (NavMeshAgent* a : agents)
            if (a->crowdIndex_ >= 0) placed.push_back({a, V(crowd->getAgent(a->crowdIndex_)->npos)});
        dtFreeCrowd(crowd);
    }
    DropPlans(nullptr);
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
        // Slot 0 serves as the pattern in each pass, even after the first pass has changed it: the
        // changed fields are all set anew below, so nothing carries over from one quality to the
        // next.
        dtObstacleAvoidanceParams p = *crowd->getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        // Only what would hit within a second counts: a longer horizon makes agents slow down for
        // others that are still metres away in a lane and would have passed them anyway.
        p.horizTime = 1.0f;
        p.adaptiveDivs = kDivs[i];
        p.adaptiveRings = kRings[i];
        p.adaptiveDepth = kDepth[i];
        crowd->setObstacleAvoidanceParams(i, &p);
    }
    for (auto& [a, pos] : placed) {
        // The index still names a place in the freed crowd and must be cleared before the agent is
        // placed again.
        a->crowdIndex_ = -1;
        a->linkPhase_ = NavMeshAgent::LinkPhase::None;
        PlaceAgent(*a, pos);
    }
    return true;
}

void NavMeshInternals::PlaceAllAgents() {
    for (NavMeshAgent* a : agents) {
        // Agents already in the crowd keep their place, and inactive ones stay out.
        if (a->crowdIndex_ >= 0 || !a->isActiveAndEnabled()) continue;
        PlaceAgent(*a, AgentPosition(*a));
    }
}

// ---- internals: queries --------------------------------------------------------------------------------

bool NavMeshInternals::Nearest(Vector3 p, dtPolyRef& ref, Vector3& nearest) const {
    return Nearest(p, settings.queryExtents, ref, nearest);
}

bool NavMeshInternals::Nearest(Vector3 p, const Vector3& extents, dtPolyRef& ref, Vector3& nearest) const {
    // A search that finds no polygon in the box still counts as a success in Detour and leaves the
    // reference at 0, so both are tested. Points with NaN or infinite coordinates are turned away
    // before they reach the library.
    ref = 0;
    if (!query || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    if (dtStatusFailed(query->findNearestPoly(F(p), F(extents), &filter, &ref, F(nearest))) || ref == 0) return false;
    return true;
}

// Snaps both ends to the mesh, finds the chain of polygons between them and pulls it tight into
// corners. The result is false with an invalid status if an end is off the mesh or a search fails,
// and true with a partial status if the path stops short.
bool NavMeshInternals::CalculatePath(Vector3 from, Vector3 to, NavMeshPath& path) const {
    path.corners.clear();
    path.status = NavMeshPathStatus::PathInvalid;
    dtPolyRef startRef, endRef;
    Vector3 s, e;
    if (!Nearest(from, startRef, s) || !Nearest(to, endRef, e)) return false;
    constexpr int kMaxPath = 1024;
    // pathPolys and straight are buffers kept between calls to save allocations. Although the
    // method is const it writes to them, so two calls on the same object must not overlap.
    pathPolys.resize(kMaxPath);
    int n = 0;
    dtStatus st = query->findPath(startRef, endRef, F(s), F(e), &filter, pathPolys.data(), &n, kMaxPath);
    if (dtStatusFailed(st) || n == 0) return false;
    // When the target cannot be reached, Detour returns the way to the polygon nearest to it; the
    // last polygon then differs from endRef. The end point is moved onto that last polygon so that
    // the corners finish on the path.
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
    // Remembering the change count keeps WatchObstacles from treating the current position as a
    // move. Without a mesh nothing is carved yet; Bake carves the listed obstacles itself.
    o.lastChangeCount_ = o.transform().changeCount();
    if (o.carving && mesh) Carve(o);
}

void NavMeshInternals::RemoveObstacle(NavMeshObstacle& o) {
    // The last entry takes the place of the removed one, so the list does not keep its order.
    // Uncarve comes afterwards and marks the tiles, which are then rebuilt without this obstacle.
    auto it = std::find(obstacles.begin(), obstacles.end(), &o);
    if (it != obstacles.end()) {
        *it = obstacles.back();
        obstacles.pop_back();
    }
    Uncarve(o);
}

namespace {
// World shape of an obstacle as the tile rebuilds mark it.
struct ObstacleShape {
    bool cylinder = false;
    bool oriented = false;
    Vector3 center, half;  // box
    float yaw = 0;         // radians, oriented box
    Vector3 base;          // cylinder bottom centre
    float radius = 0, height = 0;
    Vector3 lo, hi;        // bounds
};

ObstacleShape ShapeOf(const NavMeshObstacle& o) {
    ObstacleShape s;
    const Transform& t = o.transform();
    Vector3 scale = t.lossyScale();
    // Mirrored objects have negative scales, which would otherwise give negative sizes.
    scale = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    Vector3 c = t.TransformPoint(o.center);
    if (o.shape == NavMeshObstacle::Shape::Capsule) {
        s.cylinder = true;
        // The marked shape is a round, upright cylinder, so the wider of the two sideways scales
        // counts: radius 0.5 under a scale of (2, 1, 3) gives 1.5. The object's rotation affects
        // only where the centre lands.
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
    // Upright to within about 0.8 degrees: such a box keeps its exact outline and is at most
    // turned about the vertical axis.
    if (up.y > 0.9999f) {
        Vector3 fwd = q * Vector3::forward();
        s.yaw = std::atan2(fwd.x, fwd.z);
        s.oriented = std::fabs(s.yaw) > 1e-4f;
        s.half = half;
        // 1.42 is just above the square root of 2, so r covers the corners at whatever yaw. Half
        // sizes of 2 and 1 give 2.84, while the corner really lies 2.24 from the centre.
        float r = s.oriented ? 1.42f * std::max(half.x, half.z) : 0;
        Vector3 ext = s.oriented ? Vector3{r, half.y, r} : half;
        s.lo = c - ext;
        s.hi = c + ext;
        return s;
    }
    // Tilted: the axis-aligned bounds of the turned box.
    Vector3 ax = q * Vector3{half.x, 0, 0}, ay = q * Vector3{0, half.y, 0}, az = q * Vector3{0, 0, half.z};
    // Adding the absolute parts of the three turned half axes gives the enclosing box. A cube of
    // half size 1 tilted 45 degrees about z gets 1.41 in x and y and stays 1 in z.
    Vector3 ext{std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
                std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
    s.half = ext;
    s.lo = c - ext;
    s.hi = c + ext;
    return s;
}

// `pad` grows the shape sideways: the static geometry is shrunk by the agents' radius, and a carved
// hole must keep their centres that far from the obstacle too.
CarveShape ToCarve(const ObstacleShape& o, float pad) {
    CarveShape c;
    auto put = [](float* d, Vector3 v) {
        d[0] = v.x;
        d[1] = v.y;
        d[2] = v.z;
    };
    const Vector3 grow{pad, 0, pad};
    if (o.cylinder) {
        c.kind = CarveShape::Kind::Cylinder;
        put(c.a, o.base);
        c.radius = o.radius + pad;
        c.height = o.height;
    } else if (o.oriented) {
        // Detour's marking takes the yaw as these two terms of the half-angle rotation.
        c.kind = CarveShape::Kind::OrientedBox;
        // Here a and b hold the centre and the half sizes; for the plain box below they hold the
        // lowest and highest corner.
        put(c.a, o.center);
        put(c.b, o.half + grow);
        // The two terms equal minus half the sine and half the cosine of the yaw: a quarter turn
        // gives -0.5 and 0.
        float coshalf = std::cos(0.5f * o.yaw), sinhalf = std::sin(-0.5f * o.yaw);
        c.rotAux[0] = coshalf * sinhalf;
        c.rotAux[1] = coshalf * coshalf - 0.5f;
    } else {
        put(c.a, o.center - o.half - grow);
        put(c.b, o.center + o.half + grow);
    }
    // Growing a turned box by pad on both sides moves its corners by up to pad times the square
    // root of 2, so the bounds grow by 1.42 times as much.
    put(c.lo, o.lo - grow * 1.42f);
    put(c.hi, o.hi + grow * 1.42f);
    return c;
}

// Compares x and z only, since a tile covers its column at whatever height. Bounds that merely
// touch count as overlapping.
bool Overlaps(const float* lo, const float* hi, float x0, float z0, float x1, float z1) {
    return !(hi[0] < x0 || lo[0] > x1 || hi[2] < z0 || lo[2] > z1);
}
}  // namespace

// Makes no hole by itself: it records the obstacle's bounds and marks the tiles, and MakeBatch
// passes the shape on to their rebuild.
void NavMeshInternals::Carve(NavMeshObstacle& o) {
    // Carving again first gives up the old place, so the hole there closes and the obstacle does
    // not count twice towards the limit.
    if (o.carved_) Uncarve(o);
    if (carvedCount >= params.maxObstacles) {
        if (!warnedObstacleFull) {
            warnedObstacleFull = true;
            LogWarning("navmesh: more than {} carving obstacles; '{}' does not carve (raise maxObstacles)",
                       params.maxObstacles, World::PathOf(o.gameObject()));
        }
        return;
    }
    ObstacleShape s = ShapeOf(o);
    o.carved_ = true;
    o.carvedAt_ = o.transform().position();
    const Vector3 grow{params.walkableRadius * 1.42f, 0, params.walkableRadius * 1.42f};
    o.carvedLo_ = s.lo - grow;
    o.carvedHi_ = s.hi + grow;
    o.lastChangeCount_ = o.transform().changeCount();
    ++carvedCount;
    // The margin of one cell matches the one MakeBatch uses when it looks for the obstacles of a
    // tile, so no tile that needs the shape is left unmarked.
    MarkTiles(o.carvedLo_, o.carvedHi_, params.cs, kPolygons);
}

void NavMeshInternals::Uncarve(NavMeshObstacle& o) {
    if (!o.carved_) return;
    o.carved_ = false;
    --carvedCount;
    // Uses the bounds stored when the hole was made, because the obstacle may have moved since.
    MarkTiles(o.carvedLo_, o.carvedHi_, params.cs, kPolygons);
}

void NavMeshInternals::WatchObstacles() {
    for (NavMeshObstacle* o : obstacles) {
        if (!o->carving) {
            Uncarve(*o);
            continue;
        }
        if (!o->carved_) {
            // Obstacles turned away by the limit come through here again each time, so one of them
            // takes a slot as soon as it is free.
            Carve(*o);
            continue;
        }
        uint32_t cc = o->transform().changeCount();
        if (cc == o->lastChangeCount_) continue;
        // Stored even when the move is too small to act on. The distance is taken from the place
        // last carved, not from the last check, so slow creeping adds up until it passes the
        // threshold.
        o->lastChangeCount_ = cc;
        if (Vector3::Distance(o->transform().position(), o->carvedAt_) < std::max(0.0f, o->carvingMoveThreshold)) continue;
        Carve(*o);
    }
}

// ---- internals: sources --------------------------------------------------------------------------------

void NavMeshInternals::AddSource(NavMeshSource& src) {
    sources.push_back(&src);
    src.hasBounds_ = false;
    src.lastChangeCount_ = src.transform().changeCount();
    if (mesh) TrackSource(src);
}

void NavMeshInternals::RemoveSource(NavMeshSource& src) {
    auto it = std::find(sources.begin(), sources.end(), &src);
    if (it != sources.end()) sources.erase(it);
    if (!mesh || !src.hasBounds_) return;
    src.hasBounds_ = false;
    // Without the stored scene geometry a tile cannot be voxelized again, so the whole scene is
    // baked instead.
    if (!sceneRest) bakeWanted = true;
    else MarkTiles(src.boundsLo_, src.boundsHi_, -1, kLayers);
}

// Marks the tiles under the source's old and new bounds for new layers.
void NavMeshInternals::TrackSource(NavMeshSource& src) {
    // Stored before the early returns, so that a source that yields no bounds is not gathered
    // again every frame.
    src.lastChangeCount_ = src.transform().changeCount();
    if (!sceneRest) {  // a mesh baked from explicit triangles has no scene to take the source into
        bakeWanted = true;
        return;
    }
    // The tiles under the old place are marked first, to lose the geometry that has left. A source
    // that is now disabled, empty or on another layer ends here without bounds.
    if (src.hasBounds_) MarkTiles(src.boundsLo_, src.boundsHi_, -1, kLayers);
    src.hasBounds_ = false;
    if (!src.isActiveAndEnabled() || !settings.walkableLayers.Contains(src.gameObject().layer())) return;
    NavMeshBuildInput in;
    src.Gather(in);
    if (in.vertices.empty()) return;
    // Starts inside out, so that the first vertex sets both corners.
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (size_t i = 0; i < in.vertices.size(); i += 3) {
        Vector3 v{in.vertices[i], in.vertices[i + 1], in.vertices[i + 2]};
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    // The side of a tile in world units. With 64 cells of 0.25 a tile is 16 wide and 4 tiles end
    // 64 from the origin, so a source reaching to 65 needs a whole bake.
    float tcs = static_cast<float>(params.tileSize) * params.cs;
    if (lo.x < params.orig[0] || lo.z < params.orig[2] || lo.y < params.orig[1] || hi.y > params.ymax ||
        hi.x > params.orig[0] + tcs * static_cast<float>(params.tilesX) ||
        hi.z > params.orig[2] + tcs * static_cast<float>(params.tilesZ)) {
        bakeWanted = true;  // beyond the baked grid: only a whole bake takes it in
        return;
    }
    src.boundsLo_ = lo;
    src.boundsHi_ = hi;
    src.hasBounds_ = true;
    MarkTiles(lo, hi, -1, kLayers);
}

void NavMeshInternals::WatchSources() {
    for (NavMeshSource* src : sources)
        if (src->transform().changeCount() != src->lastChangeCount_) TrackSource(*src);
}

// ---- internals: tile rebuilds --------------------------------------------------------------------------

// Marks the tiles whose area (grown by `pad`; < 0: the voxelization border) overlaps the bounds.
void NavMeshInternals::MarkTiles(Vector3 lo, Vector3 hi, float pad, uint8_t what) {
    if (!mesh || tileDirty.empty()) return;
    // Geometry just outside a tile still affects its voxels. With a walkable radius of 0.5 and
    // cells of 0.25 the border is 2 + 4 = 6 cells, or 1.5.
    if (pad < 0) pad = (std::ceil(params.walkableRadius / params.cs) + 4) * params.cs;
    float tcs = static_cast<float>(params.tileSize) * params.cs;
    // floor is needed because a plain cast would round positions just before the origin into tile
    // 0. Bounds wholly outside the grid leave an empty range after clamping, and the loops do
    // nothing.
    int x0 = std::max(0, static_cast<int>(std::floor((lo.x - pad - params.orig[0]) / tcs)));
    int x1 = std::min(params.tilesX - 1, static_cast<int>(std::floor((hi.x + pad - params.orig[0]) / tcs)));
    int z0 = std::max(0, static_cast<int>(std::floor((lo.z - pad - params.orig[2]) / tcs)));
    int z1 = std::min(params.tilesZ - 1, static_cast<int>(std::floor((hi.z + pad - params.orig[2]) / tcs)));
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            int i = z * params.tilesX + x;
            uint8_t& d = tileDirty[static_cast<size_t>(i)];
            // A tile is queued only on its first mark, so dirtyTiles holds no duplicates. Taking
            // the maximum keeps the larger job if both kinds are asked for, which requires the
            // constants to rank kClean, kPolygons, kLayers from low to high.
            if (d == kClean) dirtyTiles.push_back(i);
            d = std::max(d, what);
        }
}

// Takes up to maxTiles from the front of the queue and copies what their rebuild needs. This must
// run on the thread that owns the world, as it reads transforms and components; the worker then
// sees only the batch.
std::unique_ptr<TileRebuildBatch> NavMeshInternals::MakeBatch(size_t maxTiles) {
    auto batch = std::make_unique<TileRebuildBatch>();
    batch->generation = generation;
    batch->settings = settings;
    batch->params = params;
    batch->links = linkDefs;
    size_t n = std::min(maxTiles, dirtyTiles.size());
    bool layers = false;
    float tcs = static_cast<float>(params.tileSize) * params.cs;
    for (size_t k = 0; k < n; ++k) {
        int i = dirtyTiles[k];
        TileRebuild job;
        job.tx = i % params.tilesX;
        job.tz = i / params.tilesX;
        // A tile that needs new layers points at the batch's shared input, which RunBatch fills
        // later. The batch lives on the heap, so the address holds when its ownership moves. Other
        // tiles start from a copy of their stored layers.
        if (tileDirty[static_cast<size_t>(i)] == kLayers && sceneRest) layers = true, job.input = &batch->input;
        else job.layers = tileLayers[static_cast<size_t>(i)];
        // Clean as soon as it is taken, so a change that arrives during the rebuild queues the
        // tile again.
        tileDirty[static_cast<size_t>(i)] = kClean;
        float x0 = params.orig[0] + static_cast<float>(job.tx) * tcs - params.cs, x1 = x0 + tcs + 2 * params.cs;
        float z0 = params.orig[2] + static_cast<float>(job.tz) * tcs - params.cs, z1 = z0 + tcs + 2 * params.cs;
        for (NavMeshObstacle* o : obstacles)
            if (o->carved_ && Overlaps(F(o->carvedLo_), F(o->carvedHi_), x0, z0, x1, z1)) job.carve.push_back(ToCarve(ShapeOf(*o), params.walkableRadius));
        batch->jobs.push_back(std::move(job));
    }
    dirtyTiles.erase(dirtyTiles.begin(), dirtyTiles.begin() + static_cast<std::ptrdiff_t>(n));
    if (layers) {
        // The large unchanging part is shared by pointer, while the sources are gathered here
        // because they read live objects.
        batch->rest = sceneRest;
        for (NavMeshSource* src : sources)
            if (src->isActiveAndEnabled() && settings.walkableLayers.Contains(src->gameObject().layer()))
                src->Gather(batch->sources);
    }
    return batch;
}

namespace {
// Touches nothing but the batch, so it can run on a worker. Merging the geometry here keeps that
// large copy off the frame; base shifts the source indices past the vertices of `rest`, as in
// BakeFromScene with the order reversed.
void RunBatch(TileRebuildBatch& b, int threads) {
    if (b.rest) {
        b.input = *b.rest;
        const auto base = static_cast<int32_t>(b.input.vertices.size() / 3);
        b.input.vertices.insert(b.input.vertices.end(), b.sources.vertices.begin(), b.sources.vertices.end());
        for (int32_t i : b.sources.indices) b.input.indices.push_back(base + i);
        b.input.walkable.insert(b.input.walkable.end(), b.sources.walkable.begin(), b.sources.walkable.end());
    }
    RebuildTiles(b.settings, b.params, b.links, b.jobs, threads);
}
}  // namespace

// Swaps the rebuilt tiles into the mesh: all layers of a tile at once, so no frame sees half a tile.
void NavMeshInternals::ApplyBatch(TileRebuildBatch& batch) {
    // A batch started before the mesh was replaced or cleared describes another grid and is thrown
    // away.
    if (batch.generation != generation || !mesh) return;
    for (TileRebuild& job : batch.jobs) {
        // A tile whose rebuild failed keeps its old polygons, and only the first such error is
        // logged.
        if (!job.error.empty()) {
            if (!warnedRebuild) LogError("{}", job.error);
            warnedRebuild = true;
            continue;
        }
        const dtMeshTile* old[32];
        int n = mesh->getTilesAt(job.tx, job.tz, old, 32);
        for (int i = 0; i < n; ++i) mesh->removeTile(mesh->getTileRef(old[i]), nullptr, nullptr);
        for (std::vector<uint8_t>& data : job.meshes) {
            if (data.empty()) continue;
            // The mesh takes over the block and frees it with dtFree, so the vector's bytes are
            // copied into memory from dtAlloc.
            auto* copy = static_cast<unsigned char*>(dtAlloc(data.size(), DT_ALLOC_PERM));
            if (!copy) continue;
            std::memcpy(copy, data.data(), data.size());
            if (dtStatusFailed(mesh->addTile(copy, static_cast<int>(data.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(copy);
                bakeWanted = true;  // more layers than the mesh has room for
            }
        }
        // Only jobs that voxelized again bring new layers; they become the starting point for
        // later obstacle and link changes to this tile.
        if (job.input) tileLayers[static_cast<size_t>(job.tz * params.tilesX + job.tx)] = std::move(job.layers);
        ++tilesRebuilt;
    }
    planStarted = false;  // the search in progress may have visited replaced tiles: it starts again
    ReplanAgents();
}

// Agents whose corridors ran through a replaced tile, or whose paths stopped short of their targets (a
// way may have opened), plan again.
void NavMeshInternals::ReplanAgents() {
    if (!crowd) return;
    for (NavMeshAgent* a : agents) {
        // Agents that are idle, have arrived or are crossing a link are left alone; the next check
        // passes over targets still being worked out.
        if (a->crowdIndex_ < 0 || !a->hasDestination_ || a->arrived_ || a->linkPhase_ != NavMeshAgent::LinkPhase::None)
            continue;
        const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
        const dtPolyRef* path = ag->corridor.getPath();
        const int count = ag->corridor.getPathCount();
        // A corridor that does not end at the target polygon is a partial path, and a target
        // reference that is no longer valid lay in a replaced tile. Either asks for a new plan, as
        // does a stale polygon along the way.
        bool replan = count == 0 || path[count - 1] != ag->targetRef || !mesh->isValidPolyRef(ag->targetRef);
        for (int i = 0; i < count && !replan; ++i) replan = !mesh->isValidPolyRef(path[i]);
        if (!replan) continue;
        dtPolyRef ref;
        Vector3 nearest;
        // If nothing lies near the destination now, the agent keeps its present corridor.
        if (!Nearest(a->destination_, ref, nearest)) continue;
        if (crowd->requestMoveTarget(a->crowdIndex_, ref, F(nearest))) a->requestPending_ = true;
    }
}

// Keeps at most one batch in flight. It returns at once while the worker is busy; otherwise it
// applies the finished batch and starts the next in the same call.
void NavMeshInternals::PumpRebuilds(size_t maxTiles) {
    if (inFlight.valid()) {
        if (inFlight.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        std::unique_ptr<TileRebuildBatch> done = inFlight.get();
        ApplyBatch(*done);
    }
    if (dirtyTiles.empty() || !mesh) return;
    // MakeBatch sits in the lambda's capture, so it runs here on the calling thread before the
    // worker starts. Inside the body it would read the world from the worker.
    inFlight = std::async(std::launch::async, [b = MakeBatch(std::max<size_t>(1, maxTiles))]() mutable {
        RunBatch(*b, 1);  // one worker: the frame's own threads are busy with the game
        return std::move(b);
    });
}

// Blocks until no tile is dirty. The batch in flight is applied first, so that its older tiles
// cannot overwrite the newer ones built below.
void NavMeshInternals::FlushRebuilds() {
    if (inFlight.valid()) {
        std::unique_ptr<TileRebuildBatch> done = inFlight.get();
        ApplyBatch(*done);
    }
    while (!dirtyTiles.empty() && mesh) {
        std::unique_ptr<TileRebuildBatch> batch = MakeBatch(dirtyTiles.size());
        // Starting several workers is kept for batches of more than 4 tiles.
        RunBatch(*batch, batch->jobs.size() > 4 ? EffectiveThreads(settings.threads) : 1);
        ApplyBatch(*batch);
    }
}

// Waits for the worker but discards what it built, then forgets the marks, so nothing made for the
// old state reaches the mesh.
void NavMeshInternals::DropRebuilds() {
    if (inFlight.valid()) inFlight.wait();
    inFlight = {};
    dirtyTiles.clear();
    std::fill(tileDirty.begin(), tileDirty.end(), kClean);
}

// A finished batch that has not been applied yet still counts as work, because its future stays
// valid until get is called.
bool NavMeshInternals::RebuildsIdle() const { return dirtyTiles.empty() && !inFlight.valid(); }

// ---- internals: links ----------------------------------------------------------------------------------

uint32_t NavMeshInternals::AddLink(OffMeshLink& l) {
    // The first empty slot is reused and the others stay where they are, so the ids of the
    // existing links do not shift.
    size_t slot = 0;
    while (slot < links.size() && links[slot]) ++slot;
    if (slot == links.size()) links.push_back(nullptr);
    links[slot] = &l;
    l.id_ = static_cast<uint32_t>(slot + 1);
    CollectLinks();
    return l.id_;
}

void NavMeshInternals::RemoveLink(OffMeshLink& l) {
    // Checks that the slot really holds this link, so removing one that was not added, or removing
    // it twice, does nothing. The slot is emptied, not erased, to keep the other ids.
    if (l.id_ == 0 || l.id_ > links.size() || links[l.id_ - 1] != &l) return;
    links[l.id_ - 1] = nullptr;
    CollectLinks();
}

// A zero margin marks just the tile under the start, the one that stores the link; its layers are
// unchanged, so new polygons are enough.
void NavMeshInternals::MarkLinkTile(Vector3 start) { MarkTiles(start, start, 0, kPolygons); }

void NavMeshInternals::WatchLinks() {
    for (OffMeshLink* l : links)
        if (l && l->activated != l->activatedApplied_) {
            // CollectLinks goes through the whole list and updates activatedApplied_ for each
            // link, so one difference is enough to stop looking.
            CollectLinks();
            break;
        }
}

}  // namespace engine
