#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Steps frames until the tile rebuilds on the worker are in (a frame or a few at 60 Hz; frames here run
// much faster, so each one waits a moment). False when they never arrive.
bool StepUntilRebuilt(World& world, NavMesh& nav) {
    for (int i = 0; i < 5000; ++i) {
        world.Step(kDt);
        if (nav.obstaclesUpToDate()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// Adds an axis-aligned box given by its min and max corners.
void Box(NavMeshBuildInput& in, Vector3 lo, Vector3 hi, bool walkable = true) {
    in.AddBox(Matrix4x4::identity(), (lo + hi) * 0.5f, (hi - lo) * 0.5f, walkable);
}

// Unique per process: suites of several build trees may run at once.
std::string TempDir(const std::string& name) {
    std::string dir = ::testing::TempDir() + "foam_nav_" + name + "_" + std::to_string(getpid());
    std::filesystem::remove_all(dir);
    return dir;
}

struct NavFixture : ::testing::Test {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    NavMeshBuildSettings settings;
    NavMeshBuildInput input;

    NavFixture() {
        nav.SetCacheDirectory("");
        settings.agentRadius = 0.4f;
        settings.cellSize = 0.2f;
        settings.cellHeight = 0.1f;
        settings.tileSize = 32;
        Box(input, {-10, -1, -10}, {10, 0, 10});  // floor, top at y = 0
    }
    void Bake() {
        std::string error;
        ASSERT_TRUE(nav.Bake(settings, input, &error)) << error;
    }
    NavMeshAgent& Agent(Vector3 at, const char* name = "Agent") {
        auto& go = world.CreateGameObject(name);
        go.transform().SetPosition(at);
        return go.AddComponent<NavMeshAgent>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    // Steps until `done` or `seconds` pass; returns whether `done` became true.
    template <typename F>
    bool RunUntil(float seconds, F done) {
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            world.Step(kDt);
            if (done()) return true;
        }
        return false;
    }
};

}  // namespace

// The nearest mesh point within the distance, whether it lies straight below the point, beside it
// at another height, or far to the side; nothing when the nearest is farther than the distance.
TEST_F(NavFixture, SamplePositionFindsTheNearestPointWithinTheDistance) {
    Box(input, {3, 0, 3}, {7, 1.5f, 7});  // a platform, its top at 1.5 (walkable to 0.4 from its edges)
    Bake();
    struct Case {
        Vector3 at;
        float maxDistance;
        bool found;
        Vector3 expected;
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 0}, 6, true, {0, 0, 0}, 0},
        {{12, 0, 0}, 6, true, {9.4f, 0, 0}, 2.6f},      // off the floor's edge (kept 0.4 + a cell back)
        {{5, 3, 5}, 6, true, {5, 1.5f, 5}, 1.5f},       // above the platform
        {{0, 3, 0}, 6, true, {0, 0, 0}, 3},             // above the floor, nothing else near
        {{2.6f, 1.5f, 5}, 6, true, {3.4f, 1.5f, 5}, 0.8f},  // beside the platform's top: its edge, not the floor
        {{2.2f, 2.5f, 5}, 6, true, {3.4f, 1.5f, 5}, 1.56f},  // the edge, though the floor lies straight below
        {{12, 0, 0}, 2.5f, false, {}, 0},
        {{30, 0, 0}, 6, false, {}, 0},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        ASSERT_EQ(nav.SamplePosition(c.at, hit, c.maxDistance), c.found) << c.at.x << "," << c.at.y << "," << c.at.z;
        if (!c.found) continue;
        EXPECT_LT(Vector3::Distance(hit.position, c.expected), 0.15f) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_NEAR(hit.distance, c.distance, 0.15f) << c.at.x << "," << c.at.y << "," << c.at.z;
    }
}

// The usage example: an agent walks around a wall to its destination and stops short of it.
TEST_F(NavFixture, AgentWalksAroundAWallAndStopsWithinStoppingDistance) {
    Box(input, {-0.25f, 0, -5}, {0.25f, 2, 5}, false);  // wall across the straight line
    Bake();
    NavMeshAgent& agent = Agent({-5, 0, 0});
    agent.speed = 4;
    agent.stoppingDistance = 0.5f;
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    EXPECT_TRUE(agent.pathPending());
    Frames(1);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
    float first = agent.remainingDistance();
    EXPECT_GT(first, 10.5f);  // around the wall, longer than the straight 10
    float widest = 0, last = first;
    for (int i = 0; i < 600; ++i) {
        world.Step(kDt);
        widest = std::max(widest, std::fabs(agent.transform().position().z));
        if (i % 30 == 29 && last > agent.stoppingDistance) {  // shrinks every half second until it arrives
            EXPECT_LT(agent.remainingDistance(), last) << "at frame " << i;
            last = agent.remainingDistance();
        }
        EXPECT_LE(agent.velocity().magnitude(), agent.speed + 0.01f);
    }
    Vector3 p = agent.transform().position();
    EXPECT_LE(Vector3::Distance(p, {5, 0, 0}), agent.stoppingDistance + 0.05f);
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance);
    EXPECT_GT(widest, 5.0f);  // it went round an end of the wall
    EXPECT_LT(agent.velocity().magnitude(), 0.05f);
    EXPECT_NEAR(p.y, 0, 0.02f);  // on the floor, not a voxel above it
}

