// The finish panel: only a run in progress finishes; the gates button shows only with somewhere to go;
// on to the gates moves the player there and makes it the checkpoint, the clock running again.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/economy/GameManager.h"
#include "game/state/SavedKeys.h"
#include "game/state/Stats.h"
#include "game/ui/WinPanel.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

class WinPanelTest : public ui_test::UiWorldTest {
protected:
    WinPanelTest() {
        world.AddService(std::make_unique<PlayerPrefs>(dir.path));
        GameManager::started = false;
        panelObject = &world.CreateGameObject("Win");
        gatesButton = &world.CreateGameObject("Gates");
        GameObject& holder = world.CreateGameObject("WinPanel");
        holder.SetActive(false);  // wakes with its references set, as a loaded scene's does
        win = &holder.AddComponent<WinPanel>();
        win->panel = panelObject;
        win->gatesBtn = gatesButton;
        holder.SetActive(true);
    }
    ~WinPanelTest() override { GameManager::started = false; }

    GameObject* panelObject = nullptr;
    GameObject* gatesButton = nullptr;
    WinPanel* win = nullptr;
};

TEST_F(WinPanelTest, OnlyARunInProgressFinishes) {
    Frames(2);
    EXPECT_FALSE(panelObject->activeSelf());
    // Launched standing in the finish volume (where the last game stopped), before play is pressed.
    win->Finish();
    EXPECT_FALSE(win->finished);
    EXPECT_FALSE(panelObject->activeSelf());

    GameManager::started = true;
    Frames(60);
    win->Finish();
    EXPECT_TRUE(win->finished);
    EXPECT_TRUE(panelObject->activeSelf());
    EXPECT_FALSE(GameManager::started) << "the clock stops under the panel";
    EXPECT_NEAR(win->runTime, 1.0f, 0.05f);
    EXPECT_FALSE(gatesButton->activeSelf()) << "no gates point: nowhere to go on to";
    win->OnToTheGates();
    EXPECT_TRUE(win->finished) << "refused without a point";
}

TEST_F(WinPanelTest, OnToTheGatesMovesThePlayerThereAsTheCheckpointAndRunsTheClock) {
    GameObject& hub = world.CreateGameObject("GatesArrival");
    hub.transform().SetPosition({0, 0.5f, 340});
    win->gatesPoint = &hub.transform();
    GameObject& character = world.CreateGameObject("Player");
    Stats& stats = character.AddComponent<Stats>();
    win->player = &stats;
    GameManager::started = true;
    Frames(2);
    win->Finish();
    EXPECT_TRUE(gatesButton->activeSelf());

    win->OnToTheGates();
    EXPECT_FALSE(win->finished);
    EXPECT_FALSE(panelObject->activeSelf());
    EXPECT_TRUE(GameManager::started);
    EXPECT_EQ(character.transform().position(), (Vector3{0, 0.5f, 340}));
    EXPECT_EQ(stats.checkpoint, (Vector3{0, 0.5f, 340}));
    EXPECT_FLOAT_EQ(SavedKeys::Get(world, SavedKeys::LastCPZ), 340);
}

}  // namespace
