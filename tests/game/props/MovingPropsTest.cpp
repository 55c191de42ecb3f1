// The course's moving parts and glows: the sliding platform and its riders, the swinging hammer, the
// emission pulse of hazard floors and coins.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/props/EmissionPulse.h"
#include "game/props/Pendulum.h"
#include "game/props/PlatformMover.h"
#include "tests/game/state/StateTestWorld.h"

using namespace engine;

namespace {

// Frames of characters standing still under their own gravity, as the player controller moves them: a
// steady push down while grounded, falling faster and faster while not.
void Stand(StateTestWorld& t, std::vector<CharacterController*> movers, int frames) {
    std::vector<float> fall(movers.size(), 0);
    for (int i = 0; i < frames; ++i) {
        for (size_t k = 0; k < movers.size(); ++k) {
            fall[k] = movers[k]->isGrounded() ? -2.0f : fall[k] - 15.0f * StateTestWorld::kFrame;
            movers[k]->Move({0, fall[k] * StateTestWorld::kFrame, 0});
        }
        t.Step();
    }
}

CharacterController& Character(World& w, const char* name, Vector3 feet) {
    GameObject& g = w.CreateGameObject(name);
    g.transform().SetPosition(feet);
    auto& cc = g.AddComponent<CharacterController>();
    cc.SetCenter({0, 1, 0});
    return cc;
}

}  // namespace

TEST(PlatformMoverTest, OffsetRestsAtEachEndAndEasesBetween) {
    // A 10 s round trip resting 2 s at each end: 3 s each way.
    struct Case {
        double seconds;
        float offset;
    };
    const Case cases[] = {{0, 0},   {1.9, 0},  {3.5, 0.5f}, {5, 1},    {6.9, 1},
                          {8.5, 0.5f}, {9.99, 0}, {13.5, 0.5f}, {20, 0}};
    for (const Case& c : cases) EXPECT_NEAR(PlatformMover::Offset(c.seconds / 10, 10, 2), c.offset, 1e-3f) << c.seconds;
    EXPECT_LT(PlatformMover::Offset(0.25, 10, 2), 0.2f) << "eases out of the rest";
    // Settings out of range still give a way between the two ends, never past them or NaN.
    for (auto [period, rest] : {std::pair{0.0f, 0.0f}, {-3.0f, 1.0f}, {4.0f, 9.0f}, {4.0f, -1.0f}, {NAN, NAN}}) {
        for (double cycle = 0; cycle < 2; cycle += 0.05) {
            float o = PlatformMover::Offset(cycle, period, rest);
            EXPECT_TRUE(o >= 0 && o <= 1) << period << " " << rest << " " << cycle << " " << o;
        }
    }
}

TEST(PlatformMoverTest, CarriesTheCharacterStandingOnItAndNoOneElse) {
    StateTestWorld t;
    World& w = t.world();
    GameObject& ground = w.CreateGameObject("Ground");  // along the platform's way, at the same height
    ground.transform().SetPosition({4, -0.5f, 0});
    ground.AddComponent<BoxCollider>().SetSize({4, 1, 40});
    GameObject& platform = w.CreateGameObject("Platform");
    platform.transform().SetPosition({0, -0.5f, 0});
    platform.AddComponent<BoxCollider>().SetSize({4, 1, 4});
    platform.AddComponent<Rigidbody>().isKinematic = true;
    auto& mover = platform.AddComponent<PlatformMover>();
    mover.travel = {0, 0, 8};
    mover.period = 4;
    mover.rest = 0.5f;
    CharacterController& rider = Character(w, "Rider", {0.5f, 0.1f, 0.5f});
    // On the ground at the platform's side, its capsule reaching a little over the platform's edge.
    CharacterController& bystander = Character(w, "Bystander", {2.3f, 0.1f, 0.5f});

    Stand(t, {&rider, &bystander}, 120);  // there: half the round trip
    EXPECT_NEAR(mover.offset, 1, 1e-3f);
    EXPECT_NEAR(platform.transform().position().z, 8, 1e-3f);
    EXPECT_NEAR(rider.transform().position().z, 8.5f, 0.1f) << "carried the whole way";
    EXPECT_NEAR(rider.transform().position().x, 0.5f, 0.05f);
    EXPECT_TRUE(rider.isGrounded());
    EXPECT_LT(std::fabs(rider.transform().position().y - 0.08f), 0.1f) << "still on top";
    EXPECT_NEAR(bystander.transform().position().z, 0.5f, 1e-3f) << "standing beside it is not riding it";

    Stand(t, {&rider}, 120);  // and back
    EXPECT_NEAR(rider.transform().position().z, 0.5f, 0.1f);

    // A character in the air over it is not carried.
    rider.transform().SetPosition({0.5f, 3, rider.transform().position().z});
    const float z = rider.transform().position().z;
    for (int i = 0; i < 30; ++i) t.Step();
    EXPECT_NEAR(rider.transform().position().z, z, 1e-3f);
}

