/*
 * Covers three small UI behaviours by stepping a world and reading the result: timed tips, the
 * swap of normal spaces for non-breaking ones, and a button that grows and shrinks after random
 * pauses. The space replacement is checked twice, first as a plain string function without a
 * world, then as a component acting on a label under a canvas. The button's scale is recorded for
 * each frame and split into phases afterwards, since its pauses cannot be known in advance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/NonBreakingSpaceText.h"
#include "game/ui/ScaleUpBtn.h"
#include "game/ui/UIManager.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

using UiWidgetsTest = ui_test::UiWorldTest;

TEST_F(UiWidgetsTest, ASecondTipIsClearedWhenTheFirstTipsHideRuns) {
    GameObject& hub = world.CreateGameObject("UIManager");
    hub.SetActive(false);  // fields are set before creation, as a scene file does
    Text& tip = world.CreateGameObject("Tip").AddComponent<Text>();
    tip.text = "left over";
    UIManager& ui = hub.AddComponent<UIManager>();
    ui.tipText = &tip;
    hub.SetActive(true);
    EXPECT_EQ(tip.text, "");  // emptied at creation
    EXPECT_EQ(UIManager::instance.get(), &ui);

    ui.ShowTipText("first", 2);
    Frames(60);  // 1 s
    // A new tip does not cancel the pending hide of the one before: that hide falls at 2 s, while
    // this tip's own is due at 3 s.
    ui.ShowTipText("second", 2);
    EXPECT_EQ(tip.text, "second");
    Frames(54);  // 1.9 s
    EXPECT_EQ(tip.text, "second");
    Frames(12);  // 2.1 s: the first tip's hide ran, a second before the second tip's own
    EXPECT_EQ(tip.text, "");
}

TEST(NonBreakingSpaceTextTest, ReplacesEveryNormalSpace) {
    const std::string nb = "\xC2\xA0";
    struct Case {
        std::string in, out;
        bool changed;
    };
    // Covers empty text, single, double and trailing spaces, and multi-byte characters, which must
    // stay whole. Text that already holds the two-byte U+00A0 reports no change, so a repeated
    // pass does nothing.
    const Case cases[] = {
        {"", "", false},
        {"Shop", "Shop", false},
        {" ", nb, true},
        {"Buy  2 items ", "Buy" + nb + nb + "2" + nb + "items" + nb, true},
        {"复活 啦", "复活" + nb + "啦", true},
        {"a" + nb + "b", "a" + nb + "b", false},
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(NonBreakingSpaceText::ReplaceSpaces(s), c.changed) << c.in;
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST_F(UiWidgetsTest, NonBreakingSpaceTextRewritesTheLabelWheneverItIsRebuilt) {
    UiSystem::Of(world);
    GameObject& canvas = world.CreateGameObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& labelObject = world.CreateGameObject("Label", &canvas.transform());
    Text& label = labelObject.AddComponent<Text>();
    label.text = "Get 3 lives";
    labelObject.AddComponent<NonBreakingSpaceText>();
    Frames(1);
    // The literal is split because a hex escape takes in every hex digit after it: \xA0 followed
    // directly by 3 or a would be read as one longer escape.
    EXPECT_EQ(label.text, "Get\xC2\xA0" "3\xC2\xA0lives");
    label.text = "Watch an ad";
    Frames(1);
    EXPECT_EQ(label.text, "Watch\xC2\xA0" "an\xC2\xA0" "ad");
}

TEST_F(UiWidgetsTest, ScaleUpBtnBreathesAfterARandomPauseOfThreeToFiveSeconds) {
    GameObject& button = world.CreateGameObject("PlayBtn");
    button.AddComponent<ScaleUpBtn>();
    std::vector<float> scale;
    // 20 s hold at least two whole breaths, as the longest cycle is 5 s of rest plus 4 s of
    // movement.
    for (int k = 0; k < 60 * 20; ++k) {
        world.Step(ui_test::kFrame);
        scale.push_back(button.transform().localScale().x);
    }
    // Samples are taken after each step, so index 0 stands for 1/60 s.
    auto timeOf = [](size_t frame) { return static_cast<float>(frame + 1) * ui_test::kFrame; };
    // Phases of each breath: rest at 1 → grow to 1.2 (2 s) → shrink to 1 (2 s).
    struct Breath {
        float start, peak, end;
    };
    std::vector<Breath> breaths;
    size_t k = 0;
    while (k < scale.size()) {
        while (k < scale.size() && scale[k] <= 1.0f + 1e-5f) ++k;
        if (k >= scale.size()) break;
        // k is the first frame above 1, so the breath began at the frame before it.
        Breath b{timeOf(k - 1), 0, 0};
        while (k < scale.size() && scale[k] < 1.2f - 1e-4f) ++k;
        // A breath cut off by the end of the recording is dropped, so only complete ones are
        // measured.
        if (k >= scale.size()) break;
        b.peak = timeOf(k);
        while (k < scale.size() && scale[k] > 1.0f + 1e-5f) ++k;
        if (k >= scale.size()) break;
        b.end = timeOf(k);
        breaths.push_back(b);
    }
    ASSERT_GE(breaths.size(), 2u);
    // The first pause counts from the button's creation, each later one from the end of the
    // previous breath.
    float restStart = 0;
    for (const Breath& b : breaths) {
        EXPECT_GE(b.start - restStart, 3.0f - 0.05f);
        EXPECT_LE(b.start - restStart, 5.0f + 0.05f);
        EXPECT_NEAR(b.peak - b.start, 2.0f, 0.05f);
        EXPECT_NEAR(b.end - b.peak, 2.0f, 0.05f);
        restStart = b.end;
    }
    for (float s : scale) EXPECT_LE(s, 1.2f + 1e-4f);

    // Disabled: the breathing stops where it is.
    Frames(90);
    button.GetComponent<ScaleUpBtn>()->SetEnabled(false);
    float held = button.transform().localScale().x;
    EXPECT_FALSE(TweenSystem::Of(world).IsTweening(&button.transform()));
    // 10 s exceed the longest cycle of 9 s, so even a button stopped while resting would have had
    // time to start another breath.
    Frames(600);
    EXPECT_FLOAT_EQ(button.transform().localScale().x, held);
}

}  // namespace
