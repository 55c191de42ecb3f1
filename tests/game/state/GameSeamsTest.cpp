/*
 * Checks that Stats reaches the real ControlPlayer and UIManager when no seam is overridden. One
 * life is saved, so a single death leads to the loser panel, and Revive then has to close it and
 * move the character.
 */
#include "game/state/GameSeams.h"

#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"
#include "tests/game/state/StateTestWorld.h"

namespace {

// Without overrides the seams reach the real player controller and the scene's UI manager.
TEST(GameSeamsTest, StatsReachesThePlayerControllerAndTheUi) {
    // Comes first so that an override left by an earlier test cannot answer in place of the real
    // parts.
    ClearGameSeams();
    StateTestWorld t;
    engine::World& w = t.world();
    t.prefs().SetInt("hp", 1);
    // With lastCPY left out the checkpoint is (2, 0, 2), and the revival 5 units above it gives
    // (2, 5, 2).
    t.prefs().SetFloat("lastCPX", 2);
    t.prefs().SetFloat("lastCPZ", 2);

    engine::GameObject& uiObject = w.CreateGameObject("UIManager");
    uiObject.SetActive(false);
    UIManager& ui = uiObject.AddComponent<UIManager>();
    ui.tipText = &w.CreateGameObject("Tip").AddComponent<engine::Text>();
    engine::GameObject& loser = w.CreateGameObject("Loser");
    loser.SetActive(false);
    ui.loser = &loser;
    uiObject.SetActive(true);

    engine::GameObject& character = w.CreateGameObject("Player");
    character.SetActive(false);
    ControlPlayer& control = character.AddComponent<ControlPlayer>();
    Stats& s = character.AddComponent<Stats>();
    s.player = true;
    character.SetActive(true);
    t.Step();
    EXPECT_EQ(s.control.get(), &control);
    EXPECT_TRUE(UIManagerSeam::Exists(w));

    s.Die();
    // 121 frames are about 2.02 s, just past the 2 s wait before the panel.
    t.Step(121);
    EXPECT_TRUE(loser.activeSelf());

    s.Revive();
    EXPECT_FALSE(loser.activeSelf());
    EXPECT_EQ(ui.tipText->text, "复活啦！！");
    EXPECT_EQ(character.transform().position(), (engine::Vector3{2, 5, 2}));

    // The booster is static and outlives this world, so its value is put back for later tests.
    float saved = ControlPlayer::speedBooster;
    s.SpeedBooster();
    EXPECT_EQ(ControlPlayer::speedBooster, 2);
    ControlPlayer::speedBooster = saved;

    // A UI manager of another world is none to this one.
    engine::World other;
    EXPECT_FALSE(UIManagerSeam::Exists(other));
    EXPECT_EQ(UIManagerSeam::SomeThingHolder(other), nullptr);
}

}  // namespace
