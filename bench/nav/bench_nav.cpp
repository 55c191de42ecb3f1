// Navmesh bake (fresh and from the cache), crowd steps and obstacle carving.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "bench/stress/StressLayout.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"

using namespace engine;


namespace {

// Measures the navigation service on a flat walled course: baking, stepping a crowd, carving
// obstacles, and rerouting agents around a sudden block. Every benchmark makes its own World,
// takes the NavMesh from it and bakes before it adds agents or obstacles. Most of the geometry
// comes from Course, whose seeded generator gives the same layout in each run, so timings can be
// compared. Sizes are passed as full extents and halved here for AddBox. Setup and warm-up frames
// run before the measured loop or while timing is paused.
void Box(NavMeshBuildInput& in, Vector3 center, Vector3 size, bool walkable = true) {
    in.AddBox(Matrix4x4::identity(), center, size * 0.5f, walkable);
}

struct Lcg {
    uint32_t x;
    float Next() {
        // The unsigned arithmetic wraps at 2^32, which serves as the generator's modulus. The next
        // value depends on x alone, so equal seeds give equal sequences.
        x = 1664525u * x + 1013904223u;
        return static_cast<float>(x) / 4294967296.0f;
    }
};

// A square course of `side` units with walls and `obstacles` unit boxes on a 2-unit grid that keeps
// every fifth row and column free, as the stress scene lays them out.
NavMeshBuildInput Course(float side, int obstacles, uint32_t seed = 1) {
    NavMeshBuildInput in;
    float h = side * 0.5f;
    // The slab is centred half a unit down, which puts its walking surface at y = 0.
    Box(in, {0, -0.5f, 0}, {side, 1, side});
    // For side 200 the wall centre is at 100.5 and its inner face at 100, flush with the edge of
    // the floor. The extra 2 units of length close the corners.
    Box(in, {h + 0.5f, 1, 0}, {1, 2, side + 2}, false);
    Box(in, {-h - 0.5f, 1, 0}, {1, 2, side + 2}, false);
    Box(in, {0, 1, h + 0.5f}, {side + 2, 2, 1}, false);
    Box(in, {0, 1, -h - 0.5f}, {side + 2, 2, 1}, false);
    int cells = static_cast<int>(side / 2);
    std::vector<int> free;
    // Rows and columns with index % 5 == 2 stay clear as lanes. With side 200 there are 100 cells
    // per axis, 80 of them usable, so 6,400 cells can take a box.
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j)
            if (i % 5 != 2 && j % 5 != 2) free.push_back(i * cells + j);
    Lcg rng{seed};
    // A request for more boxes than there are usable cells is cut down to the number of cells.
    int n = std::min<int>(obstacles, static_cast<int>(free.size()));
    // A partial Fisher-Yates shuffle: slot i takes a random pick from the entries not used yet, so
    // no cell gets two boxes and the work stops after n picks.
    for (int i = 0; i < n; ++i) {
        int j = i + static_cast<int>(rng.Next() * static_cast<float>(free.size() - static_cast<size_t>(i)));
        std::swap(free[static_cast<size_t>(i)], free[static_cast<size_t>(j)]);
        int c = free[static_cast<size_t>(i)];
        // Undoes the i * cells + j packing. With 100 cells, c = 307 is row 3, column 7, which
        // lands at x = -100 + 1 + 6 = -93 and z = -100 + 1 + 14 = -85.
        Box(in, {-h + 1 + 2.0f * static_cast<float>(c / cells), 0.5f, -h + 1 + 2.0f * static_cast<float>(c % cells)}, {1, 1, 1});
    }
    return in;
}

// Shared by all the bakes here so that their results are comparable. The agents created below have
// radius 0.3, less than the 0.4 baked in, so the mesh leaves them some margin.
NavMeshBuildSettings StressSettings(int threads) {
    NavMeshBuildSettings s;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    s.agentRadius = 0.4f;
    s.agentHeight = 1.8f;
    s.agentMaxClimb = 0.3f;
    s.threads = threads;
    return s;
}

// The process id keeps simultaneous runs from deleting each other's cache. Within one process the
// path stays the same, so removal hits the directory the NavMesh was given.
std::string BenchCacheDir() {
    return (std::filesystem::temp_directory_path() / ("foam_bench_navcache_" + std::to_string(getpid()))).string();
}

