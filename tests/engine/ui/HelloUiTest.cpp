// The UI in one page: a canvas, a button bound to an operation, a tap through the event system and
// the draw list the renderer receives.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

TEST(HelloUi, TapAButtonAndDrawTheHud) {
    World world;
    Input& input = Input::Of(world);
    input.SetScreenSize(1280, 720);

    GameObject& canvasGo = world.CreateGameObject("Canvas");
    // On a 1280 wide screen the layout is scaled by 1280 / 1920 = 2/3, so the screen values
    // checked below are the layout values times that factor.
    canvasGo.AddComponent<Canvas>().referenceResolution = {1920, 1080};  // laid out for 1080p

    GameObject& play = world.CreateGameObject("PlayButton", &canvasGo.transform());
    RectTransform& rt = RectTransform::Of(play);
    rt.anchorMin = rt.anchorMax = {0.5f, 0};  // bottom centre
    rt.anchoredPosition = {0, 150};
    rt.sizeDelta = {300, 120};
    play.AddComponent<Image>().color = Color::green();
    int clicks = 0;
    play.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });

    GameObject& label = world.CreateGameObject("Label", &play.transform());
    // Anchors on the parent's opposite corners with a zero sizeDelta make the label as large as
    // the button, so centred text sits in its middle.
    RectTransform::Of(label).anchorMax = {1, 1};
    RectTransform::Of(label).anchorMin = {0, 0};
    RectTransform::Of(label).sizeDelta = {0, 0};
    Text& text = label.AddComponent<Text>();
    text.text = "开始";
    text.fontSize = 48;
    text.alignment = TextAnchor::MiddleCenter;

    UiSystem& ui = UiSystem::Of(world);
    Vector2 at = *ui.ScreenPointOf(play);  // (640, 100): 150 × 2/3 above the bottom edge
    EXPECT_NEAR(at.x, 640, 1e-3);
    EXPECT_NEAR(at.y, 100, 1e-3);
    // Down and up go into separate steps: the button sees the press in one frame and the release
    // at the same point in the next, which makes one click.
    input.TouchDown(0, at);
    world.Step(1.0f / 60);
    input.TouchUp(0, at);
    world.Step(1.0f / 60);
    EXPECT_EQ(clicks, 1);

    const UiDrawList& list = ui.drawList();
    // The indexing below needs both entries, so a wrong count ends the test here. The button's
    // quad comes before its child's text; its width is 300 × 2/3 = 200 and the font size 48 × 2/3
    // = 32.
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[0].kind, UiDrawItem::Kind::Quad);
    EXPECT_NEAR(list.items[0].quad.rect.width, 200, 1e-3);
    EXPECT_EQ(list.items[1].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(list.items[1].text.text, "开始");
    EXPECT_NEAR(list.items[1].text.fontSize, 32, 1e-3);
}

}  // namespace
}  // namespace engine
