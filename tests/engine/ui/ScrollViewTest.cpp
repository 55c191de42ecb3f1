// Scroll views, vertical layout groups, clipping masks, sliced images and button hover tints.
#include <gtest/gtest.h>

#include "engine/draw/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "UiTestScene.h"

namespace engine::test {
namespace {

class ScrollViewTest : public UiScene {
protected:
    // A 400×300 viewport centred at (640, 360) holding a list of ten 100-high cards, 10 apart, padded
    // 20 at the top and 10 at the bottom: the content is 1120 high and starts with its top at the
    // viewport's top (y 510).
    void SetUp() override {
        GameObject& view = Rectangle("Scroll View", {640, 360}, {400, 300});
        view.AddComponent<RectMask2D>();
        scroll = &view.AddComponent<ScrollRect>();
        GameObject& contentObject = Rectangle("Content", {0, 0}, {0, 0}, &view, false);
        content = &RectTransform::Of(contentObject);
        content->anchorMin = {0, 1};
        content->anchorMax = {1, 1};
        content->pivot = {0.5f, 1};
        content->anchoredPosition = {0, 0};
        list = &contentObject.AddComponent<VerticalLayoutGroup>();
        list->padding = {10, 10, 20, 10};
        list->spacing = 10;
        contentObject.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (int i = 0; i < 10; ++i) cards.push_back(&Rectangle("Card" + std::to_string(i), {0, 0}, {50, 100}, &contentObject));
        scroll->content = content;
        scroll->movementType = ScrollRect::MovementType::Clamped;
        scroll->inertia = false;
        Frame();
    }

    Rect Screen(GameObject& go) { return *ui.ScreenRectOf(go); }

    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        input.TouchDown(1, from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            input.TouchMove(1, Vector2::Lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
            Frame();
        }
        input.TouchUp(1, to);
        Frame();
    }

    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
    VerticalLayoutGroup* list = nullptr;
    std::vector<GameObject*> cards;
};

TEST_F(ScrollViewTest, ListStacksCardsAndTheContentFitsThem) {
    EXPECT_FLOAT_EQ(content->rect().height, 1120);
    // Full width less the padding, from the top down.
    EXPECT_EQ(Screen(*cards[0]), (Rect{450, 390, 380, 100}));
    EXPECT_EQ(Screen(*cards[1]), (Rect{450, 280, 380, 100}));
    // An inactive card takes no room; not controlling the width lets alignment place the card.
    cards[1]->SetActive(false);
    list->childControlWidth = false;
    for (GameObject* card : cards) RectTransform::Of(*card).sizeDelta.x = 50;
    struct Case {
        TextAnchor alignment;
        float x;
    } cases[] = {{TextAnchor::UpperLeft, 450}, {TextAnchor::UpperCenter, 615}, {TextAnchor::UpperRight, 780}};
    for (const Case& c : cases) {
        list->childAlignment = c.alignment;
        Frame();
        EXPECT_EQ(Screen(*cards[2]), (Rect{c.x, 280, 50, 100})) << static_cast<int>(c.alignment);
    }
    EXPECT_FLOAT_EQ(content->rect().height, 1010);
}

TEST_F(ScrollViewTest, DraggingMovesTheContentAndTheEndsHold) {
    Drag({640, 300}, {640, 500});
    EXPECT_NEAR(content->anchoredPosition.y, 200, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 200.0f / 820.0f, 1e-4f);
    // Clamped: far past the bottom end it stops with the content's bottom on the viewport's.
    Drag({640, 250}, {640, 1400});
    EXPECT_NEAR(content->anchoredPosition.y, 820, 1e-3f);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0, 1e-4f);
    // Elastic: pulled past the top it gives way less than the pointer moved, then springs back.
    scroll->movementType = ScrollRect::MovementType::Elastic;
    scroll->SetVerticalNormalizedPosition(1);
    input.TouchDown(1, {640, 400});
    Frame();
    input.TouchMove(1, {640, 200});
    Frame();
    const float pulled = content->anchoredPosition.y;
    EXPECT_LT(pulled, 0);
    EXPECT_GT(pulled, -200);
    input.TouchUp(1, {640, 200});
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 0.5f);
}

