/*
 * Runs a ReviveUI countdown frame by frame and checks the label, the ring and the two objects it
 * switches between. MakePanel wires up a panel that stays inactive; a test then activates `loser`,
 * which starts the count, and steps the world at 60 frames a second. The fixture's pointers are
 * shared state: another MakePanel call aims them at the newest panel, so checks made through them
 * no longer see the earlier one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/ReviveUI.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

class ReviveUITest : public ui_test::UiWorldTest {
protected:
    // Loser panel → revive offer → countdown (ReviveUI, ring, label); BackToHome beside the offer.
    ReviveUI& MakePanel(const std::string& name) {
        GameObject& panel = world.CreateGameObject(name);
        // Inactive until the test turns it on, so ReviveUI wakes with its ring, label and home
        // object already set.
        panel.SetActive(false);
        offer = &world.CreateGameObject("Offer", &panel.transform());
        GameObject& countdown = world.CreateGameObject("Countdown", &offer->transform());
        ring = &countdown.AddComponent<Image>();
        ring->imageType = Image::Type::Filled;
        label = &world.CreateGameObject("Time", &countdown.transform()).AddComponent<Text>();
        home = &world.CreateGameObject("BackToHome", &panel.transform());
        home->SetActive(false);
        ReviveUI& ui = countdown.AddComponent<ReviveUI>();
        ui.fill = ring;
        ui.timeTxt = label;
        ui.BackToHome = home;
        loser = &panel;
        return ui;
    }

    GameObject* loser = nullptr;
    GameObject* offer = nullptr;
    GameObject* home = nullptr;
    Image* ring = nullptr;
    Text* label = nullptr;
};

TEST_F(ReviveUITest, CountsDownFromFourToZeroThenOffersOnlyBackToHomeOncePerLoad) {
    ReviveUI& ui = MakePanel("Loser");
    ring->fillAmount = 0.3f;
    loser->SetActive(true);  // the last life is gone
    EXPECT_FLOAT_EQ(ui.time, 5);
    EXPECT_FLOAT_EQ(ring->fillAmount, 1);

    std::vector<std::string> shown;
    int frames = 0;
    float lastFill = 1;
    // The cap of 400 frames, about 6.7 s, ends the loop if the home object never appears.
    while (!home->activeSelf() && frames < 400) {
        world.Step(ui_test::kFrame);
        ++frames;
        // After one frame 5 - 1/60 = 4.98 s remain, and the label drops the fraction.
        if (frames == 1) {
            EXPECT_EQ(label->text, "4s");  // never 5s: the first frame already counts
        }
        // Adds an entry only when the text changes, so the list gives the order of the values
        // without their repeats.
        if (shown.empty() || shown.back() != label->text) shown.push_back(label->text);
        EXPECT_LE(ring->fillAmount, lastFill);
        lastFill = ring->fillAmount;
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4s", "3s", "2s", "1s", "0s"}));
    EXPECT_NEAR(frames, 300, 1);  // 5 seconds
    EXPECT_NEAR(ring->fillAmount, 0, 0.01f);
    EXPECT_TRUE(home->activeSelf());
    EXPECT_FALSE(offer->activeSelf());
    EXPECT_TRUE(ui.isFrist);

    // Shown again later in the same scene: the offer does not come back to life.
    loser->SetActive(false);
    offer->SetActive(true);
    loser->SetActive(true);
    // 400 frames outlast a full 300-frame countdown, so a restarted one would have hidden the
    // offer again by the end.
    for (int k = 0; k < 400; ++k) world.Step(ui_test::kFrame);
    EXPECT_EQ(label->text, "0s");
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_TRUE(ui.isFrist);

    // The next load of the scene brings a fresh countdown.
    ReviveUI& next = MakePanel("Loser2");
    loser->SetActive(true);
    world.Step(ui_test::kFrame);
    EXPECT_FALSE(next.isFrist);
    EXPECT_EQ(label->text, "4s");
}

TEST_F(ReviveUITest, ZeroSecondsIsShownDuringTheWholeLastSecond) {
    ReviveUI& ui = MakePanel("Loser");
    loser->SetActive(true);
    for (int k = 0; k < 241; ++k) world.Step(ui_test::kFrame);  // 4.02 s
    EXPECT_EQ(label->text, "0s");
    // 5 - 241/60 leaves about 0.98 s, which the label already shows as 0.
    EXPECT_GT(ui.time, 0.9f);
    EXPECT_TRUE(offer->activeSelf());
    EXPECT_FALSE(home->activeSelf());
}

}  // namespace