TEST_F(NavFixture, AgentsReachDestinationsRightAtTheEdgeOfTheMesh) {
    // Destinations snapped to the mesh next to a wall or the floor's edge: steering keeps a radius from
    // edges, which must not leave the agent short of such a destination.
    Box(input, {-10, 0, 2}, {10, 2, 2.5f}, false);  // a wall along the corridor
    Bake();
    struct Case {
        Vector3 from, to;
    };
    for (auto c : {Case{{-6, 0, -3}, {6, 0, 1.9f}}, Case{{6, 0, -3}, {-9.9f, 0, -9.9f}}, Case{{0, 0, -6}, {9.9f, 0, 0}}}) {
        NavMeshAgent& agent = Agent(c.from);
        agent.speed = 4;
        agent.stoppingDistance = 0;
        ASSERT_TRUE(agent.SetDestination(c.to));
        Frames(1);
        Vector3 goal = agent.destination();  // where the destination landed on the mesh
        Frames(600);
        Vector3 p = agent.transform().position();
        EXPECT_LE(Vector3::Distance({p.x, 0, p.z}, {goal.x, 0, goal.z}), 0.1f)
            << "from (" << c.from.x << ", " << c.from.z << ") to (" << goal.x << ", " << goal.z << ")";
        world.DestroyImmediate(&agent.gameObject());
    }
}

TEST_F(NavFixture, StoppedAgentsHoldAndResumeAndSpeedChangesTakeHold) {
    Bake();
    NavMeshAgent& agent = Agent({-8, 0, 0});
    agent.speed = 3;
    agent.SetDestination({8, 0, 0});
    Frames(60);
    agent.isStopped = true;
    Frames(60);  // brakes within a second
    Vector3 held = agent.transform().position();
    Frames(30);
    EXPECT_LT(Vector3::Distance(held, agent.transform().position()), 0.01f);
    EXPECT_LT(agent.velocity().magnitude(), 0.01f);
    agent.isStopped = false;
    agent.speed = 6;
    Frames(60);
    EXPECT_GT(agent.velocity().magnitude(), 5.0f);
    // With no stopping distance it ends on its destination, and the remaining distance reads 0 there.
    EXPECT_TRUE(RunUntil(5, [&] { return agent.remainingDistance() == 0; }));
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {8, 0, 0}), 0.02f);
}

TEST_F(NavFixture, BaseOffsetAndExternalMovesAndWarp) {
    Bake();
    NavMeshAgent& agent = Agent({0, 0, 0});
    agent.baseOffset = 1.0f;
    Frames(1);
    EXPECT_NEAR(agent.transform().position().y, 1.0f, 0.15f);
    // Moving the transform from outside takes the agent along, and it keeps its destination.
    agent.SetDestination({6, 0, 6});
    Frames(2);
    agent.transform().SetPosition({-6, 1, -6});
    Frames(1);
    EXPECT_LT(Vector3::Distance(agent.nextPosition(), {-6, 0, -6}), 0.3f);
    // A small push slides it along the mesh and it carries on along its path.
    Frames(30);
    agent.transform().SetPosition(agent.transform().position() + Vector3{0.5f, 0, 0});
    Vector3 pushed = agent.transform().position();
    Frames(1);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(Vector3::Distance(agent.transform().position(), pushed), 0.2f);
    EXPECT_TRUE(RunUntil(10, [&] { return Vector3::Distance(agent.nextPosition(), {6, 0, 6}) < 0.2f; }));
    // Warp drops the path.
    EXPECT_TRUE(agent.Warp({3, 0, -3}));
    EXPECT_FALSE(agent.hasPath());
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {3, 1, -3}), 0.2f);
    Frames(30);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {3, 1, -3}), 0.2f);
    EXPECT_FALSE(agent.Warp({50, 0, 50}));  // far from any navmesh
}

TEST_F(NavFixture, DisablingAndEnablingKeepsThePosition) {
    Bake();
    NavMeshAgent& agent = Agent({-4, 0, 2});
    agent.SetDestination({4, 0, 2});
    Frames(40);
    Vector3 before = agent.transform().position();
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    Frames(30);
    EXPECT_EQ(agent.transform().position(), before);  // free: nothing drives it
    agent.transform().SetPosition(before + Vector3{0, 0, 1});  // a physics hand-over moves it meanwhile
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.hasPath());
    Frames(10);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), before + Vector3{0, 0, 1}), 0.05f);
    EXPECT_EQ(nav.agentCount(), 1u);
}