TEST_F(ScrollViewTest, WheelScrollsWithinTheEnds) {
    input.MouseMove({640, 360});
    Frame();
    input.MouseScroll({0, -2});  // towards the user: further down the list
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 80, 1e-3f);
    input.MouseScroll({0, 10});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3f);
    // Outside the view the wheel does nothing.
    input.MouseMove({100, 100});
    input.MouseScroll({0, -2});
    Frame();
    EXPECT_NEAR(content->anchoredPosition.y, 0, 1e-3f);
}

TEST_F(ScrollViewTest, ViewportClipsDrawingAndPointers) {
    // Card 2 straddles the viewport's bottom edge (y 60..160 against the viewport's 210).
    // Drawn: the viewport's own image unclipped, cards 0 to 2 clipped to it; the rest not at all.
    const std::vector<UiDrawItem>& items = ui.drawList().items;
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].quad.rect, Screen(cards[0]->transform().parent()->parent()->gameObject()));
    EXPECT_FALSE(items[0].quad.clipped);
    EXPECT_EQ(items[3].quad.rect, Screen(*cards[2]));
    EXPECT_TRUE(items[3].quad.clipped);
    EXPECT_EQ(items[3].quad.clip, (Rect{440, 210, 400, 300}));
    ui.RefreshTargets();
    EXPECT_EQ(ui.Raycast({640, 220}), cards[2]);
    EXPECT_EQ(ui.Raycast({640, 190}), nullptr);  // card 2's part below the viewport catches nothing
    // A button on a card clicks on a tap, but not when the press turns into a scroll.
    Button& button = cards[0]->AddComponent<Button>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    Tap(2, {640, 440});
    EXPECT_EQ(clicks, 1);
    Drag({640, 440}, {640, 500});
    EXPECT_EQ(clicks, 1);
    EXPECT_NEAR(content->anchoredPosition.y, 60, 1e-3f);
}

TEST_F(UiScene, ButtonTintFollowsHoverPressAndInteractable) {
    GameObject& go = Rectangle("Button", {200, 200}, {100, 50});
    Button& button = go.AddComponent<Button>();
    button.highlightedColor = Color{0.9f, 0.9f, 0.5f, 1};
    Graphic& graphic = *go.GetComponent<Image>();
    Frame();
    EXPECT_EQ(graphic.tintColor(), button.normalColor);
    input.MouseMove({200, 200});
    Frame();
    EXPECT_EQ(graphic.tintColor(), button.highlightedColor);
    input.TouchDown(0, {200, 200});
    Frame();
    EXPECT_EQ(graphic.tintColor(), button.pressedColor);
    input.TouchUp(0, {200, 200});
    Frame();
    EXPECT_EQ(graphic.tintColor(), button.highlightedColor);
    button.interactable = false;
    Frame();
    EXPECT_EQ(graphic.tintColor(), button.disabledColor);
    button.interactable = true;
    input.MouseMove({600, 600});
    Frame();
    EXPECT_EQ(graphic.tintColor(), button.normalColor);
}

TEST_F(UiScene, SlicedImageKeepsItsCornersAndShrinksThemWhenSmall) {
    GameObject& go = Rectangle("Panel", {300, 300}, {200, 100});
    Image& image = *go.GetComponent<Image>();
    image.sprite = std::make_shared<Texture>(32, 32);
    image.imageType = Image::Type::Sliced;
    image.border = {8, 4, 8, 12};  // left, bottom, right, top
    Frame();
    std::vector<UiQuad> quads;
    for (const UiDrawItem& item : ui.drawList().items) quads.push_back(item.quad);
    ASSERT_EQ(quads.size(), 9u);
    // Bottom-left corner: its border's size and the sprite's corner; centre: the rest of both.
    EXPECT_EQ(quads[0].rect, (Rect{200, 250, 8, 4}));
    EXPECT_EQ(quads[0].uv, (Rect{0, 0, 0.25f, 0.125f}));
    EXPECT_EQ(quads[4].rect, (Rect{208, 254, 184, 84}));
    EXPECT_EQ(quads[4].uv, (Rect{0.25f, 0.125f, 0.5f, 0.5f}));
    EXPECT_EQ(quads[8].rect, (Rect{392, 338, 8, 12}));

    // Smaller than its borders: they shrink in proportion; without the centre, eight parts.
    RectTransform::Of(go).sizeDelta = {8, 100};
    image.fillCenter = false;
    Frame();
    ASSERT_EQ(ui.drawList().items.size(), 6u);  // the middle column has no width left
    EXPECT_EQ(ui.drawList().items[0].quad.rect, (Rect{296, 250, 4, 4}));
}

}  // namespace
}  // namespace engine::test