TEST(PlatformMoverTest, LiftsItsRiderWhenRising) {
    StateTestWorld t;
    World& w = t.world();
    GameObject& pillar = w.CreateGameObject("Pillar");
    pillar.transform().SetPosition({0, -0.5f, 0});
    pillar.AddComponent<BoxCollider>().SetSize({3, 1, 3});
    pillar.AddComponent<Rigidbody>().isKinematic = true;
    auto& mover = pillar.AddComponent<PlatformMover>();
    mover.travel = {0, 3, 0};
    mover.period = 4;
    mover.rest = 0.5f;
    CharacterController& rider = Character(w, "Rider", {0, 0.1f, 0});
    Stand(t, {&rider}, 120);
    EXPECT_NEAR(pillar.transform().position().y, 2.5f, 1e-3f);
    EXPECT_NEAR(rider.transform().position().y, 3.08f, 0.1f) << "on top, not sunk into it";
    Stand(t, {&rider}, 120);  // sinking: its own gravity keeps it on
    EXPECT_NEAR(rider.transform().position().y, 0.08f, 0.15f);
    EXPECT_TRUE(rider.isGrounded());
}

TEST(PendulumTest, SwingsItsChildrenAboutThePivot) {
    StateTestWorld t;
    World& w = t.world();
    GameObject& pivot = w.CreateGameObject("Pivot");
    pivot.transform().SetPosition({0, 7, 0});
    auto& swing = pivot.AddComponent<Pendulum>();
    swing.amplitude = 90;
    swing.period = 2;
    GameObject& head = w.CreateGameObject("Head");
    head.transform().SetParent(&pivot.transform());
    head.transform().SetLocalPosition({0, -6, 0});

    t.Step(30);  // a quarter of the swing: all the way out
    EXPECT_NEAR(swing.angle, 90, 2);
    EXPECT_NEAR(std::fabs(head.transform().position().x), 6, 0.2f);
    EXPECT_NEAR(head.transform().position().y, 7, 0.2f);
    const float side = head.transform().position().x;
    t.Step(30);  // back through the middle
    EXPECT_NEAR(head.transform().position().x, 0, 0.3f);
    EXPECT_NEAR(head.transform().position().y, 1, 0.1f);
    t.Step(30);  // out on the other side
    EXPECT_NEAR(head.transform().position().x, -side, 0.2f);
}

TEST(EmissionPulseTest, GlowsOnTheObjectsOwnMaterialFromLowToHighAndBack) {
    for (auto [cycle, level] : {std::pair{0.0, 0.0f}, {0.25, 0.5f}, {0.5, 1.0f}, {1.0, 0.0f}, {7.5, 1.0f}})
        EXPECT_NEAR(EmissionPulse::Level(cycle), level, 1e-4f) << cycle;

    StateTestWorld t;
    World& w = t.world();
    auto shared = std::make_shared<Material>();
    GameObject& floor = w.CreateGameObject("Floor");
    auto& renderer = floor.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(shared);
    auto& pulse = floor.AddComponent<EmissionPulse>();
    pulse.low = Color::black();
    pulse.high = Color{1, 0, 0, 1};
    pulse.period = 2;
    GameObject& other = w.CreateGameObject("Other");
    other.AddComponent<MeshRenderer>().SetSharedMaterial(shared);

    t.Step(60);  // half a period: the top
    EXPECT_NEAR(renderer.material()->emission.r, 1, 0.02f);
    t.Step(60);
    EXPECT_NEAR(renderer.material()->emission.r, 0, 0.02f);
    EXPECT_EQ(shared->emission, Color::black()) << "other objects with the material keep theirs";
}