// Two rooms joined by a corridor; an obstacle in the corridor cuts one off while it is enabled.
TEST_F(NavFixture, CarvingObstacleBlocksThenFreesACorridor) {
    input.Clear();
    Box(input, {-10, -1, -4}, {-2, 0, 4});
    Box(input, {2, -1, -4}, {10, 0, 4});
    Box(input, {-2, -1, -1}, {2, 0, 1});  // corridor, 2 wide
    Bake();
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    auto& block = world.CreateGameObject("Splitter");
    block.transform().SetPosition({0, 1, 0});
    auto& obstacle = block.AddComponent<NavMeshObstacle>();
    obstacle.size = {1, 2, 3};
    nav.FlushObstacles();
    EXPECT_TRUE(nav.obstaclesUpToDate());
    ASSERT_TRUE(nav.CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(path.corners.back().x, 0);

    // An agent sent across waits at the cut; once the obstacle goes, it walks on.
    NavMeshAgent& agent = Agent({-6, 0, 0});
    agent.SetDestination({6, 0, 0});
    Frames(240);
    EXPECT_LT(agent.transform().position().x, 0);
    obstacle.SetEnabled(false);
    EXPECT_TRUE(StepUntilRebuilt(world, nav));
    ASSERT_TRUE(nav.CalculatePath({-6, 0, 0}, {6, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    agent.SetDestination({6, 0, 0.01f});  // game code sets it every frame; this asks for a fresh path
    EXPECT_TRUE(RunUntil(10, [&] { return agent.transform().position().x > 5.5f; }));
}

TEST_F(NavFixture, MovingObstacleCarvesWhereItIs) {
    Bake();
    auto& go = world.CreateGameObject("Crate");
    go.transform().SetPosition({-5, 0.5f, 0});
    auto& obstacle = go.AddComponent<NavMeshObstacle>();
    obstacle.shape = NavMeshObstacle::Shape::Capsule;
    obstacle.radius = 1;
    nav.FlushObstacles();
    NavMeshHit hit;
    auto blocked = [&](Vector3 p) {
        if (!nav.SamplePosition(p, hit, 0.5f)) return true;
        return Vector2::Distance({hit.position.x, hit.position.z}, {p.x, p.z}) > 0.05f;
    };
    EXPECT_TRUE(blocked({-5, 0, 0}));
    EXPECT_TRUE(blocked({-3.8f, 0, 0}));   // 0.2 wu off its side: within the agent radius (0.4)
    EXPECT_FALSE(blocked({-3.4f, 0, 0}));  // 0.6 wu off: free
    go.transform().SetPosition({5, 0.5f, 0});
    Frames(1);
    nav.FlushObstacles();
    EXPECT_FALSE(blocked({-5, 0, 0}));
    EXPECT_TRUE(blocked({5, 0, 0}));
}

// Two platforms with a gap; a link joins them. A manual agent stops on the link for the game to move it.
TEST_F(NavFixture, OffMeshLinkAcrossAGapIsReportedAndCompleted) {
    input.Clear();
    Box(input, {-8, -1, -3}, {-1, 0, 3});
    Box(input, {1, -1, -3}, {8, 0, 3});
    auto& linkGo = world.CreateGameObject("Jump");
    auto& link = linkGo.AddComponent<OffMeshLink>();
    link.startPoint = {-1.5f, 0, 0};
    link.endPoint = {1.5f, 0, 0};
    Bake();
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    NavMeshAgent& agent = Agent({-5, 0, 0});
    agent.autoTraverseOffMeshLink = false;
    agent.SetDestination({5, 0, 0});
    ASSERT_TRUE(RunUntil(5, [&] { return agent.isOnOffMeshLink(); }));
    OffMeshLinkData data = agent.currentOffMeshLinkData();
    EXPECT_TRUE(data.valid);
    EXPECT_LT(Vector3::Distance(data.endPos, {1.5f, 0, 0}), 0.3f);
    EXPECT_EQ(data.offMeshLink.get(), &link);
    EXPECT_LT(Vector3::Distance(agent.transform().position(), data.startPos), 0.05f);  // it waits at the start
    // The game carries it across, as the bots do, then completes the link.
    Transform& t = agent.transform();
    for (int i = 0; i < 120 && !(t.position() == data.endPos); ++i) {
        t.SetPosition(Vector3::MoveTowards(t.position(), data.endPos, agent.speed * kDt));
        world.Step(kDt);
        EXPECT_TRUE(agent.isOnOffMeshLink());
    }
    agent.CompleteOffMeshLink();
    EXPECT_FALSE(agent.isOnOffMeshLink());
    EXPECT_TRUE(RunUntil(5, [&] { return Vector3::Distance(t.position(), {5, 0, 0}) < 0.2f; }));

    // An agent left to itself takes the link on its own, and the way back too.
    NavMeshAgent& runner = Agent({-5, 0, 2}, "Runner");
    runner.SetDestination({5, 0, 2});
    bool sawLink = false;
    EXPECT_TRUE(RunUntil(10, [&] {
        sawLink = sawLink || runner.isOnOffMeshLink();
        return Vector3::Distance(runner.transform().position(), {5, 0, 2}) < 0.2f;
    }));
    EXPECT_TRUE(sawLink);
    runner.SetDestination({-5, 0, 2});
    EXPECT_TRUE(RunUntil(10, [&] { return Vector3::Distance(runner.transform().position(), {-5, 0, 2}) < 0.2f; }));

    // Without the link the far side cannot be reached.
    link.SetEnabled(false);
    nav.FlushObstacles();
    ASSERT_TRUE(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
}

TEST_F(NavFixture, PathsToIslandsArePartialAndOffTheMeshInvalid) {
    Box(input, {20, -1, 20}, {24, 0, 24});  // an island
    Bake();
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({0, 0, 0}, {22, 0, 22}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_LT(Vector3::Distance(path.corners.back(), {10, 0, 10}), 1.1f);  // the nearest reachable corner
    EXPECT_FALSE(nav.CalculatePath({0, 0, 0}, {0, 50, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    EXPECT_TRUE(path.corners.empty());
    ASSERT_TRUE(nav.CalculatePath({-5, 0, -5}, {5, 0, 5}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_NEAR(path.length(), Vector3::Distance({-5, 0, -5}, {5, 0, 5}), 0.2f);

    NavMeshAgent& agent = Agent({0, 0, 0});
    Frames(1);
    ASSERT_TRUE(agent.CalculatePath({22, 0, 22}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    agent.SetDestination({22, 0, 22});
    Frames(2);
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_FALSE(agent.SetDestination({0, 50, 0}));
}

TEST_F(NavFixture, BakesAreCachedByContentAndDamagedCachesAreRebuilt) {
    for (int i = 0; i < 4; ++i) Box(input, {-6.0f + 3 * i, 0, 2}, {-5.0f + 3 * i, 1, 3});
    std::string dir = TempDir("cache");
    nav.SetCacheDirectory(dir);
    Bake();
    EXPECT_FALSE(nav.lastBake().fromCache);
    int polys = nav.lastBake().polygons;
    Bake();
    EXPECT_TRUE(nav.lastBake().fromCache);
    EXPECT_EQ(nav.lastBake().polygons, polys);
    NavMeshPath path;
    EXPECT_TRUE(nav.CalculatePath({-8, 0, -8}, {8, 0, 8}, path));

    // Other content, other file.
    settings.agentRadius = 0.5f;
    Bake();
    EXPECT_FALSE(nav.lastBake().fromCache);
    settings.agentRadius = 0.4f;

    // A damaged file is reported and replaced.
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(dir)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 2u);
    for (auto& f : files) {
        std::fstream s(f, std::ios::in | std::ios::out | std::ios::binary);
        s.seekp(200);
        s.write("garbage!", 8);
    }
    CaptureLogSink log;
    {
        ScopedLogSink scoped(log);
        Bake();
    }
    EXPECT_FALSE(nav.lastBake().fromCache);
    EXPECT_TRUE(log.Contains("ignored"));
    Bake();
    EXPECT_TRUE(nav.lastBake().fromCache);
    std::filesystem::remove_all(dir);
}

// Any number of workers bakes the same bytes.
TEST_F(NavFixture, ParallelBakeMatchesSerialBake) {
    for (int i = 0; i < 30; ++i) Box(input, {-9.0f + 0.6f * i, 0, -1.0f * (i % 5)}, {-8.6f + 0.6f * i, 1, 0.5f});
    auto fileOf = [&](int threads) {
        std::string dir = TempDir("threads" + std::to_string(threads));
        nav.SetCacheDirectory(dir);
        settings.threads = threads;
        Bake();
        EXPECT_FALSE(nav.lastBake().fromCache);
        auto it = std::filesystem::directory_iterator(dir);
        std::ifstream f(it->path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        std::filesystem::remove_all(dir);
        return bytes;
    };
    std::string serial = fileOf(1);
    EXPECT_FALSE(serial.empty());
    EXPECT_EQ(fileOf(4), serial);
    EXPECT_GT(nav.lastBake().tiles, 4);
}

TEST_F(NavFixture, BadSettingsAndInputAreRefusedByName) {
    Bake();
    struct Case {
        void (*change)(NavMeshBuildSettings&, NavMeshBuildInput&);
        const char* fragment;
    };
    const Case cases[] = {
        {[](NavMeshBuildSettings& s, NavMeshBuildInput&) { s.agentRadius = 0; }, "agentRadius"},
        {[](NavMeshBuildSettings& s, NavMeshBuildInput&) { s.agentMaxSlope = 95; }, "agentMaxSlope"},
        {[](NavMeshBuildSettings& s, NavMeshBuildInput&) { s.tileSize = 4; }, "tileSize"},
        {[](NavMeshBuildSettings& s, NavMeshBuildInput&) { s.cellSize = 0.001f; }, "cellSize"},
        {[](NavMeshBuildSettings&, NavMeshBuildInput& in) { in.indices.push_back(9999); }, "triangle"},
        {[](NavMeshBuildSettings&, NavMeshBuildInput& in) { in.vertices[0] = NAN; }, "vertex 0"},
        {[](NavMeshBuildSettings&, NavMeshBuildInput& in) { in.Clear(); }, "no walkable geometry"},
    };
    for (const Case& c : cases) {
        NavMeshBuildSettings s = settings;
        NavMeshBuildInput in = input;
        c.change(s, in);
        if (c.fragment == std::string("triangle")) {
            in.indices.push_back(0);
            in.indices.push_back(0);
            in.walkable.push_back(1);
        }
        std::string error;
        EXPECT_FALSE(nav.Bake(s, in, &error));
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
    EXPECT_TRUE(nav.isBuilt());  // the previous mesh stays
    NavMeshPath path;
    EXPECT_TRUE(nav.CalculatePath({-5, 0, 0}, {5, 0, 0}, path));
}

// A scene made of components: settings, sources (one not walkable), an agent; the bake gathers them.
TEST(NavMeshScene, BakesFromSourcesAndSettings) {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    auto& settingsGo = world.CreateGameObject("NavSettings");
    auto& s = settingsGo.AddComponent<NavMeshSettings>();
    s.agentRadius = 0.3f;
    s.walkableLayers.value = ~(1 << 9);
    auto& floor = world.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.transform().SetLocalScale({12, 1, 12});
    floor.AddComponent<NavMeshSource>();  // a unit box, scaled
    auto& wall = world.CreateGameObject("Wall");
    wall.transform().SetPosition({0, 1, 0});
    wall.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    auto& ws = wall.AddComponent<NavMeshSource>();
    ws.size = {8, 2, 0.5f};  // turned: it runs along x
    ws.walkable = false;
    auto& ignored = world.CreateGameObject("Ignored");
    ignored.SetLayer(9);
    ignored.transform().SetPosition({0, 0, 20});
    ignored.AddComponent<NavMeshSource>().size = {4, 1, 4};
    std::string error;
    ASSERT_TRUE(nav.BakeFromScene(&error)) << error;
    EXPECT_FLOAT_EQ(nav.settings().agentRadius, 0.3f);
    NavMeshHit hit;
    EXPECT_FALSE(nav.SamplePosition({0, 0.5f, 20}, hit, 1.0f));  // layer 9 left out
    EXPECT_FALSE(nav.SamplePosition({2, 2, 0}, hit, 0.3f));      // no walking on the wall's top
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({0, 0, -4}, {0, 0, 4}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_GT(path.length(), 8.5f);  // around the wall
    // A source switched on after the bake asks for a new one.
    auto& island = world.CreateGameObject("Island");
    island.transform().SetPosition({0, -0.5f, 12});
    island.AddComponent<NavMeshSource>().size = {4, 1, 4};
    world.Step(kDt);
    EXPECT_TRUE(nav.SamplePosition({0, 0, 12}, hit, 0.3f));
}

// Two worlds side by side: geometry providers, obstacles and meshes of one never reach the other.
TEST(NavMeshWorlds, ProvidersAndObstaclesBelongToTheirWorld) {
    World a, b;
    NavMesh& navA = NavMesh::Of(a);
    NavMesh& navB = NavMesh::Of(b);
    navA.SetCacheDirectory("");
    navB.SetCacheDirectory("");
    auto floor = [](World&, const NavMeshBuildSettings&, NavMeshBuildInput& in) { Box(in, {-6, -1, -6}, {6, 0, 6}); };
    navA.AddGeometryProvider(floor);
    navB.AddGeometryProvider(floor);
    navA.AddGeometryProvider([](World&, const NavMeshBuildSettings&, NavMeshBuildInput& in) {
        Box(in, {20, -1, -2}, {24, 0, 2});  // an island only world A has
    });
    auto& block = a.CreateGameObject("Block");
    block.transform().SetPosition({0, 1, 0});
    block.AddComponent<NavMeshObstacle>().size = {2, 2, 2};
    std::string error;
    ASSERT_TRUE(navA.BakeFromScene(&error)) << error;
    ASSERT_TRUE(navB.BakeFromScene(&error)) << error;
    navA.FlushObstacles();
    navB.FlushObstacles();
    NavMeshHit hit;
    EXPECT_TRUE(navA.SamplePosition({22, 0, 0}, hit, 0.5f));
    EXPECT_FALSE(navB.SamplePosition({22, 0, 0}, hit, 0.5f));
    EXPECT_FALSE(navA.SamplePosition({0, 0, 0}, hit, 0.3f));  // carved in A
    EXPECT_TRUE(navB.SamplePosition({0, 0, 0}, hit, 0.3f));   // untouched in B
    EXPECT_EQ(navA.obstacleCount(), 1u);
    EXPECT_EQ(navB.obstacleCount(), 0u);
}

// Geometry that changes while playing: a door (a blocking source) in the corridor between two rooms and
// a glass panel (a walkable source) bridging a gap. Each change rebuilds only the tiles under it, the
// result arrives at a later frame, and agents plan again on their own.
TEST(NavMeshRuntime, DoorsAndPanelsRebuildOnlyTheirTilesAndAgentsReplan) {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    auto& ns = world.CreateGameObject("NavSettings").AddComponent<NavMeshSettings>();
    ns.agentRadius = 0.4f;
    ns.cellSize = 0.2f;
    ns.cellHeight = 0.1f;
    ns.tileSize = 32;  // 6.4 wu tiles
    auto source = [&](const char* name, Vector3 lo, Vector3 hi, bool walkable = true) -> NavMeshSource& {
        auto& go = world.CreateGameObject(name);
        go.transform().SetPosition((lo + hi) * 0.5f);
        auto& src = go.AddComponent<NavMeshSource>();
        src.size = hi - lo;
        src.walkable = walkable;
        return src;
    };
    source("West", {-30, -1, -4}, {-2, 0, 4});
    source("East", {2, -1, -4}, {30, 0, 4});
    source("Corridor", {-2, -1, -1}, {2, 0, 1});
    NavMeshSource& door = source("Door", {-0.5f, 0, -1.5f}, {0.5f, 2, 1.5f}, false);
    source("North", {-30, -1, 10}, {-2, 0, 14});
    NavMeshSource& panel = source("Glass", {-2, -1, 11}, {2, 0, 13});
    source("NorthEast", {2, -1, 10}, {30, 0, 14});
    std::string error;
    ASSERT_TRUE(nav.BakeFromScene(&error)) << error;
    const uint64_t bakedHash = nav.lastBake().contentHash;
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({-20, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);  // the door is shut
    ASSERT_TRUE(nav.CalculatePath({-20, 0, 12}, {20, 0, 12}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);

    // An agent sent through the shut door waits at it, then walks on once it opens, asked nothing more.
    auto& agentGo = world.CreateGameObject("Agent");
    agentGo.transform().SetPosition({-20, 0, 0});
    auto& agent = agentGo.AddComponent<NavMeshAgent>();
    agent.speed = 8;
    world.Step(kDt);
    ASSERT_TRUE(agent.SetDestination({20, 0, 0}));
    for (int i = 0; i < 180; ++i) world.Step(kDt);
    EXPECT_LT(agent.transform().position().x, 0);
    door.SetEnabled(false);
    world.Step(kDt);  // the rebuild is on the worker; the frame does not wait for it
    EXPECT_FALSE(nav.obstaclesUpToDate());
    ASSERT_TRUE(StepUntilRebuilt(world, nav));
    ASSERT_TRUE(nav.CalculatePath({-20, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // A door 1 wu wide touches the tiles around it only, never the whole 10 x 3 tile grid.
    EXPECT_GT(nav.tilesRebuilt(), 0u);
    EXPECT_LE(nav.tilesRebuilt(), 6u);
    EXPECT_EQ(nav.lastBake().contentHash, bakedHash);  // no bake ran
    for (int i = 0; i < 600 && agent.transform().position().x < 19; ++i) world.Step(kDt);
    EXPECT_GT(agent.transform().position().x, 19);

    // The glass breaks under an agent's route: its path now ends at the gap instead of leading into it.
    agent.Warp({20, 0, 12});
    ASSERT_TRUE(agent.SetDestination({-20, 0, 12}));
    for (int i = 0; i < 60; ++i) world.Step(kDt);
    panel.gameObject().SetActive(false);
    nav.FlushObstacles();
    ASSERT_TRUE(nav.CalculatePath({20, 0, 12}, {-20, 0, 12}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    for (int i = 0; i < 600; ++i) world.Step(kDt);
    EXPECT_GT(agent.transform().position().x, 1.5f);
    EXPECT_LT(std::fabs(agent.transform().position().y), 0.3f);

    // The door slides back into place: moving a source rebuilds where it was and where it is.
    door.SetEnabled(true);
    door.transform().SetPosition({0.5f, 1, 0});
    nav.FlushObstacles();
    ASSERT_TRUE(nav.CalculatePath({-20, 0, 0}, {20, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_EQ(nav.lastBake().contentHash, bakedHash);
}

// Specks of mesh walled in by obstacles (unreachable from anywhere) are left out of the bake, also where
// they straddle a tile edge; larger closed areas and everything with minRegionArea 0 stay.
TEST_F(NavFixture, ClosedPocketsSmallerThanTheMinimumAreaAreLeftOut) {
    // A ring of walls around (cx, cz) with an inside of `inner` x `inner` wu.
    auto ring = [&](float cx, float cz, float inner) {
        float h = inner * 0.5f;
        Box(input, {cx - h - 0.5f, 0, cz - h - 0.5f}, {cx + h + 0.5f, 1, cz - h}, false);
        Box(input, {cx - h - 0.5f, 0, cz + h}, {cx + h + 0.5f, 1, cz + h + 0.5f}, false);
        Box(input, {cx - h - 0.5f, 0, cz - h}, {cx - h, 1, cz + h}, false);
        Box(input, {cx + h, 0, cz - h}, {cx + h + 0.5f, 1, cz + h}, false);
    };
    // Tiles are 6.4 wu from the floor's corner at -10: x = -3.6 is a tile edge.
    struct Pocket {
        Vector3 at;
        float inner;
        bool keptByDefault;
    };
    const Pocket pockets[] = {
        {{-6, 0, -6}, 2.2f, false},   // 1.4 x 1.4 wu of mesh inside
        {{-3.6f, 0, 5}, 2.2f, false},  // the same across a tile edge
        {{5, 0, -5}, 5.0f, true},     // 4.2 x 4.2 wu: a room, not a speck
    };
    for (const Pocket& p : pockets) ring(p.at.x, p.at.z, p.inner);
    NavMeshHit hit;
    auto inside = [&](const Pocket& p) {
        return nav.SamplePosition(p.at, hit, 0.3f) && std::fabs(hit.position.x - p.at.x) < 0.3f &&
               std::fabs(hit.position.z - p.at.z) < 0.3f;
    };
    Bake();
    for (const Pocket& p : pockets) EXPECT_EQ(inside(p), p.keptByDefault) << p.at.x << "," << p.at.z;
    NavMeshPath path;
    EXPECT_TRUE(nav.CalculatePath({0, 0, 0}, {8, 0, 8}, path));  // the open floor is whole
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    settings.minRegionArea = 0;
    Bake();
    for (const Pocket& p : pockets) EXPECT_TRUE(inside(p)) << p.at.x << "," << p.at.z;
}

// An 80 x 80 wu floor with rows of posts: searches across it visit many polygons.
void BakePostField(NavMesh& nav) {
    nav.SetCacheDirectory("");
    NavMeshBuildSettings s;
    s.agentRadius = 0.4f;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    NavMeshBuildInput in;
    Box(in, {-40, -1, -40}, {40, 0, 40});
    for (int i = 0; i < 26; ++i)
        for (int j = 0; j < 26; ++j)
            if ((i + j) % 3 != 0) {
                float x = -37.5f + 3.0f * static_cast<float>(i), z = -37.5f + 3.0f * static_cast<float>(j);
                Box(in, {x - 0.5f, 0, z - 0.5f}, {x + 0.5f, 1, z + 0.5f}, false);
            }
    std::string error;
    ASSERT_TRUE(nav.Bake(s, in, &error)) << error;
}

// Many agents asking for long paths in the same frame (a level start) all have them within a few
// frames, and the distance they report never drops below the real one while the path comes in.
TEST(NavMeshAgents, ManyLongPathsAtOnceArriveWithinAFewFrames) {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    BakePostField(nav);
    std::vector<NavMeshAgent*> agents;
    for (int k = 0; k < 40; ++k) {
        auto& go = world.CreateGameObject("Agent");
        go.transform().SetPosition({-39, 0, -39.0f + 2.0f * static_cast<float>(k) * 0.95f});
        agents.push_back(&go.AddComponent<NavMeshAgent>());
    }
    world.Step(kDt);
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({39, 0, 39.0f - 1.9f * static_cast<float>(agents.size())}));
    for (int f = 0; f < 10; ++f) world.Step(kDt);
    NavMeshPath path;
    for (NavMeshAgent* a : agents) {
        EXPECT_FALSE(a->pathPending());
        EXPECT_EQ(a->pathStatus(), NavMeshPathStatus::PathComplete);
        ASSERT_TRUE(a->CalculatePath(a->destination(), path));
        EXPECT_GT(a->remainingDistance(), path.length() * 0.9f);  // corners ahead, then the straight line
    }
}

// One agent's long search takes its share of steps each frame (the frame stays short), walking its
// first path meanwhile; the path that comes in is the whole one. With a large share it comes at once.
TEST(NavMeshAgents, ALongPathIsSearchedInSharesOverFrames) {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    BakePostField(nav);
    auto& go = world.CreateGameObject("Agent");
    go.transform().SetPosition({-39, 0, -39});
    NavMeshAgent& agent = go.AddComponent<NavMeshAgent>();
    world.Step(kDt);
    nav.pathIterationsPerPath = 1;
    ASSERT_TRUE(agent.SetDestination({39, 0, 39}));
    int frames = 0;
    for (; frames < 600 && agent.pathPending(); ++frames) world.Step(kDt);
    EXPECT_GT(frames, 4);
    EXPECT_LT(frames, 600);
    EXPECT_GT(Vector3::Distance(go.transform().position(), {-39, 0, -39}), 0.1f);  // on its way meanwhile
    NavMeshPath path;
    ASSERT_TRUE(agent.CalculatePath(agent.destination(), path));
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
    EXPECT_GT(agent.remainingDistance(), path.length() * 0.9f);

    nav.pathIterationsPerPath = 4096;
    ASSERT_TRUE(agent.SetDestination({-39, 0, 39}));
    world.Step(kDt);
    EXPECT_FALSE(agent.pathPending());
    EXPECT_EQ(agent.pathStatus(), NavMeshPathStatus::PathComplete);
}

// With no thread count set, the bake uses the CPUs the process may run on, not the machine's.
TEST_F(NavFixture, BakeThreadsFollowTheCpuAffinity) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof(saved), &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    settings.threads = 0;
    Bake();
    sched_setaffinity(0, sizeof(saved), &saved);
    EXPECT_EQ(nav.lastBake().threads, 1);
    settings.threads = 3;
    Bake();
    EXPECT_EQ(nav.lastBake().threads, 3);
}

// Round a right-angled corner an agent keeps its speed: the turn is paid by angularSpeed, not by the
// acceleration (8 wu/s² alone would take a 6 wu/s agent down to about 4.2 wu/s through the turn).
TEST_F(NavFixture, AgentsKeepTheirSpeedRoundCorners) {
    input.Clear();
    Box(input, {-10, -1, -1.5f}, {1.5f, 0, 1.5f});  // an L of corridors 3 wu wide
    Box(input, {-1.5f, -1, 1.5f}, {1.5f, 0, 12});
    Bake();
    NavMeshAgent& agent = Agent({-9, 0, 0});
    agent.speed = 6;
    agent.acceleration = 8;
    ASSERT_TRUE(agent.SetDestination({0, 0, 11}));
    float slowest = 1e9f;
    for (int i = 0; i < 600 && agent.remainingDistance() > 0.05f; ++i) {
        world.Step(kDt);
        Vector3 p = agent.transform().position();
        if (p.x > -6 && p.z < 8) slowest = std::min(slowest, agent.velocity().magnitude());  // well past the start, short of the end
    }
    EXPECT_LT(Vector3::Distance(agent.transform().position(), {0, 0, 11}), 0.2f);
    EXPECT_GT(slowest, 5.0f);
}

// Two agents meeting head-on in a corridor one agent wide would each wait for the other to make way
// for ever; held up for a moment, they walk through each other and both arrive.
TEST_F(NavFixture, AgentsMeetingHeadOnInANarrowCorridorBothGetThrough) {
    Box(input, {-6, 0, 0.8f}, {6, 2, 10}, false);  // walls leave a corridor 1.6 wu wide along x
    Box(input, {-6, 0, -10}, {6, 2, -0.8f}, false);
    Bake();
    NavMeshAgent& east = Agent({-8, 0, 0}, "East");
    NavMeshAgent& west = Agent({8, 0, 0}, "West");
    for (NavMeshAgent* a : {&east, &west}) {
        a->radius = 0.6f;  // far too wide for two abreast on the 0.8 wu of mesh between the walls
        a->speed = 4;
    }
    ASSERT_TRUE(east.SetDestination({8, 0, 0}));
    ASSERT_TRUE(west.SetDestination({-8, 0, 0}));
    Frames(1);
    ASSERT_EQ(east.pathStatus(), NavMeshPathStatus::PathComplete);
    ASSERT_EQ(west.pathStatus(), NavMeshPathStatus::PathComplete);
    float closest = 1e9f;
    bool arrived = RunUntil(12, [&] {
        closest = std::min(closest, Vector3::Distance(east.transform().position(), west.transform().position()));
        return east.remainingDistance() < 0.05f && west.remainingDistance() < 0.05f;
    });
    EXPECT_TRUE(arrived) << "east at " << east.transform().position().x << ", west at " << west.transform().position().x;
    EXPECT_LT(Vector3::Distance(east.transform().position(), {8, 0, 0}), 0.2f);
    EXPECT_LT(Vector3::Distance(west.transform().position(), {-8, 0, 0}), 0.2f);
    EXPECT_LT(closest, 1.0f);  // closer than their radii allow: one walked through the other
}

// An agent carrying a kinematic body walks it through the physics step: the body has the agent's
// velocity (a teleport each frame would leave it at rest) and stays where the agent is.
TEST_F(NavFixture, KinematicBodyOnAnAgentMovesWithTheAgentsVelocity) {
    world.time().fixedDeltaTime = kDt;  // one physics step a frame
    Bake();
    NavMeshAgent& agent = Agent({-8, 0, 0});
    agent.speed = 4;
    auto& body = agent.gameObject().AddComponent<Rigidbody>();
    body.isKinematic = true;
    auto& capsule = agent.gameObject().AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.3f);
    capsule.SetHeight(1.8f);
    ASSERT_TRUE(agent.SetDestination({8, 0, 0}));
    Frames(90);
    ASSERT_GT(agent.velocity().x, 3.9f);
    EXPECT_NEAR(body.velocity().x, agent.velocity().x, 0.1f);
    EXPECT_NEAR(body.velocity().z, 0, 0.1f);
    EXPECT_LT(Vector3::Distance(body.position(), agent.transform().position()), 0.1f);
    // Placed somewhere else from outside, it jumps there without a velocity.
    agent.transform().SetPosition({0, 0, 6});
    Frames(1);
    EXPECT_LT(body.velocity().magnitude(), 4.5f);
    EXPECT_LT(Vector3::Distance(body.position(), agent.transform().position()), 0.2f);
}
