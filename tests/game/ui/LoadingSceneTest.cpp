/*
 * Plays the loading screen frame by frame and checks when the next scene takes over. A loader
 * lambda builds the scenes in code: build index 0 gets the loading component, index 1 a bare root.
 * The tests load index 0 themselves and then only step time, so the move to index 1 has to come
 * from the loading component.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/ui/LoadingScene.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

class LoadingSceneTest : public ui_test::UiWorldTest {
protected:
    void SetUp() override {
        world.SetBuildList({{"Loading", "loading"}, {"Game", "game"}});
        world.SetSceneLoader([this](World& w, Scene&, const std::string& path, std::string& error) {
            if (path == "loading") {
                GameObject& root = w.CreateGameObject("LoadingRoot");
                Image& bar = w.CreateGameObject("Bar", &root.transform()).AddComponent<Image>();
                bar.imageType = Image::Type::Filled;
                bar.fillAmount = 0;
                loading = &root.AddComponent<LoadingScene>();
                loading->image = &bar;
                image = &bar;
                return true;
            }
            if (path == "game") {
                w.CreateGameObject("GameRoot");
                ++gameLoads;
                return true;
            }
            error = "unknown scene " + path;
            return false;
        });
    }

    // The loader sets both pointers into the loading scene; they must not be used once that scene
    // has gone.
    LoadingScene* loading = nullptr;
    Image* image = nullptr;
    int gameLoads = 0;
};

TEST_F(LoadingSceneTest, ActivatesTheNextBuildIndexAfterTheFillWithActivationHeldUntilThen) {
    ASSERT_NE(world.LoadSceneNow(0), nullptr);
    int frames = 0;
    // Shared ownership keeps the operation readable after the component that held it has gone with
    // its scene.
    std::shared_ptr<AsyncOperation> op;
    float lastFill = 0;
    while (world.activeScene()->buildIndex() == 0 && frames < 400) {
        world.Step(ui_test::kFrame);
        ++frames;
        // The step may have swapped scenes and left loading and image dangling, so leave before
        // reading them.
        if (world.activeScene()->buildIndex() != 0) break;
        if (!op) op = loading->loadOperation;
        ASSERT_TRUE(op);
        EXPECT_FALSE(op->allowSceneActivation);
        EXPECT_FALSE(op->isDone());
        EXPECT_GE(image->fillAmount, lastFill);
        lastFill = image->fillAmount;
        EXPECT_EQ(world.Find("GameRoot"), nullptr);
    }
    EXPECT_NEAR(frames, 210, 2);  // 3.5 s at 60 frames a second
    EXPECT_NEAR(op->progress(), 1, 1e-6f);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world.activeScene()->buildIndex(), 1);
    EXPECT_NE(world.Find("GameRoot"), nullptr);
    EXPECT_EQ(world.Find("LoadingRoot"), nullptr);  // the loading screen went with its scene
    // One more frame, so that a repeated load would show in the count.
    world.Step(ui_test::kFrame);
    EXPECT_EQ(gameLoads, 1);
}

TEST_F(LoadingSceneTest, WithoutAProgressImageTheGameStillStartsAfterTheWait) {
    world.SetSceneLoader([this](World& w, Scene&, const std::string& path, std::string&) {
        if (path == "loading") w.CreateGameObject("LoadingRoot").AddComponent<LoadingScene>();
        else ++gameLoads;
        return true;
    });
    ASSERT_NE(world.LoadSceneNow(0), nullptr);
    // 200 frames are 3.33 s, short of the 3.5 s wait; the next 20 reach 3.67 s.
    Frames(200);
    EXPECT_EQ(world.activeScene()->buildIndex(), 0);
    Frames(20);
    EXPECT_EQ(world.activeScene()->buildIndex(), 1);
    EXPECT_EQ(gameLoads, 1);
}

}  // namespace
