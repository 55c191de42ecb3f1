// The physics components as scene files write them: every collider and body type loads, and the
// walking scene ends where it should.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/CharacterMotor.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::test {

// Walks the mover like the player controller does: a constant speed and a steady push down.
TEST(PhysicsSceneFile, WalkScene) {
    World world;
    io::InstallSceneLoader(world);
    PhysicsWorld& physics = PhysicsWorld::Of(world);  // loads the layer names the file uses
    std::string error;
    Scene* scene = world.LoadSceneFileNow("assets/scenes/test_physics_walk.json", "walk", -1, LoadSceneMode::Single, &error);
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_EQ(physics.colliderCount(), 10);
    EXPECT_EQ(physics.bodyCount(), 3);
    GameObject* player = world.Find("Player");
    ASSERT_NE(player, nullptr);
    auto* cc = player->GetComponent<CharacterController>();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(player->layer(), 9);
    EXPECT_TRUE(world.Find("Gate")->GetComponent<BoxCollider>()->isTrigger());
    EXPECT_TRUE(world.Find("Fighter")->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(world.Find("Ramp")->GetComponent<MeshCollider>()->indices.size(), 6u);

    ASSERT_NE(player->GetComponent<CharacterMotor>(), nullptr) << "the scene drives its mover";
    float maxFeet = -10;
    for (int frame = 0; frame < 150; ++frame) {  // 2.5 s at 60 frames per second
        world.Step(1.0f / 60.0f);
        if (player->transform().position().x < 5.5f) maxFeet = std::max(maxFeet, player->transform().position().y);
    }
    Vector3 p = player->transform().position();
    EXPECT_NEAR(p.x, 10.0f, 0.15f);  // climbing may carry it up to two skin widths further
    EXPECT_NEAR(p.y, -2.0f + cc->skinWidth, 0.02f);
    EXPECT_NEAR(maxFeet, 0.3f + cc->skinWidth, 0.02f);  // it went over the step
    EXPECT_TRUE(cc->isGrounded());
    // The ball fell onto the floor.
    EXPECT_NEAR(world.Find("Ball")->transform().position().y, -0.5f + 0.5f, 0.05f);
}

}  // namespace engine::test
