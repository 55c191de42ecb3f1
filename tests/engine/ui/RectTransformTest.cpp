/*
 * Checks how anchors, pivot, offset and size become a screen rectangle, and how that layout stays
 * in step with the object's Transform. Position flows both ways: a moved Transform is read back
 * into anchoredPosition, and a written anchoredPosition moves the Transform at the next layout.
 * The last test copies a button and checks which of its click bindings come along.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "UiTestScene.h"

namespace engine::test {
namespace {

class RectTransformTest : public UiScene {};

TEST_F(RectTransformTest, AnchorsPivotAndOffsetPlaceTheRectangle) {
    GameObject& panel = Rectangle("Panel", {640, 360}, {400, 200});  // x 440..840, y 260..460
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, pos, size;
        Rect screen;
    };
    // The size is the anchor span times the parent's size plus sizeDelta, and the pivot point
    // lands on the anchor plus pos. For the top-right case that point is (840 - 5, 460 - 5) =
    // (835, 455), and a pivot of {1, 1} puts the lower left corner a full 50 px back, at (785,
    // 405).
    for (const Case& c : {
             Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {590, 335, 100, 50}},
             Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {450, 270, 380, 180}},  // stretched, 10 px inset
             Case{{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {50, 50}, {785, 405, 50, 50}},          // top-right corner
             Case{{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30}, {440, 270, 400, 30}},        // bottom strip
         }) {
        GameObject& child = Rectangle("Child", {0, 0}, {0, 0}, &panel);
        auto& rt = RectTransform::Of(child);
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.pos;
        rt.sizeDelta = c.size;
        // No frame runs after the fields are written, so the query itself has to reflect the new
        // values.
        Rect r = *ui.ScreenRectOf(child);
        EXPECT_NEAR(r.x, c.screen.x, 1e-3);
        EXPECT_NEAR(r.y, c.screen.y, 1e-3);
        EXPECT_NEAR(r.width, c.screen.width, 1e-3);
        EXPECT_NEAR(r.height, c.screen.height, 1e-3);
        world.DestroyImmediate(&child);
    }
    // An object without UI components yields an empty optional, so the result may be dereferenced
    // only for UI elements.
    EXPECT_FALSE(ui.ScreenRectOf(world.CreateGameObject("NotUi")).has_value());
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPosition) {
    GameObject& go = Rectangle("Notice", {640, 360}, {100, 40});
    auto& rt = RectTransform::Of(go);
    go.transform().SetPosition(go.transform().position() + Vector3{0, 150, 0});  // what a move tween does
    Frame();
    EXPECT_EQ(rt.anchoredPosition, (Vector2{640, 510}));
    EXPECT_NEAR(go.transform().position().y, 510, 1e-3);
    Frame();  // and it stays there
    EXPECT_NEAR(go.transform().position().y, 510, 1e-3);
    go.transform().SetPosition({600, 500, 0});
    // The sync takes in the Transform's move, which leaves the field write that follows as the
    // newest change.
    rt.SyncFromTransform();  // seen at once, before the next layout
    EXPECT_EQ(rt.anchoredPosition, (Vector2{600, 500}));
    rt.anchoredPosition = {640, 510};  // and a later write of the field wins over the Transform
    Frame();
    EXPECT_NEAR(go.transform().position().x, 640, 1e-3);

    // A rotated, scaled element is hit inside its turned rectangle only.
    go.transform().SetLocalEulerAngles({0, 0, 90});
    // 100×40 doubled and turned by 90 degrees covers x 600..680 and y 410..610. The point (735,
    // 510) would be a hit without the rotation, where x runs 540..740.
    go.transform().SetLocalScale({2, 2, 1});
    Frame();
    EXPECT_TRUE(rt.ContainsScreenPoint({640, 510 + 95}));  // 100 wide turned upright, doubled
    EXPECT_FALSE(rt.ContainsScreenPoint({640 + 95, 510}));
}

TEST_F(RectTransformTest, InstantiatedButtonKeepsSceneCallsRetargetedToTheCopy) {
    GameObject& original = Rectangle("Card", {200, 200}, {100, 100});
    GameObject& label = Rectangle("Label", {0, 0}, {50, 20}, &original);
    auto& button = original.AddComponent<Button>();
    UiCall call;
    // The target lies inside the hierarchy being copied, which is what allows it to be retargeted.
    // The operation's name is never looked up here because nothing presses the button.
    call.target = &label;
    call.operation = "Anything";
    button.onClick.persistentCalls.push_back(call);
    button.onClick.AddListener([] {});

    GameObject& copy = world.Instantiate(original, &canvasObject->transform());
    auto* copied = copy.GetComponent<Button>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->onClick.persistentCalls.size(), 1u);
    // The copied call must point at the copy's own Label; with the old target, pressing the copy
    // would act on the original.
    EXPECT_EQ(copied->onClick.persistentCalls[0].target.get(), static_cast<Object*>(&copy.transform().Find("Label")->gameObject()));
    EXPECT_EQ(copied->onClick.listenerCount(), 0u);  // code listeners belong to the original
}

}  // namespace
}  // namespace engine::test
