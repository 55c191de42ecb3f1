/*
 * Places one view cone in a small physics world and checks what it produces: the fan mesh, the
 * points where an obstacle's outline cuts the fan, and the ordered list of visible contestants.
 * The fixture fixes the cone's settings, and each test adds its own walls and characters.
 * Colliders placed by a test reach the physics queries through SyncTransforms, so the wall tests
 * call it before casting or drawing, and TargetNames calls it before each search. Drawing and
 * searching are called directly, so a test can change one setting and look at the result at once.
 */
#include "game/minigames/FieldOfView.h"

#include <gtest/gtest.h>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"
#include "tests/game/state/StateTestWorld.h"

using engine::Vector3;

namespace {

// These are layer indices, not masks. The fixture shifts 1 by them, giving mask values 8 and 1024,
// while SetLayer takes the index itself.
constexpr int kObstacleLayer = 3;
constexpr int kTargetLayer = 10;

// A cone at the origin looking along +Z, with its mesh holder.
class FieldOfViewTest : public ::testing::Test, public StateTestWorld {
protected:
    FieldOfViewTest() {
        engine::GameObject& go = world().CreateGameObject("Head");
        // The head is 1 unit up, level with the centres of the walls and capsules the tests place,
        // so horizontal rays meet them.
        go.transform().SetPosition({0, 1, 0});
        fov = &go.AddComponent<FieldOfView>();
        fov->viewRadius = 20;
        // The angle is the full width of the cone, so it reaches 45 degrees to each side of +Z.
        fov->viewAngle = 90;
        fov->meshResolution = 0.5f;
        fov->edgeResolveIterations = 6;
        fov->edgeDstThreshold = 0.5f;
        fov->targetMask.value = 1 << kTargetLayer;
        fov->obstacleMask.value = 1 << kObstacleLayer;
        engine::GameObject& cone = world().CreateGameObject("Cone", &go.transform());
        // The mesh holder is assigned before the Step, so the component already has it when its
        // first frame runs.
        fov->viewMeshFilter = &cone.AddComponent<engine::MeshFilter>();
        Step();
    }
    void Wall(Vector3 centre, Vector3 size) {
        engine::GameObject& w = world().CreateGameObject("Wall");
        w.SetLayer(kObstacleLayer);
        w.transform().SetPosition(centre);
        w.AddComponent<engine::BoxCollider>().SetSize(size);
    }
    // A character standing at `at`: a bot (path agent) or the player (controller).
    Stats& Contestant(Vector3 at, bool player, const char* name = "Contestant") {
        engine::GameObject& go = world().CreateGameObject(name);
        go.SetLayer(kTargetLayer);
        go.transform().SetPosition(at);
        if (player) {
            go.SetTag("Player");
            go.AddComponent<ControlPlayer>();
        } else {
            go.AddComponent<engine::NavMeshAgent>();
        }
        Stats& s = go.AddComponent<Stats>();
        // A hit on this collider has to be traced up to the parent, because that is where Stats
        // and the controller or agent are.
        engine::GameObject& body = world().CreateGameObject("Body", &go.transform());  // collider on a child
        body.SetLayer(kTargetLayer);
        body.AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
        return s;
    }
    // Returns the names in the order of fov->targets, since the order is part of what is tested.
    // An emptied reference becomes "(gone)" and shows up as a mismatch instead of being
    // dereferenced.
    std::vector<std::string> TargetNames() {
        engine::Physics::SyncTransforms(world());
        fov->FindVisibleTargets();
        std::vector<std::string> names;
        for (auto& t : fov->targets) names.push_back(t ? t->gameObject().name() : "(gone)");
        return names;
    }

