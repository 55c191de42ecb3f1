// tests/game/ui/UiTestWorld.h — a world with its own temporary save folder for the UI flow tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "tests/support/TempDir.h"

namespace ui_test {

constexpr float kFrame = 1.0f / 60.0f;

// Removed after the world (declared first), which saves on destruction.
struct TempDir : test_support::TempDir {
    TempDir() : test_support::TempDir("foam-gameui") {}
};

class UiWorldTest : public ::testing::Test {
protected:
    UiWorldTest() { engine::Application::Of(world).SetPersistentDataPath(dir.path); }

    void Frames(int n) {
        for (int k = 0; k < n; ++k) world.Step(kFrame);
    }

    TempDir dir;
    engine::World world;
};

}  // namespace ui_test
