// A flat navmesh floor with a saved store, and bots built as the course builds them: Stats, a
// kinematic Rigidbody, an Animator with a "Speed" parameter, a NavMeshAgent and a BotController.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "game/bots/BotController.h"
#include "game/state/Stats.h"
#include "tests/game/state/StateTestWorld.h"

// Builds box geometry into the world's navmesh and puts fully equipped bots on it. The constructor
// fixes the build settings and queues one floor box whose top lies at y = 0. Further Floor calls
// add to the same input, and nothing reaches the navmesh until Bake runs, so geometry has to be
// queued before that call. Bots share one animator controller.
class BotTestWorld : public StateTestWorld {
public:
    BotTestWorld() {
        engine::NavMesh& nav = engine::NavMesh::Of(world());
        nav.SetCacheDirectory("");
        settings.agentRadius = 0.4f;
        settings.cellSize = 0.2f;
        settings.cellHeight = 0.1f;
        settings.tileSize = 32;
        Floor({-20, -1, -20}, {20, 0, 40});
    }
    void Floor(engine::Vector3 lo, engine::Vector3 hi) {
        // Turns two corners into a centre and half extents: the default floor gives centre (0,
        // -0.5, 10) and half extents (20, 0.5, 30).
        input.AddBox(engine::Matrix4x4::identity(), (lo + hi) * 0.5f, (hi - lo) * 0.5f, true);
    }
    void Bake() {
        std::string error;
        // A failed ASSERT returns from Bake alone; the calling test carries on unless it checks
        // for the failure.
        ASSERT_TRUE(engine::NavMesh::Of(world()).Bake(settings, input, &error)) << error;
    }
    BotController& Bot(engine::Vector3 at, float speed = 4, const std::string& name = "Bot") {
        engine::GameObject& go = world().CreateGameObject(name);
        go.transform().SetPosition(at);
        go.AddComponent<Stats>();
        go.AddComponent<engine::Rigidbody>().isKinematic = true;
        go.AddComponent<engine::Animator>().runtimeAnimatorController = Controller();
        go.AddComponent<engine::NavMeshAgent>();
        BotController& bot = go.AddComponent<BotController>();
        bot.speed = speed;
        return bot;
    }
    static std::shared_ptr<const engine::AnimatorController> Controller() {
        // Parsed once, on the first call. If parsing fails, that one test reports it and later
        // bots get the same null.
        static std::shared_ptr<const engine::AnimatorController> c = [] {
            std::string error;
            auto parsed = engine::AnimatorController::Parse(
                R"({"parameters": [{"name": "Speed", "type": "float"}, {"name": "Dead", "type": "trigger"}],
                    "clips": {"Idle": {"length": 1, "loop": true}},
                    "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}]}]})",
                "bot test controller", error);
            EXPECT_TRUE(parsed) << error;
            return parsed;
        }();
        return c;
    }

    engine::NavMeshBuildSettings settings;
    engine::NavMeshBuildInput input;
};
