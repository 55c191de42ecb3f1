/*
 * Checks what a UI frame hands to the renderer as a flat, back-to-front list of quads and texts.
 * Each test arranges objects under the fixture's canvas, runs a frame through Build and reads the
 * items by index, so creation order and canvas sorting matter. Expected rectangles are in screen
 * pixels, after the canvas scale. Some tests also tap the screen or count callbacks, since drawing
 * order must agree with pointer routing and text rebuilds must settle.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "UiTestScene.h"

namespace engine::test {
namespace {

// Compares each component within a thousandth of a pixel, because scales such as 4/3 have no exact
// float value.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.width, want.width, 1e-3);
    EXPECT_NEAR(got.height, want.height, 1e-3);
}

class DrawListTest : public UiScene {
protected:
    // Runs a frame first, so component changes made since the last one reach the list. Callers get
    // a reference, not a snapshot: read the items before building again.
    const UiDrawList& Build() {
        Frame();
        return ui.drawList();
    }
};

TEST_F(DrawListTest, FilledImagesCarryTheirFillBackToFront) {
    GameObject& back = Rectangle("Back", {100, 100}, {80, 80});
    back.GetComponent<Image>()->color = Color::red();
    GameObject& gauge = Rectangle("Gauge", {100, 100}, {64, 64});
    auto& img = *gauge.GetComponent<Image>();
    img.imageType = Image::Type::Filled;
    img.fillMethod = Image::FillMethod::Radial360;
    img.fillAmount = 0.25f;
    img.fillOrigin = 2;
    img.fillClockwise = false;
    GameObject& bar = Rectangle("Bar", {300, 100}, {200, 20});
    auto& barImg = *bar.GetComponent<Image>();
    barImg.imageType = Image::Type::Filled;
    barImg.fillMethod = Image::FillMethod::Horizontal;
    barImg.fillAmount = 1.7f;  // drawn clamped
    barImg.fillOrigin = 5;     // not an origin of a horizontal fill: the default one

    const auto& items = Build().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].quad.color, Color::red());
    EXPECT_EQ(items[0].quad.fill, UiFillMethod::None);
    const UiQuad& q = items[1].quad;
    EXPECT_EQ(q.fill, UiFillMethod::Radial360);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.25f);
    EXPECT_EQ(q.fillOrigin, 2);
    EXPECT_FALSE(q.fillClockwise);
    // Rectangle takes a centre while the quad holds its minimum corner: 100 - 64 / 2 = 68. A
    // partial fill leaves the rect at full size.
    ExpectRect(q.rect, {68, 68, 64, 64});
    EXPECT_EQ(items[2].quad.fill, UiFillMethod::Horizontal);
    EXPECT_FLOAT_EQ(items[2].quad.fillAmount, 1);
    EXPECT_EQ(items[2].quad.fillOrigin, 0);
}

TEST_F(DrawListTest, CanvasScalesReferencePixelsToTheScreen) {
    canvas->referenceResolution = {1920, 1080};
    struct Case {
        int w, h;
        float match, scale;
        float minScale = 0;
    };
    // 1280×720 is 2/3 of the reference either way; 1280×1440 is 2/3 in width and 4/3 in height. A floor
    // holds a small screen up and leaves larger ones alone; one that is no number is no floor.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Matching halfway blends the two ratios geometrically: sqrt(2/3 * 4/3) = 0.942809, where a
    // plain average would give 1. At 360x640 the ratios 0.1875 and 0.5926 blend to 1/3, which the
    // 0.4 floor raises.
    for (Case c : {Case{1280, 720, 0.5f, 2.0f / 3}, Case{1280, 1440, 0, 2.0f / 3}, Case{1280, 1440, 1, 4.0f / 3},
                   Case{1280, 1440, 0.5f, 0.942809f}, Case{640, 360, 0.5f, 0.4f, 0.4f},
                   Case{360, 640, 0.5f, 0.4f, 0.4f}, Case{1280, 720, 0.5f, 2.0f / 3, 0.4f},
                   Case{640, 360, 0.5f, 1.0f / 3, -1}, Case{640, 360, 0.5f, 1.0f / 3, nan},
                   Case{640, 360, 0.5f, 1.0f / 3, inf}}) {
        canvas->matchWidthOrHeight = c.match;
        canvas->minScale = c.minScale;
        EXPECT_NEAR(canvas->ScaleFor({float(c.w), float(c.h)}), c.scale, 1e-5)
            << c.w << "x" << c.h << " " << c.match << " floor " << c.minScale;
    }
    // The loop leaves its last floor, infinity, on the canvas.
    canvas->minScale = 0;
    // Applied: an element anchored to the top-right corner stays in that corner at the canvas scale.
    GameObject& go = Rectangle("Corner", {0, 0}, {300, 150}, nullptr, false);
    auto& rt = RectTransform::Of(go);
    rt.anchorMin = rt.anchorMax = {1, 1};
    rt.pivot = {1, 1};
    auto& text = go.AddComponent<Text>();
    text.text = "x";
    text.fontSize = 30;
    input.SetScreenSize(1280, 1440);
    // Height alone now decides: 1440 / 1080 = 4/3, so the 300x150 element covers 400x200 pixels
    // starting at (880, 1240).
    canvas->matchWidthOrHeight = 1;
    const auto& items = Build().items;
    ASSERT_EQ(items.size(), 1u);
    float s = 4.0f / 3;
    ExpectRect(items[0].text.rect, {1280 - 300 * s, 1440 - 150 * s, 300 * s, 150 * s});
    EXPECT_NEAR(items[0].text.fontSize, 30 * s, 1e-4);
    EXPECT_NEAR(go.transform().position().x, 1280, 1e-3);  // the Transform is in screen pixels
}

TEST_F(DrawListTest, GroupsFadeAndHiddenThingsDrawNothing) {
    GameObject& panel = Rectangle("Panel", {640, 360}, {400, 300});
    auto& group = panel.AddComponent<CanvasGroup>();
    group.alpha = 0.5f;
    GameObject& inner = Rectangle("Inner", {0, 0}, {100, 100}, &panel);
    inner.AddComponent<CanvasGroup>().alpha = 0.5f;
    Rectangle("Hidden", {0, 0}, {10, 10}, &panel).SetActive(false);
    const auto& items = Build().items;
    ASSERT_EQ(items.size(), 2u);
    // Nested group alphas multiply: the panel gets 0.5 and its child 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(items[0].quad.color.a, 0.5f);
    EXPECT_FLOAT_EQ(items[1].quad.color.a, 0.25f);

    // Zero on the outer group removes the child as well, although its own group still says 0.5.
    group.alpha = 0;
    EXPECT_TRUE(Build().items.empty());
}

TEST_F(DrawListTest, CanvasSortingOrderDecidesDrawingAndPointers) {
    GameObject& overlayGo = world.CreateGameObject("Overlay");
    auto& overlay = overlayGo.AddComponent<Canvas>();
    overlay.referenceResolution = {1280, 720};
    overlay.sortingOrder = 5;
    GameObject& popup = Rectangle("Popup", {0, 0}, {200, 200}, &overlayGo);
    popup.GetComponent<Image>()->color = Color::blue();
    auto& popupRec = popup.AddComponent<PointerRecorder>();
    canvas->sortingOrder = 10;  // the first canvas now draws above the overlay
    GameObject& hud = Rectangle("Hud", {640, 360}, {100, 100});
    auto& hudRec = hud.AddComponent<PointerRecorder>();

    const auto& items = Build().items;
    ASSERT_EQ(items.size(), 2u);
    // Order 5 sorts below 10, so the popup comes first in the list and the hud covers it.
    EXPECT_EQ(items[0].quad.color, Color::blue());
    Tap(0, {640, 360});
    // One tap logs three events: down, up and click.
    EXPECT_EQ(hudRec.log.size(), 3u);
    EXPECT_TRUE(popupRec.log.empty());

    // With 0 below 5 the popup is on top, and the same tap position must now reach it instead of
    // the hud.
    canvas->sortingOrder = 0;
    Tap(0, {640, 360});
    EXPECT_EQ(popupRec.log.size(), 3u);
    EXPECT_EQ(Build().items[1].quad.color, Color::blue());
}

TEST_F(DrawListTest, TextRebuildCallbackMayRewriteTheText) {
    GameObject& go = Rectangle("Tip", {640, 100}, {600, 40}, nullptr, false);
    auto& text = go.AddComponent<Text>();
    int calls = 0;
    // What a no-wrap label does: turn every space into a no-break space whenever the text changes.
    text.RegisterDirtyVerticesCallback([&] {
        ++calls;
        std::string out;
        // Running this on its own output changes nothing, as no plain space is left. That lets the
        // rebuild settle even though the callback assigns the text it is being notified about.
        for (char ch : text.text) out += ch == ' ' ? std::string("\xC2\xA0") : std::string(1, ch);
        text.text = out;
    });
    text.text = "Grow to cross";
    const auto& items = Build().items;
    ASSERT_EQ(items.size(), 1u);
    // The literal is split before "cross" because c is a hex digit and would otherwise be read as
    // part of the \xA0 escape.
    EXPECT_EQ(items[0].text.text, "Grow\xC2\xA0to\xC2\xA0" "cross");
    EXPECT_EQ(calls, 2);  // the change, then the rewritten text once
    Build();
    EXPECT_EQ(calls, 2);  // unchanged: no rebuild
}

}  // namespace
}  // namespace engine::test