// Arguments: course side, obstacles, worker threads (0: the machine's).
void BM_BakeFresh(benchmark::State& state) {
    NavMeshBuildInput in = Course(static_cast<float>(state.range(0)), static_cast<int>(state.range(1)));
    NavMeshBuildSettings s = StressSettings(static_cast<int>(state.range(2)));
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    for (auto _ : state) {
        std::string error;
        if (!nav.Bake(s, in, &error)) state.SkipWithError(error.c_str());
    }
    // These describe the last bake only, which stands for the others because the input and
    // settings never change within a run.
    state.counters["tiles"] = nav.lastBake().tiles;
    state.counters["polys"] = nav.lastBake().polygons;
    state.counters["threads"] = nav.lastBake().threads;
}
// Each obstacle count runs with one worker and with the machine's number, so a pair of rows shows
// what threading gains.
BENCHMARK(BM_BakeFresh)
    ->Args({200, 500, 1})
    ->Args({200, 500, 0})
    ->Args({200, 2000, 1})
    ->Args({200, 2000, 0})
    ->Args({200, 5000, 1})
    ->Args({200, 5000, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

void BM_BakeFromCache(benchmark::State& state) {
    NavMeshBuildInput in = Course(static_cast<float>(state.range(0)), static_cast<int>(state.range(1)));
    NavMeshBuildSettings s = StressSettings(0);
    World world;
    NavMesh& nav = NavMesh::Of(world);
    // Leftovers are cleared so that the first bake has to fill the cache itself.
    std::filesystem::remove_all(BenchCacheDir());
    nav.SetCacheDirectory(BenchCacheDir());
    std::string error;
    nav.Bake(s, in, &error);  // writes the cache
    for (auto _ : state) {
        nav.Bake(s, in, &error);
        // Without this check a cache miss would quietly report the time of a full bake as the time
        // of a cached one.
        if (!nav.lastBake().fromCache) state.SkipWithError("the cache was not used");
    }
    std::filesystem::remove_all(BenchCacheDir());
}
BENCHMARK(BM_BakeFromCache)->Args({200, 500})->Args({200, 2000})->Unit(benchmark::kMillisecond);

// Agents crossing the course back and forth; one iteration is one frame of the navigation service.
void BM_CrowdStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    NavMeshBuildSettings s = StressSettings(0);
    std::string error;
    if (!nav.Bake(s, Course(200, 2000), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        // Lanes are the columns with index % 5 == 2: x = -99 + 2 * (5k + 2).
        float x = -95.0f + 10.0f * static_cast<float>(i % 19);
        auto& go = world.CreateGameObject("Agent");
        // Nineteen agents share a row and the rows are 2 units apart: 100 agents fill z from -90
        // to -80.
        go.transform().SetPosition({x, 0, -90.0f + static_cast<float>(i / 19) * 2});
        auto& a = go.AddComponent<NavMeshAgent>();
        a.speed = 6;
        a.radius = 0.3f;
        // The mirrored x is a lane centre as well: -95 + 10k becomes -95 + 10(19 - k). Start and
        // goal are therefore both clear of boxes.
        a.SetDestination({-x, 0, 90});
        agents.push_back(&a);
    }
    const float dt = 1.0f / 60.0f;
    for (int i = 0; i < 60; ++i) nav.PostUpdate(world, dt);  // paths found, everyone moving
    int frame = 0;
    uint64_t allocs = 0;
    for (auto _ : state) {
        // The counter is read right around the update, so allocations made by SetDestination
        // during the paused part are left out.
        uint64_t before = bench::AllocationCount();
        nav.PostUpdate(world, dt);
        allocs += bench::AllocationCount() - before;
        // Once per simulated second, off the clock, agents close to their goal are sent to the
        // other end, so the crowd keeps walking however many iterations run. Agents still waiting
        // for a path are left alone.
        if (++frame % 60 == 0) {
            state.PauseTiming();
            for (NavMeshAgent* a : agents)
                if (!a->pathPending() && a->remainingDistance() < 1.0f) {
                    Vector3 p = a->transform().position();
                    a->SetDestination({-p.x, 0, p.z > 0 ? -90.0f : 90.0f});
                }
            state.ResumeTiming();
        }
    }
    // An item is one agent for one frame, which makes the rate comparable between the 30 and 100
    // agent runs.
    state.SetItemsProcessed(state.iterations() * count);
    int moving = 0;
    // Counts agents faster than 1 unit per second at the end; a low figure means the timing
    // covered a mostly idle crowd.
    for (NavMeshAgent* a : agents) moving += a->velocity().magnitude() > 1.0f;
    state.counters["moving"] = moving;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CrowdStep)->Arg(30)->Arg(100)->Unit(benchmark::kMicrosecond);

// One obstacle switched on or off per frame somewhere on a course with 2,000 carving obstacles.
void BM_CarveToggle(benchmark::State& state) {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    NavMeshBuildSettings s = StressSettings(0);
    s.maxObstacles = 4096;
    std::string error;
    // The course is baked without boxes, since the crates come in afterwards as carving obstacles.
    if (!nav.Bake(s, Course(200, 0), &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<NavMeshObstacle*> obstacles;
    Lcg rng{7};
    for (int i = 0; i < 2000; ++i) {
        auto& go = world.CreateGameObject("Crate");
        // Braced initialisers are evaluated left to right, so x takes the first draw and z the
        // second. Seed 7 is also used by BM_CarveInitial, which gives both benchmarks the same
        // crates.
        go.transform().SetPosition({-95 + 190 * rng.Next(), 0.5f, -95 + 190 * rng.Next()});
        obstacles.push_back(&go.AddComponent<NavMeshObstacle>());
    }
    // Carves the initial 2,000 crates now; otherwise the first measured frames would carry that
    // work.
    nav.FlushObstacles();
    const float dt = 1.0f / 60.0f;
    size_t k = 0;
    for (auto _ : state) {
        // Goes round the list: the first 2,000 iterations switch crates off, the next 2,000 switch
        // them on again.
        NavMeshObstacle* o = obstacles[k++ % obstacles.size()];
        o->SetEnabled(!o->enabled());
        nav.PostUpdate(world, dt);
    }
}
BENCHMARK(BM_CarveToggle)->Unit(benchmark::kMicrosecond);

// Flushing 2,000 carving obstacles into a fresh mesh (what a scene load with that many costs).
void BM_CarveInitial(benchmark::State& state) {
    for (auto _ : state) {
        // The world, bake and crates are rebuilt off the clock in every iteration, because a flush
        // leaves nothing pending for a second one to measure.
        state.PauseTiming();
        World world;
        NavMesh& nav = NavMesh::Of(world);
        nav.SetCacheDirectory("");
        std::string error;
        nav.Bake(StressSettings(0), Course(200, 0), &error);
        Lcg rng{7};
        for (int i = 0; i < 2000; ++i) {
            auto& go = world.CreateGameObject("Crate");
            go.transform().SetPosition({-95 + 190 * rng.Next(), 0.5f, -95 + 190 * rng.Next()});
            go.AddComponent<NavMeshObstacle>();
        }
        state.ResumeTiming();
        nav.FlushObstacles();
    }
}
BENCHMARK(BM_CarveInitial)->Unit(benchmark::kMillisecond)->Iterations(2);

// The stress course (200 movers' worth of space, 5,000 boxes, 100 agents crossing it). One iteration: a
// 2 x 2 x 2 carving obstacle appears three units ahead of a walking agent; frames run until the carved
// tiles are in and every agent has its path again. Reported: the time and frames that took, the longest
// frame meanwhile, and whether the agent stepped into the obstacle's footprint.
void BM_ObstacleInTheWay(benchmark::State& state) {
    stress::StressParams p;
    p.movers = 200;
    p.obstacles = 5000;
    p.agents = 100;
    stress::StressLayout layout;
    std::string error;
    if (!stress::BuildStressLayout(p, layout, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    NavMeshBuildInput in;
    // The same floor and walls as Course(200, ...), written out because the box positions come
    // from the shared stress layout instead.
    Box(in, {0, -0.5f, 0}, {200, 1, 200});
    Box(in, {100.5f, 1, 0}, {1, 2, 202}, false);
    Box(in, {-100.5f, 1, 0}, {1, 2, 202}, false);
    Box(in, {0, 1, 100.5f}, {202, 2, 1}, false);
    Box(in, {0, 1, -100.5f}, {202, 2, 1}, false);
    for (const Vector3& c : layout.obstacles) Box(in, c, {1, 1, 1});
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    nav.pathIterationsPerFrame = static_cast<int>(state.range(0));
    if (!nav.Bake(StressSettings(0), in, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<NavMeshAgent*> agents;
    for (const Vector3& c : layout.agents) {
        auto& go = world.CreateGameObject("Agent");
        go.transform().SetPosition({c.x, 0, c.z});
        auto& a = go.AddComponent<NavMeshAgent>();
        a.speed = 6;
        a.radius = 0.3f;
        agents.push_back(&a);
    }
    auto& blockGo = world.CreateGameObject("Block");
    auto& block = blockGo.AddComponent<NavMeshObstacle>();
    block.size = {2, 2, 2};
    // The block stays off while the agents get under way and is switched on only inside the
    // measured part.
    block.SetEnabled(false);
    const float dt = 1.0f / 60.0f;
    // Gives a new goal to agents that have no path or are within 2 units of the old one. The goal
    // is the position mirrored through the centre: (40, -30) goes to (-40, 30).
    auto sendAcross = [&] {
        for (NavMeshAgent* a : agents)
            if (!a->hasPath() || a->remainingDistance() < 2) {
                Vector3 q = a->transform().position();
                a->SetDestination({-q.x, 0, -q.z});
            }
    };
    sendAcross();
    // Two simulated seconds for the agents to find their first paths and get moving.
    for (int i = 0; i < 120; ++i) world.Step(dt);

    using Clock = std::chrono::steady_clock;
    double totalMs = 0, worstFrame = 0;
    int64_t frames = 0, intrusions = 0;
    size_t k = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Takes the previous block away, restores the mesh under it and lets half a second pass,
        // so each iteration starts from an unblocked crowd.
        block.SetEnabled(false);
        nav.FlushObstacles();
        sendAcross();
        for (int i = 0; i < 30; ++i) world.Step(dt);
        NavMeshAgent* walker = nullptr;
        // Looks for an agent moving at more than half its top speed of 6. Since k carries over
        // between iterations, the search resumes after the last agent picked and the block falls
        // on different ones.
        for (size_t tries = 0; tries < agents.size() && !walker; ++tries, ++k)
            if (agents[k % agents.size()]->velocity().magnitude() > 3) walker = agents[k % agents.size()];
        if (!walker) walker = agents[k++ % agents.size()];
        Vector3 v = walker->velocity();
        // Dropping the vertical part makes the 3 units count along the ground.
        v.y = 0;
        Vector3 at = walker->transform().position() + v.normalized() * 3.0f;
        // The block reaches 1 unit each way, so an agent walking along an axis has 2 units left:
        // at speed 6 that is a third of a second, or 20 frames. Height 1 stands it on the floor.
        blockGo.transform().SetPosition({at.x, 1, at.z});
        state.ResumeTiming();

        Clock::time_point start = Clock::now();
        block.SetEnabled(true);
        bool done = false;
        // The cap of 600 frames, ten simulated seconds, ends the wait even if some path never
        // arrives.
        for (int f = 0; f < 600 && !done; ++f) {
            Clock::time_point t0 = Clock::now();
            world.Step(dt);
            worstFrame = std::max(worstFrame, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            ++frames;
            Vector3 w = walker->transform().position();
            // Tests the agent's centre against the block's half size of 1, ignoring the agent's
            // radius. It counts frames, so one agent standing inside for five frames adds five.
            if (std::fabs(w.x - at.x) < 1 && std::fabs(w.z - at.z) < 1) ++intrusions;
            // Both conditions are needed: until the carve is in, the absence of pending paths does
            // not show that agents have reacted to the block.
            done = nav.obstaclesUpToDate() && std::none_of(agents.begin(), agents.end(), [](NavMeshAgent* a) {
                       return a->pathPending();
                   });
        }
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    // Time and frames are averages per iteration, while max_frame_ms is the worst frame of the run
    // and intrusions is a total.
    const auto n = static_cast<double>(state.iterations());
    state.counters["until_pathed_ms"] = totalMs / n;
    state.counters["frames"] = static_cast<double>(frames) / n;
    state.counters["max_frame_ms"] = worstFrame;
    state.counters["intrusions"] = static_cast<double>(intrusions);
}
// Argument: NavMesh::pathIterationsPerFrame.
BENCHMARK(BM_ObstacleInTheWay)->Arg(1024)->Arg(2048)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
