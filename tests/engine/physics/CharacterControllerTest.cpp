#include "tests/engine/physics/PhysicsTestUtil.h"

#include <cmath>

namespace engine::test {

class MoverTest : public PhysicsTest {
protected:
    void SetUp() override { Box("Ground", {0, -0.5f, 0}, {60, 1, 60}); }
    float Feet(const CharacterController& cc) { return cc.transform().position().y - cc.skinWidth; }
};

TEST_F(MoverTest, ClimbsAStepOfStepOffsetButNotAHigherOne) {
    struct Case {
        float height;
        bool climbs;
        float speed;  // units/s, walked for as long as it takes to reach x = 3.2 on open ground
    };
    const Case cases[] = {{0.15f, true, 4}, {0.3f, true, 4}, {0.3f, true, 1}, {0.3f, true, 12},
                          {0.35f, false, 4}, {0.5f, false, 4}, {0.5f, false, 12}};
    float z = 0;
    for (const Case& c : cases) {
        Box("Step", {3, c.height * 0.5f, z}, {2, c.height, 2});
        CharacterController& cc = Mover("Walker", {0, 0.1f, z});
        Walk(cc, {c.speed, 0, 0}, int(3.2f / c.speed / kStep + 0.5f));
        if (c.climbs) {
            EXPECT_NEAR(Feet(cc), c.height, 0.01f) << c.height;
            EXPECT_GT(cc.transform().position().x, 3.0f) << c.height;
        } else {
            EXPECT_NEAR(Feet(cc), 0.0f, 0.01f) << c.height;
            EXPECT_LT(cc.transform().position().x, 2.0f - 0.5f + 0.01f) << c.height;  // stopped at the face
        }
        EXPECT_TRUE(cc.isGrounded()) << c.height;
        z += 5;
    }
}

// Pressed against a wall too tall to climb, the mover still takes a step that lies along it.
TEST_F(MoverTest, ClimbsAStepWhileSlidingAlongATallWall) {
    struct Case {
        float turn;    // degrees about the vertical
        Vector3 size;  // the same 3 x 0.3 x 1.5 step once turned
    };
    const Case cases[] = {{0, {3, 0.3f, 1.5f}}, {90, {1.5f, 0.3f, 3}}, {20, {3, 0.3f, 1.5f}}};
    float z = -20;
    for (const Case& c : cases) {
        Box("Wall", {0, 1, z + 2}, {20, 2, 1});  // face at z + 1.5
        Box("Step", {3.5f, 0.15f, z + 0.75f}, c.size, 0, false, Quaternion::Euler(0, c.turn, 0));
        CharacterController& cc = Mover("Walker", {0, 0.1f, z + 0.9f});
        Walk(cc, {3, 0, 1}, 70);
        EXPECT_NEAR(Feet(cc), 0.3f, 0.01f) << c.turn;
        EXPECT_GT(cc.transform().position().x, 3.0f) << c.turn;
        z += 10;
    }
}

// Head on into each kind of obstacle the mover meets, the mover stops `skinWidth` short of it:
// boxes upright, turned and tilted, spheres, capsules (static, on a kinematic body, another mover),
// and passes under what is above its head.
TEST_F(MoverTest, StopsSkinWidthShortOfEveryShape) {
    struct Case {
        const char* what;
        float stopX;  // where the capsule's centre ends, -1: walks past
    };
    const Case cases[] = {{"box", 1.92f},          {"box turned 45", 3 - 0.5f * std::sqrt(2.0f) - 0.58f},
                          {"box tilted", 1.92f},   {"sphere", 1.92f},
                          {"capsule", 1.92f},      {"kinematic capsule", 1.92f},
                          {"mover", 1.92f},        {"sphere overhead", -1}};
    float z = 0;
    for (const Case& c : cases) {
        std::string what = c.what;
        GameObject* g = nullptr;
        if (what == "box") g = &Box("Box", {3, 0.5f, z}, {1, 1, 1});
        if (what == "box turned 45") g = &Box("Box", {3, 0.5f, z}, {1, 1, 1}, 0, false, Quaternion::Euler(0, 45, 0));
        if (what == "box tilted") g = &Box("Box", {3, 1, z}, {1, 1.5f, 1}, 0, false, Quaternion::Euler(20, 0, 0));
        if (what == "sphere") g = &Ball("Ball", {3, 1, z}, 0.5f, false);
        if (what == "sphere overhead") g = &Ball("Ball", {3, 2.5f, z}, 0.3f, false);
        if (what == "capsule" || what == "kinematic capsule") {
            g = &world.CreateGameObject("Capsule");
            g->transform().SetPosition({3, 1, z});
            g->AddComponent<CapsuleCollider>().SetRadius(0.5f);
            if (what == "kinematic capsule") g->AddComponent<Rigidbody>().isKinematic = true;
        }
        if (what == "mover") g = &Mover("Other", {3, 0.1f, z}).gameObject();
        ASSERT_NE(g, nullptr) << what;
        Steps(1);
        CharacterController& cc = Mover("Walker", {0, 0.1f, z});
        Walk(cc, {3, 0, 0}, 80);
        float x = cc.transform().position().x;
        if (c.stopX < 0) EXPECT_GT(x, 4.5f) << what;
        else EXPECT_NEAR(x, c.stopX, 0.02f) << what;
        EXPECT_NEAR(cc.transform().position().z, z, 0.01f) << what;
        EXPECT_NEAR(Feet(cc), 0.0f, 0.01f) << what;
        z += 4;
    }
}

TEST_F(MoverTest, SlidesAlongAWall) {
    Box("Wall", {0, 1, 2}, {20, 2, 1});  // face at z = 1.5
    CharacterController& cc = Mover("Player", {0, 0.1f, 0});
    auto& log = cc.gameObject().AddComponent<ContactLog>();
    Walk(cc, {3, 0, 3}, 50);  // diagonally into the wall
    Vector3 p = cc.transform().position();
    EXPECT_NEAR(p.z, 1.5f - 0.5f - cc.skinWidth, 0.02f);
    EXPECT_GT(p.x, 2.9f);  // the along-wall part is kept
    EXPECT_TRUE(cc.collisionFlags() & CollisionSides);
    bool wallHit = false;
    for (auto& h : log.hits) wallHit |= h.collider->name() == "Wall" && h.normal.z < -0.9f;
    EXPECT_TRUE(wallHit);
}

TEST_F(MoverTest, LandingReportsGroundedAndAirReportsNot) {
    CharacterController& cc = Mover("Player", {0, 3, 0});
    float vy = 0;
    bool everAirborne = false;
    for (int i = 0; i < 100 && !cc.isGrounded(); ++i) {
        vy -= 15 * kStep;
        cc.Move({0, vy * kStep, 0});
        everAirborne |= !cc.isGrounded();
        world.Step(kStep);
    }
    EXPECT_TRUE(everAirborne);
    EXPECT_TRUE(cc.isGrounded());
    EXPECT_NEAR(Feet(cc), 0, 0.01f);
    EXPECT_TRUE(cc.collisionFlags() & CollisionBelow);
    cc.Move({0, 0.5f, 0});  // a jump leaves the ground
    EXPECT_FALSE(cc.isGrounded());
}

// Falling at 40 units/s onto a floor 2 cm thick at 60 frames per second never passes through.
TEST_F(MoverTest, NoTunnellingThroughThinFloorsAtSpeed) {
    Box("Thin", {20, 5, 0}, {4, 0.02f, 4});
    for (Vector3 velocity : {Vector3(0, -40, 0), Vector3(2, -39.9f, 0), Vector3(0, -39.9f, -2)}) {
        CharacterController& cc = Mover("Faller", {20, 9, 0});
        for (int i = 0; i < 30; ++i) cc.Move(velocity * (1.0f / 60.0f));
        EXPECT_GT(cc.transform().position().y, 5.0f) << velocity.x;
        EXPECT_TRUE(cc.isGrounded());
        world.DestroyImmediate(&cc.gameObject());
    }
    // Running into a wall 2 cm thick at 40 units/s.
    Box("Pane", {30, 1.5f, 0}, {0.02f, 3, 6});
    CharacterController& runner = Mover("Runner", {25, 0.1f, 0});
    for (int i = 0; i < 60; ++i) runner.Move(Vector3(40, -15, 0.5f) * (1.0f / 60.0f));
    EXPECT_LT(runner.transform().position().x, 30.0f - 0.5f);
    EXPECT_TRUE(runner.collisionFlags() & CollisionSides);
}

// Standing still on a slope or half over an edge: the position does not creep.
TEST_F(MoverTest, NoJitterStandingOnASlopeOrAnEdge) {
    Box("Slope", {10, 0, 0}, {6, 1, 6}, 0, false, Quaternion::Euler(0, 0, 30));
    Box("Platform", {-10, 0.5f, 0}, {2, 1, 2});
    CharacterController& onSlope = Mover("OnSlope", {10, 3, 0});
    CharacterController& onEdge = Mover("OnEdge", {-10 + 1.2f, 1.5f, 0});  // centre 0.2 past the edge
    for (int i = 0; i < 30; ++i) {
        onSlope.Move({0, -15 * kStep, 0});
        onEdge.Move({0, -15 * kStep, 0});
        world.Step(kStep);
    }
    Vector3 slopeRest = onSlope.transform().position(), edgeRest = onEdge.transform().position();
    ASSERT_TRUE(onSlope.isGrounded());
    ASSERT_TRUE(onEdge.isGrounded());
    for (int i = 0; i < 300; ++i) {
        onSlope.Move({0, -15 * kStep, 0});
        onEdge.Move({0, -15 * kStep, 0});
        world.Step(kStep);
        ASSERT_TRUE(onSlope.isGrounded()) << i;
        ASSERT_TRUE(onEdge.isGrounded()) << i;
    }
    EXPECT_LT(Vector3::Distance(onSlope.transform().position(), slopeRest), 1e-4f);
    EXPECT_LT(Vector3::Distance(onEdge.transform().position(), edgeRest), 1e-4f);
}

TEST_F(MoverTest, SteepSlopesBlockWalkableOnesCarry) {
    Box("Gentle", {6, 0, 0}, {6, 1, 3}, 0, false, Quaternion::Euler(0, 0, 25));
    Box("Steep", {6, 0, 10}, {6, 1, 3}, 0, false, Quaternion::Euler(0, 0, 60));
    CharacterController& a = Mover("A", {2, 0.1f, 0});
    CharacterController& b = Mover("B", {2, 0.1f, 10});
    for (int i = 0; i < 90; ++i) {
        a.Move(Vector3(3, -2, 0) * kStep);
        b.Move(Vector3(3, -2, 0) * kStep);
        world.Step(kStep);
    }
    EXPECT_GT(Feet(a), 0.8f);  // walked up the gentle slope
    EXPECT_LT(Feet(b), 0.35f);  // no higher than a step
}

// The keyboard key beside the path: the hit callback names it, and zeroing a touched body's
// velocity keeps the mover from shoving it.
TEST_F(MoverTest, HitCallbackForABoxBesideThePath) {
    GameObject& key = Box("Key", {2, 0.5f, 0.8f}, {0.6f, 1, 0.6f});
    CharacterController& cc = Mover("Player", {0, 0.1f, 0});
    auto& log = cc.gameObject().AddComponent<ContactLog>();
    Walk(cc, {3, 0, 0}, 40);
    int keyHits = 0;
    for (auto& h : log.hits) {
        if (h.collider->name() != "Key") continue;
        ++keyHits;
        EXPECT_EQ(h.gameObject, &key);
        EXPECT_EQ(h.controller, &cc);
        EXPECT_GT(Vector3::Dot(h.normal, h.point - key.transform().position()), 0.0f);  // faces the mover
    }
    EXPECT_GT(keyHits, 0);

    GameObject& crate = Box("Crate", {6, 0.5f, 0}, {1, 1, 1});
    auto& rb = crate.AddComponent<Rigidbody>();
    rb.mass = 0.1f;
    log.zeroHitBodies = true;
    Walk(cc, {3, 0, 0}, 60);
    EXPECT_NEAR(crate.transform().position().x, 6.0f, 0.05f);
    EXPECT_LT(cc.transform().position().x, 6.0f - 0.5f - 0.5f + 0.01f);
}

TEST_F(MoverTest, DisabledMoverNeitherCollidesNorMovesAndCanBePlaced) {
    CharacterController& cc = Mover("Player", {0, 0.1f, 0});
    GameObject& volume = Box("Zone", {0, 1, 0}, {3, 3, 3}, 0, true);
    auto& log = volume.AddComponent<ContactLog>();
    Steps(2);
    ASSERT_EQ(log.Count("TriggerEnter:Player"), 1);
    Walk(cc, Vector3::zero(), 5, -10);
    ASSERT_TRUE(cc.isGrounded());
    Vector3 standing = cc.transform().position();
    cc.SetEnabled(false);
    EXPECT_EQ(log.Count("TriggerExit:Player"), 1);
    EXPECT_EQ(cc.Move({1, 0, 0}), CollisionNone);
    EXPECT_TRUE(cc.transform().position() == standing);
    cc.transform().SetPosition({20, 5, 0});  // the teleport
    cc.SetEnabled(true);
    // The ground it stood on is not under it any more: nothing of the last move is reported.
    EXPECT_FALSE(cc.isGrounded());
    EXPECT_EQ(cc.collisionFlags(), CollisionNone);
    EXPECT_TRUE(cc.velocity() == Vector3::zero());
    Walk(cc, Vector3::zero(), 60, -10);
    EXPECT_NEAR(cc.transform().position().x, 20, 1e-4f);
    EXPECT_TRUE(cc.isGrounded());
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(world, {0, 5, 0}, Vector3::down(), hit, 10, Physics::AllLayers,
                                  QueryTriggerInteraction::Ignore) && hit.collider == &cc);
}

