#include <gtest/gtest.h>

#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"

using namespace engine;

// A scene file carries the settings, the sources, a carving obstacle and an agent; loading it bakes the
// navmesh, and the agent walks round the wall and the obstacle to its target.
TEST(NavSceneFile, AgentWalksAroundTheObstacleToItsTarget) {
    World world;
    NavMesh::Of(world).SetCacheDirectory("");
    io::InstallSceneLoader(world);
    std::string error;
    Scene* scene = world.LoadSceneFileNow("tests/engine/nav/scenes/AgentAroundObstacle.json", "Nav", -1,
                                          LoadSceneMode::Single, &error);
    ASSERT_TRUE(scene) << error;
    NavMesh& nav = NavMesh::Of(world);
    ASSERT_TRUE(nav.isBuilt());
    EXPECT_FLOAT_EQ(nav.settings().agentRadius, 0.4f);
    GameObject* agentGo = world.Find("/Agent");
    ASSERT_TRUE(agentGo);
    auto* agent = agentGo->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(agent);
    EXPECT_FLOAT_EQ(agent->speed, 5);
    world.Step(1.0f / 60);
    // The scene's way to give it a target: the named operation, as a script's "call" does.
    EXPECT_EQ(agentGo->SendMessage("SetDestinationTo", std::string("/Target")), 1);
    float widest = 0;
    for (int i = 0; i < 600; ++i) {
        world.Step(1.0f / 60);
        widest = std::max(widest, agentGo->transform().position().x);
    }
    EXPECT_LT(Vector3::Distance(agentGo->transform().position(), {0, 0, 8}), 0.5f);
    EXPECT_GT(widest, 9.0f);  // through the gap past the obstacle
    // Registered fields are what scene files and dumps see.
    const TypeInfo* info = TypeRegistry::instance().Find("NavMeshObstacle");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->FindField("carving"));
    for (const char* type : {"NavMeshSettings", "NavMeshSource", "OffMeshLink", "NavMeshAgent"})
        EXPECT_TRUE(TypeRegistry::instance().Find(type)) << type;
}