    FieldOfView* fov = nullptr;
};

TEST_F(FieldOfViewTest, StepCountRoundsToEvenAndNoDrawCollapsesTheFan) {
    struct Case {
        float resolution;
        int rays;
    };
    // The step count is angle times resolution, rounded with halves going to the even number, and
    // there is one ray more than steps. 90 * 0.05 = 4.5 gives 4 steps and 5 rays; 90 / 36 = 2.5
    // gives 2 and 3; 90 * 0.001 = 0.09 gives 0 and 1.
    for (Case c : {Case{0.5f, 46}, Case{0.05f, 5}, Case{1.0f / 36, 3}, Case{0.001f, 1}}) {
        fov->meshResolution = c.resolution;
        fov->noDraw = false;
        fov->DrawFieldOfView();
        EXPECT_EQ(fov->lastRayCount(), c.rays) << c.resolution;  // nothing in the way: no edge rays
        // The extra vertex is the tip of the fan. 46 rays make 47 vertices and 45 triangles, or
        // 135 indices; a single ray makes no triangle.
        ASSERT_EQ(fov->viewMesh->vertexCount(), c.rays + 1) << c.resolution;
        EXPECT_EQ(fov->viewMesh->triangles().size(), static_cast<size_t>(c.rays - 1) * 3) << c.resolution;
    }
    EXPECT_EQ(fov->viewMeshFilter->sharedMesh(), fov->viewMesh);
    EXPECT_EQ(fov->viewMesh->name, "View Mesh");

    fov->meshResolution = 0.5f;
    fov->DrawFieldOfView();
    const auto& open = fov->viewMesh->vertices();
    // The tip is zero although the head stands at height 1, so the vertices are in local space.
    EXPECT_EQ(open[0], Vector3{});
    EXPECT_NEAR(open[1].x, -20 * std::sin(45 * engine::Mathf::Deg2Rad), 1e-3f);  // left edge of the cone
    EXPECT_NEAR(open.back().x, 20 * std::sin(45 * engine::Mathf::Deg2Rad), 1e-3f);

    fov->noDraw = true;
    fov->DrawFieldOfView();
    const auto& line = fov->viewMesh->vertices();
    // The vertex count stays that of the open fan; only the headings collapse. The loop starts at
    // 2 because vertex 0 is the tip and vertex 1 is the point the others must equal.
    ASSERT_EQ(line.size(), 47u);
    for (size_t i = 2; i < line.size(); ++i) EXPECT_EQ(line[i], line[1]);  // no area to see
    EXPECT_EQ(fov->lastRayCount(), 1);  // one heading, one ray
}

TEST_F(FieldOfViewTest, ConeIsCutByObstaclesWithEdgePointsOnTheOutline) {
    Wall({5, 1, 8}, {6, 2, 1});  // covers the right part of the cone at z 7.5
    // The wall spans x 2 to 8, and at z 7.5 the cone is only 7.5 wide on that side. Its left end
    // is therefore the one outline inside the cone, at a heading of about 15 degrees.
    engine::Physics::SyncTransforms(world());
    fov->DrawFieldOfView();
    EXPECT_GT(fov->lastRayCount(), 46);  // edge searches added rays
    bool cut = false;
    for (const Vector3& v : fov->viewMesh->vertices()) {
        EXPECT_LE(v.magnitude(), 20.001f);
        // A vertex counts as cut when it lies on the wall's near face, right of the wall's left
        // end.
        cut = cut || (v.x > 2 && std::fabs(v.z - 7.5f) < 0.01f);
    }
    EXPECT_TRUE(cut);
}

TEST_F(FieldOfViewTest, EdgeSearchComparesWithTheFirstRayAndSkipsSidesNeverFound) {
    Wall({6, 1, 10}, {12, 2, 1});  // hit from heading ~0 to ~45
    engine::Physics::SyncTransforms(world());
    ViewCastInfo miss = fov->ViewCast(-20);
    ViewCastInfo hit = fov->ViewCast(30);
    ASSERT_FALSE(miss.hit);
    ASSERT_TRUE(hit.hit);
    EXPECT_NEAR(hit.dst, 9.5f / std::cos(30 * engine::Mathf::Deg2Rad), 1e-3f);

    // Edge in the middle: one end either side, close to heading 0.
    EdgeInfo e = fov->FindEdge(miss, hit);
    EXPECT_NEAR(e.pointA.z, 20 * std::cos(std::atan2(e.pointA.x, e.pointA.z)), 0.01f);  // a full-length ray
    EXPECT_NEAR(e.pointB.z, 9.5f, 1e-3f);
    // The search halves the range from -20 to 30 six times: 5 hits, -7.5 and -1.25 miss, 1.875 and
    // 0.3125 hit, -0.469 misses. The last hit, at 0.3125 degrees, lies about 0.05 to the side.
    EXPECT_LT(std::fabs(e.pointB.x), 0.5f);

    // Every halving lands on the far side: only pointB is found.
    fov->edgeResolveIterations = 4;
    // The midpoints are 19.95, 9.925, 4.9125 and 2.40625 degrees, all on the wall. No miss is ever
    // recorded, so pointA keeps its zero value, which a caller must not take for a real point.
    EdgeInfo far = fov->FindEdge(fov->ViewCast(-0.1f), fov->ViewCast(40));
    EXPECT_EQ(far.pointA, Vector3{});
    EXPECT_NEAR(far.pointB.z, 9.5f, 1e-3f);
}

// Each bot that should be left out breaks one rule, so a rule that stops working adds its name to
// the list. InCover is about 16 units away and 22 degrees off forward, so only the wall hides it.
// The player is about 16 units away and Bot under 7, so the expected order cannot come from
// distance.
TEST_F(FieldOfViewTest, TargetsAreMovingContestantsInViewWithThePlayerFirst) {
    Stats& bot = Contestant({-3, 0, 6}, false, "Bot");
    Contestant({3, 0, 6}, false, "StoppedBot").GetComponent<engine::NavMeshAgent>()->isStopped = true;
    Contestant({0, 0, 12}, false, "DeadBot").dead = true;
    Contestant({1, 0, 14}, false, "Outsider").playing = 0;
    Contestant({0, 0, -6}, false, "Behind");
    Contestant({8, 0, 2}, false, "WideOfTheCone");  // 76° off forward
    Contestant({0, 0, 25}, false, "TooFar");
    Contestant({-6, 0, 15}, false, "InCover");
    Wall({-6, 1, 12}, {3, 2, 1});
    engine::GameObject& crate = world().CreateGameObject("Crate");  // no Stats: never a target
    crate.SetLayer(kTargetLayer);
    crate.transform().SetPosition({0, 1, 4});
    crate.AddComponent<engine::BoxCollider>();
    Stats& player = Contestant({2, 0, 16}, true, "Player");
    Step();
    player.playing = 1;  // a new game's player starts outside the mini-games

    // Nothing moves from here on; only speed and playing change between the searches, so each
    // difference in the list comes from the value just set.
    player.control->speed = 0;  // standing still
    EXPECT_EQ(TargetNames(), std::vector<std::string>{"Bot"});
    player.control->speed = 3;
    EXPECT_EQ(TargetNames(), (std::vector<std::string>{"Player", "Bot"}));
    player.playing = 0;
    EXPECT_EQ(TargetNames(), std::vector<std::string>{"Bot"});
    bot.playing = 0;
    EXPECT_TRUE(TargetNames().empty());
}

}  // namespace
