/*
 * Drives UI animation components frame by frame under one canvas and checks the scale, pivot,
 * position, alpha or visibility they leave. Panels are built inactive, configured, then activated,
 * since showing a panel is what starts its animation; the button's dip starts on a press instead.
 * Several tests hide the panel partway to check that the running animation ends with it. Frame
 * counts stand for time at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/BtnAnim.h"
#include "game/ui/NoTksPopUp.h"
#include "game/ui/NotiPopUp.h"
#include "game/ui/ScaleOnEnable.h"
#include "game/ui/UIStartAnim.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

class PanelAnimTest : public ui_test::UiWorldTest {
protected:
    PanelAnimTest() {
        UiSystem::Of(world);
        canvas = &world.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
    }
    // An inactive panel under the canvas, so components can be configured before they wake.
    GameObject& Panel(const char* name) {
        GameObject& p = world.CreateGameObject(name, &canvas->transform());
        RectTransform::Of(p);
        p.SetActive(false);
        return p;
    }
    GameObject* canvas = nullptr;
};

TEST_F(PanelAnimTest, ScaleOnEnablePopsInFromStartPosAfterItsDelayEvenWhilePaused) {
    GameObject& start = world.CreateGameObject("Start", &canvas->transform());
    RectTransform::Of(start).anchoredPosition = {0, -300};
    GameObject& panel = Panel("Shop");
    auto& pop = panel.AddComponent<ScaleOnEnable>();
    pop.StartPos = &start.transform();
    pop.EndPos = {0, 40};
    pop.time = 0.5f;
    pop.delay = 0.25f;
    pop.setUpdate = true;
    // With scaled time stopped, the pop can only advance on unscaled time, which setUpdate
    // selects.
    world.time().timeScale = 0;  // the game is paused
    Frames(1);
    Vector3 startPoint = start.transform().position();
    panel.SetActive(true);
    // Checked before any frame runs: the start state has to be set during activation, or the panel
    // could flash at full size.
    EXPECT_EQ(panel.transform().localScale(), Vector3::zero());
    EXPECT_EQ(panel.transform().position(), startPoint);
    Frames(12);  // 0.2 s: still waiting
    EXPECT_EQ(panel.transform().localScale(), Vector3::zero());
    // 60 frames in all, past the 0.25 s delay plus the 0.5 s pop.
    Frames(48);  // 1 s: done
    EXPECT_EQ(panel.transform().localScale(), Vector3::one());
    EXPECT_EQ(RectTransform::Of(panel).anchoredPosition, Vector2(0, 40));

    // Shown again without a delay: it pops in again, from StartPos from the very first frame.
    panel.SetActive(false);
    pop.delay = 0;
    panel.SetActive(true);
    EXPECT_EQ(panel.transform().localScale(), Vector3::zero());
    Frames(6);  // 0.1 s of 0.5 s: still well below
    // The move runs from -300 to 40. Had it begun where the first showing ended, y would be near
    // 40; the bound of -100 still leaves room for an ease that starts fast.
    EXPECT_LT(RectTransform::Of(panel).anchoredPosition.y, -100);
    EXPECT_GT(panel.transform().localScale().x, 0);
}

TEST_F(PanelAnimTest, UIStartAnimSlidesThePivotWithItsCurveAndStopsWhenHidden) {
    GameObject& panel = Panel("Banner");
    auto& slide = panel.AddComponent<UIStartAnim>();
    slide.startPivot = {0.5f, -1};
    slide.endPivot = {0.5f, 0.5f};
    slide.time = 1;
    RectTransform& rect = RectTransform::Of(panel);
    panel.SetActive(true);
    EXPECT_EQ(rect.pivot, Vector2(0.5f, -1));
    float highest = -1;
    for (int k = 0; k < 60; ++k) {
        world.Step(ui_test::kFrame);
        // The peak falls mid-slide and is gone by the last frame, so it has to be tracked on each
        // step.
        highest = std::max(highest, rect.pivot.y);
    }
    EXPECT_GT(highest, 0.55f);  // OutBack overshoots the end
    EXPECT_EQ(rect.pivot, Vector2(0.5f, 0.5f));

    panel.SetActive(false);
    panel.SetActive(true);
    Frames(10);
    panel.SetActive(false);
    // A copy of the pivot 10 frames into a 60-frame slide; a tween that outlived the hiding would
    // move the pivot away from it.
    Vector2 held = rect.pivot;
    EXPECT_FALSE(TweenSystem::Of(world).IsTweening(&rect));
    Frames(60);
    EXPECT_EQ(rect.pivot, held);
}

TEST_F(PanelAnimTest, BtnAnimDipsOnClickAndIsBackAtFullSizeAfterAFifthOfASecond) {
    GameObject& panel = Panel("PlayBtn");
    Button& button = panel.AddComponent<Button>();
    panel.AddComponent<BtnAnim>();
    panel.SetActive(true);
    Frames(1);
    button.Press();
    Frames(6);  // 0.1 s
    EXPECT_NEAR(panel.transform().localScale().x, 0.8f, 0.01f);
    // 13 frames are 0.217 s, one frame more than the 0.2 s the dip takes.
    Frames(7);
    EXPECT_EQ(panel.transform().localScale(), Vector3::one());

    button.Press();
    Frames(3);
    panel.SetActive(false);  // hidden mid-dip: back to full size, nothing left running
    EXPECT_EQ(panel.transform().localScale(), Vector3::one());
    EXPECT_FALSE(TweenSystem::Of(world).IsTweening(&panel.transform()));
}

TEST_F(PanelAnimTest, NoNetworkNoticeRisesFadesAndGoes) {
    GameObject& notice = Panel("Noti");
    CanvasGroup& group = notice.AddComponent<CanvasGroup>();
    notice.AddComponent<NotiPopUp>().group = &group;
    float y0 = notice.transform().localPosition().y;
    notice.SetActive(true);
    Frames(30);
    EXPECT_FLOAT_EQ(group.alpha, 1);  // the fade waits half a second
    // 57 frames, 0.95 s: nearly finished, but the notice still exists and can be read.
    Frames(27);
    EXPECT_GT(notice.transform().localPosition().y, y0 + 140);
    EXPECT_LT(group.alpha, 0.2f);
    // The notice destroys itself at about one second, so its plain reference must not be used
    // after that; the Ref turns false instead.
    Ref<GameObject> alive = &notice;
    Frames(5);
    EXPECT_FALSE(alive);
}

TEST_F(PanelAnimTest, DeclineButtonAppearsThreeSecondsAfterEachShowing) {
    GameObject& popup = Panel("Offer");
    GameObject& decline = world.CreateGameObject("NoThanks", &popup.transform());
    popup.AddComponent<NoTksPopUp>().notksBtn = &decline;
    popup.SetActive(true);
    EXPECT_FALSE(decline.activeSelf());
    Frames(120);
    popup.SetActive(false);  // closed and opened again after 2 s
    popup.SetActive(true);
    // A countdown left over from the first showing would have run out by now, so the button
    // staying hidden shows that reopening restarts the wait.
    Frames(90);  // 3.5 s after the first showing, 1.5 s after the second
    EXPECT_FALSE(decline.activeSelf());
    // 185 frames since the second showing, 3.08 s, just past the three-second wait.
    Frames(95);
    EXPECT_TRUE(decline.activeSelf());
}

}  // namespace