TEST_F(MoverTest, BoundsAndScaleFollowTheTransform) {
    CharacterController& cc = Mover("Player", {0, 0.1f, 0});
    Bounds b = cc.bounds();
    EXPECT_NEAR(b.min().y, 0.1f, 1e-5f);
    EXPECT_NEAR(b.max().y, 2.1f, 1e-5f);
    cc.transform().SetLocalScale({2, 2, 2});
    b = cc.bounds();
    EXPECT_NEAR(b.extents.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.max().y, 0.1f + 4.0f, 1e-5f);
    Walk(cc, Vector3::zero(), 20, -10);
    EXPECT_NEAR(cc.bounds().min().y, cc.skinWidth, 0.01f);  // the big capsule stands on the ground
}

}  // namespace engine::test

namespace engine::test {

// A kinematic lift rising under a mover that stands on its edge carries it up without jitter
// or falling through, and the mover stays where it stands horizontally.
class Lift final : public Behaviour {
public:
    float speed = 0.5f;
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        rb->MovePosition(rb->position() + Vector3(0, speed * world().time().fixedDeltaTime, 0));
    }
};

TEST_F(MoverTest, StandingOnTheEdgeOfARisingPlatform) {
    GameObject& lift = Box("Lift", {0, 0.5f, 0}, {2, 1, 2});
    lift.AddComponent<Rigidbody>().isKinematic = true;
    lift.AddComponent<Lift>();
    CharacterController& cc = Mover("Rider", {1.2f, 1.2f, 0});  // centre 0.2 past the edge
    for (int i = 0; i < 100; ++i) {
        cc.Move({0, -15 * kStep, 0});
        world.Step(kStep);
        float top = lift.transform().position().y + 0.5f;
        float gap = cc.transform().position().y - top;
        ASSERT_GT(gap, -0.02f) << i;  // never sinks into the lift
        if (i > 5) {
            ASSERT_LT(gap, 0.12f) << i;
            ASSERT_TRUE(cc.isGrounded()) << i;
        }
    }
    EXPECT_NEAR(cc.transform().position().x, 1.2f, 1e-3f);
    EXPECT_NEAR(lift.transform().position().y, 0.5f + 0.5f * 2.0f, 0.02f);
}

}  // namespace engine::test
