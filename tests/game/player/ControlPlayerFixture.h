// tests/game/player/ControlPlayerFixture.h — a small course made in code for the player controller's
// tests: a floor, a camera, and the player with its mover, Stats and controller, settled on the floor.
// The stick and keys come from the scripted input.
#pragma once

#include <gtest/gtest.h>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/economy/GameManager.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"
#include "tests/game/ui/UiTestWorld.h"

class ControlPlayerTest : public ui_test::UiWorldTest {
protected:
    void SetUp() override {
        ControlPlayer::speedBooster = 1;
        GameManager::started = true;
        engine::PlayerPrefs::Of(world).SetInt("tut0", 1);  // the tutorial is done: the character starts at size 2
        engine::GameObject& cam = world.CreateGameObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<engine::Camera>();
        engine::GameObject& floor = world.CreateGameObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({200, 1, 200});
        engine::GameObject& p = world.CreateGameObject("Player");
        p.SetTag("Player");
        p.SetActive(false);
        p.transform().SetPosition({0, 0.05f, 0});
        auto& mover = p.AddComponent<engine::CharacterController>();
        mover.SetCenter({0, 0.9f, 0});
        mover.SetRadius(0.3f);
        mover.SetHeight(1.8f);
        stats = &p.AddComponent<Stats>();
        stats->player = true;
        player = &p.AddComponent<ControlPlayer>();
        player->targetSpeed = 6;
        player->JumpHeight = 1.2f;
        player->JumpTimeout = 0;
        p.SetActive(true);
        Frames(30);  // settle on the floor
    }
    void TearDown() override {
        GameManager::started = false;
        ControlPlayer::speedBooster = 1;
    }

    ControlPlayer* player = nullptr;
    Stats* stats = nullptr;
};
