#include <gtest/gtest.h>

#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "UiTestScene.h"

namespace engine::test {
namespace {

class SliderTest : public UiScene {
protected:
    // A 200×20 track centred at (640, 360), a fill and a 20×20 handle inside it.
    void SetUp() override {
        GameObject& root = Rectangle("Slider", {640, 360}, {200, 20});
        slider = &root.AddComponent<Slider>();
        GameObject& fill = Rectangle("Fill", {0, 0}, {0, 0}, &root);
        auto& fillRt = RectTransform::Of(fill);
        fillRt.anchorMin = {0, 0};
        fillRt.anchorMax = {1, 1};
        GameObject& area = Rectangle("HandleArea", {0, 0}, {0, 0}, &root, false);
        auto& areaRt = RectTransform::Of(area);
        areaRt.anchorMin = {0, 0};
        areaRt.anchorMax = {1, 1};
        GameObject& handle = Rectangle("Handle", {0, 0}, {20, 20}, &area);
        slider->fillRect = &fillRt;
        slider->handleRect = &RectTransform::Of(handle);
        slider->minValue = 1;
        slider->maxValue = 5;
        slider->onValueChanged.AddListener([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueChangedOnlyWhenNotifyingAndChanged) {
    slider->SetValue(3);
    slider->SetValue(3);             // same value: silent
    slider->SetValueWithoutNotify(4);
    slider->SetValue(9);             // clamped to the maximum
    slider->SetValue(-2);            // clamped to the minimum
    EXPECT_EQ(changes, (std::vector<float>{3, 5, 1}));
    EXPECT_FLOAT_EQ(slider->value, 1);

    slider->wholeNumbers = true;
    slider->SetValue(2.6f);
    EXPECT_FLOAT_EQ(slider->value, 3);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
}

TEST_F(SliderTest, DraggingSetsTheValueAndTheVisualsFollow) {
    // Track spans x 540..740. A press at a quarter jumps there; dragging past the end pins the maximum.
    input.TouchDown(0, {590, 360});
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 2);
    input.TouchMove(0, {900, 360});
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 5);
    input.TouchMove(0, {640, 400});  // off the track vertically still drags along x
    Frame();
    EXPECT_FLOAT_EQ(slider->value, 3);
    input.TouchUp(0, {640, 400});
    Frame();
    EXPECT_EQ(changes, (std::vector<float>{2, 5, 3}));

    // Handle and fill follow the value once laid out.
    ui.UpdateLayout();
    Rect handle = slider->handleRect->screenRect();
    EXPECT_NEAR(handle.center().x, 640, 1e-3);
    Rect fill = slider->fillRect->screenRect();
    EXPECT_NEAR(fill.xMin(), 540, 1e-3);
    EXPECT_NEAR(fill.xMax(), 640, 1e-3);
}

TEST_F(SliderTest, GrabbingTheHandleDoesNotJump) {
    slider->SetValueWithoutNotify(3);
    ui.UpdateLayout();
    input.TouchDown(0, {645, 360});  // 5 px right of the handle's centre
    Frame();
    EXPECT_TRUE(changes.empty());
    input.TouchMove(0, {695, 360});  // +50 px = a quarter of the track
    Frame();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_NEAR(slider->value, 4, 1e-4);
}

TEST_F(SliderTest, NotInteractableIgnoresDrags) {
    slider->interactable = false;
    Tap(0, {700, 360});
    EXPECT_TRUE(changes.empty());
}

class ToggleTest : public UiScene {};

TEST_F(ToggleTest, ClickFlipsAndNotifiesSetWithoutNotifyDoesNot) {
    GameObject& go = Rectangle("Sound", {100, 100}, {50, 50});
    GameObject& check = Rectangle("Check", {0, 0}, {30, 30}, &go);
    auto& toggle = go.AddComponent<Toggle>();
    toggle.graphic = check.GetComponent<Image>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    Tap(0, {100, 100});
    EXPECT_FALSE(toggle.isOn);
    toggle.SetIsOnWithoutNotify(true);
    toggle.SetIsOn(true);
    Tap(0, {100, 100});
    EXPECT_EQ(seen, (std::vector<bool>{false, false}));
    EXPECT_FLOAT_EQ(check.GetComponent<Image>()->crossFadeAlpha(), 0);  // the mark hides while off
}

}  // namespace
}  // namespace engine::test
