// tests/support/GameScene.h — the real game scene loaded into a test's world and made active, for
// tests that check what the shipped course and HUD hold rather than a fixture.
#pragma once

#include <string>

#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "engine/physics/PhysicsWorld.h"

namespace test_support {

// Null with the loader's message in `error` when the scene does not load.
inline engine::Scene* LoadGameScene(engine::World& world, std::string& error) {
    engine::io::InstallSceneLoader(world);
    engine::PhysicsWorld::Of(world);  // the layer names the scene uses
    engine::Scene* game =
        world.LoadSceneFileNow("assets/scenes/Game.json", "Game", -1, engine::LoadSceneMode::Additive, &error);
    if (game) world.SetActiveScene(*game);
    return game;
}

}  // namespace test_support
