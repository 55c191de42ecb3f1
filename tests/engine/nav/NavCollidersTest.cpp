#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

// The bake takes the static solid colliders of the walkable layers and nothing that moves or only senses.
TEST(NavMeshColliders, StaticSolidCollidersShapeTheMesh) {
    World world;
    NavMesh& nav = NavMesh::Of(world);
    nav.SetCacheDirectory("");
    world.CreateGameObject("Settings").AddComponent<NavMeshSettings>().walkableLayers.value = ~(1 << 12);
    auto& floor = world.CreateGameObject("Floor");
    floor.transform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>().SetSize({20, 1, 20});
    auto& wall = world.CreateGameObject("Wall");
    wall.transform().SetPosition({0, 1, 0});
    wall.AddComponent<BoxCollider>().SetSize({0.5f, 2, 12});  // across x = 0 from z -6 to 6
    // None of these may shape the mesh: a body, a trigger, a character mover, a layer left out.
    auto add = [&](const char* name, Vector3 at) -> GameObject& {
        auto& g = world.CreateGameObject(name);
        g.transform().SetPosition(at);
        return g;
    };
    auto& crate = add("Crate", {-5, 1, 0});
    crate.AddComponent<BoxCollider>().SetSize({3, 2, 3});
    crate.AddComponent<Rigidbody>();
    add("Trigger", {5, 1, 0}).AddComponent<BoxCollider>().SetIsTrigger(true);
    add("Mover", {5, 1, 5}).AddComponent<CharacterController>();
    auto& hidden = add("Layer12", {-5, 1, 5});
    hidden.SetLayer(12);
    hidden.AddComponent<BoxCollider>().SetSize({3, 2, 3});

    std::string error;
    ASSERT_TRUE(nav.BakeFromScene(&error)) << error;
    NavMeshPath path;
    ASSERT_TRUE(nav.CalculatePath({-5, 0, -3}, {5, 0, -3}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    EXPECT_GT(path.length(), 12.0f);  // round the wall's end at z = -6
    NavMeshHit hit;
    for (Vector3 p : {Vector3{-5, 0, 0}, Vector3{5, 0, 0}, Vector3{5, 0, 5}, Vector3{-5, 0, 5}}) {
        ASSERT_TRUE(nav.SamplePosition(p, hit, 0.5f));
        EXPECT_LT(Vector2::Distance({hit.position.x, hit.position.z}, {p.x, p.z}), 0.05f) << p.x << "," << p.z;
    }
}
