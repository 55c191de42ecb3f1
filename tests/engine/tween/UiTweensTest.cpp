/*
 * Runs UI tweens on one panel through a paused and a running half second of 60 Hz steps, checking
 * scaled against unscaled time, then kills tweens by owner and destroys a tween's target.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/tween/UiTweens.h"

using namespace engine;

TEST(UiTweens, FillFadePivotAnchorAndKillByObject) {
    World world;
    TweenSystem& tweens = TweenSystem::Of(world);
    GameObject& panel = world.CreateGameObject("Panel");
    auto& rect = panel.AddComponent<RectTransform>();
    auto& image = panel.AddComponent<Image>();
    auto& group = panel.AddComponent<CanvasGroup>();
    image.fillAmount = 0;
    FillAmountTo(tweens, image, 1, 3.5f).SetEase(Ease::Linear);
    FadeTo(tweens, group, 0, 1).SetEase(Ease::Linear);
    PivotXTo(tweens, rect, 1, 0.1f).SetEase(Ease::Linear);
    AnchorPosTo(tweens, rect, {100, 50}, 1).SetEase(Ease::Linear).SetUpdate(true);
    world.time().timeScale = 0;
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
    EXPECT_EQ(image.fillAmount, 0.0f);
    EXPECT_EQ(rect.anchoredPosition, Vector2(50, 25));  // unscaled: plays while paused
    // Only now does scaled time advance, by 30/60 = 0.5 s: the fill covers 0.5 of its 3.5 s and
    // the 0.1 s pivot move finishes. The unscaled move had already played 0.5 s while paused, so
    // it completes its full second here and is not among the tweens killed below.
    world.time().timeScale = 1;
    for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
    EXPECT_NEAR(image.fillAmount, 0.5f / 3.5f, 1e-3f);
    EXPECT_NEAR(group.alpha, 0.5f, 1e-3f);
    EXPECT_EQ(rect.pivot.x, 1.0f);
    EXPECT_EQ(tweens.KillTweensOn(panel), 2);  // the fill and the fade still run
    EXPECT_TRUE(tweens.IsTweening(&image) == false);
    ColorTo(tweens, image, Color::red(), 0.5f);
    world.DestroyImmediate(&panel);
    world.Step(1.0f / 60);  // the colour tween ends without touching the dead image
    EXPECT_EQ(tweens.activeCount(), 0);
}
