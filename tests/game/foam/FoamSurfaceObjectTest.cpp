// FoamSurfaceObject: the contact flag and its expiry, who counts as the player, fitting the trigger box.
#include "engine/physics/CharacterController.h"
#include "tests/game/foam/FoamTestWorld.h"

using namespace engine;
using foam_test::FoamWorldTest;

// Checks the foam component that remembers player contact as a time stamp instead of a plain flag,
// so contact fades unless it is refreshed. It also covers the test that tells a player's collider
// from others, and the sizing of a box trigger from the mesh when the object becomes active.
TEST_F(FoamWorldTest, ContactExpiresAQuarterSecondAfterTheLastRefresh) {
    GameObject& g = Box("Cap", {0, 0, 0});
    auto& surface = g.AddComponent<FoamSurfaceObject>();
    EXPECT_FALSE(surface.PlayerInside());
    EXPECT_EQ(surface.VisualRoot(), &g.transform());
    surface.MarkPlayerContact();
    Frames(15);  // exactly 0.25 s
    EXPECT_NEAR(Now() - surface.lastPlayerContactTime, 0.25f, 1e-4f);
    // The stamp is set by hand because summed frame times are not exact; a contact aged exactly
    // the grace time still counts as inside.
    surface.lastPlayerContactTime = Now() - FoamSurfaceObject::PlayerContactGraceTime;
    EXPECT_TRUE(surface.PlayerInside());
    surface.lastPlayerContactTime = Now() - 0.26f;
    EXPECT_FALSE(surface.PlayerInside());
    surface.ForcePlayerInside(true);
    EXPECT_TRUE(surface.PlayerInside());
    surface.ForcePlayerInside(false);
    EXPECT_FALSE(surface.PlayerInside());
    // The reset value lies far in the past, since a stamp of 0 would read as fresh contact early
    // in the world's life.
    EXPECT_FLOAT_EQ(surface.lastPlayerContactTime, -1000);
}

TEST_F(FoamWorldTest, AnyBodyWithACharacterMoverCountsAsThePlayer) {
    GameObject& bot = world.CreateGameObject("Bot");
    auto& mover = bot.AddComponent<CharacterController>();
    // The hand has no mover of its own; it counts because its parent has one.
    GameObject& hand = world.CreateGameObject("Hand", &bot.transform());
    auto& handCollider = hand.AddComponent<SphereCollider>();
    GameObject& crate = Box("Crate", {5, 0, 0}, Vector3::one(), nullptr, true);
    EXPECT_TRUE(FoamSurfaceObject::IsPlayerCollider(&mover));
    EXPECT_TRUE(FoamSurfaceObject::IsPlayerCollider(&handCollider));
    EXPECT_FALSE(FoamSurfaceObject::IsPlayerCollider(crate.GetComponent<BoxCollider>()));
    EXPECT_FALSE(FoamSurfaceObject::IsPlayerCollider(nullptr));
    EXPECT_FALSE(FoamSurfaceObject::IsPlayerCollision(nullptr));
}

TEST_F(FoamWorldTest, FittedTriggerFollowsTheMeshWithPaddingAndAMinimumSide) {
    auto fitted = [&](std::shared_ptr<Mesh> mesh, float padding, bool box) {
        GameObject& g = world.CreateGameObject("Cap");
        // The object stays inactive while it is put together, so collider, mesh and both settings
        // are in place before activation does the fitting.
        g.SetActive(false);
        g.AddComponent<MeshFilter>(std::move(mesh));
        Collider* c = box ? static_cast<Collider*>(&g.AddComponent<BoxCollider>()) : &g.AddComponent<SphereCollider>();
        auto& surface = g.AddComponent<FoamSurfaceObject>();
        surface.fitBoxColliderToMesh = true;
        surface.colliderPadding = padding;
        g.SetActive(true);
        EXPECT_EQ(surface.TriggerCollider(), c);
        return c;
    };
    auto* box = static_cast<BoxCollider*>(fitted(MeshBuilder::Box({2, 0.4f, 1}), 0.1f, true));
    // The padding is added once per axis, not on both sides: 2 + 0.1, 0.4 + 0.1 and 1 + 0.1.
    EXPECT_EQ(box->size(), (Vector3{2.1f, 0.5f, 1.1f}));
    auto* flat = static_cast<BoxCollider*>(fitted(MeshBuilder::Quad(1, 1), -0.3f, true));
    EXPECT_EQ(flat->size(), (Vector3{1, 1, 0.05f})) << "a negative padding counts as 0; a flat axis gets 0.05";
    auto* sphere = static_cast<SphereCollider*>(fitted(MeshBuilder::Box(), 0.1f, false));
    EXPECT_FLOAT_EQ(sphere->radius(), 0.5f) << "only box triggers are resized";
}
