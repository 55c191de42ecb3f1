// A world whose saved store lives in a fresh temporary folder, removed afterwards. Restart() opens
// a new world over the same folder: the next run of the game.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/storage/PlayerPrefs.h"
#include "tests/support/TempDir.h"

class StateTestWorld {
public:
    static constexpr float kFrame = 1.0f / 60;

    StateTestWorld() {
        EXPECT_FALSE(dir_.path.empty());
        Open();
    }
    ~StateTestWorld() { world_.reset(); }  // the world saves into the folder before it goes
    StateTestWorld(const StateTestWorld&) = delete;
    StateTestWorld& operator=(const StateTestWorld&) = delete;

    engine::World& world() { return *world_; }
    engine::PlayerPrefs& prefs() { return engine::PlayerPrefs::Of(*world_); }
    void Restart() {
        world_.reset();
        Open();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(kFrame);
    }

private:
    void Open() {
        world_ = std::make_unique<engine::World>();
        world_->AddService(std::make_unique<engine::PlayerPrefs>(dir_.path));
    }
    test_support::TempDir dir_{"foam-gamestate"};
    std::unique_ptr<engine::World> world_;
};
