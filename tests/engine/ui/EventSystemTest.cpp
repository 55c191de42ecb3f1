#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "UiTestScene.h"

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

class EventSystemTest : public UiScene {};

TEST_F(EventSystemTest, PressOnOverlappedButtonsGoesToTheTopOneEvenThroughItsLabel) {
    GameObject& bottom = Rectangle("Bottom", {400, 300}, {200, 100});
    GameObject& top = Rectangle("Top", {450, 300}, {200, 100});  // later sibling: drawn above
    GameObject& label = Rectangle("Label", {0, 0}, {100, 40}, &top, false);
    label.AddComponent<Text>().text = "Play";
    int bottomClicks = 0, topClicks = 0;
    bottom.AddComponent<Button>().onClick.AddListener([&] { ++bottomClicks; });
    top.AddComponent<Button>().onClick.AddListener([&] { ++topClicks; });

    Tap(0, {450, 300});  // over both buttons and the label
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(bottomClicks, 0);

    Tap(0, {320, 300});  // only the bottom one
    EXPECT_EQ(bottomClicks, 1);
    EXPECT_EQ(topClicks, 1);

    top.transform().SetAsFirstSibling();  // now the bottom one is on top
    Tap(0, {450, 300});
    EXPECT_EQ(bottomClicks, 2);
    EXPECT_EQ(topClicks, 1);
}

TEST_F(EventSystemTest, PointersAreKeptApartById) {
    auto& a = Rectangle("A", {200, 200}, {100, 100}).AddComponent<PointerRecorder>();
    auto& b = Rectangle("B", {600, 200}, {100, 100}).AddComponent<PointerRecorder>();

    input.TouchDown(0, {200, 200});
    input.TouchDown(1, {600, 200});
    Frame();
    input.TouchUp(1, {200, 200});  // the second finger slides onto A and lifts there
    Frame();
    EXPECT_EQ(a.log, (Log{"down 0"}));
    // B follows its own finger only: the slide is its drag, the release elsewhere is no click.
    EXPECT_EQ(b.log, (Log{"down 1", "begin 1", "drag 1", "up 1", "end 1"}));
    input.TouchUp(0, {200, 200});
    Frame();
    EXPECT_EQ(a.log, (Log{"down 0", "up 0", "click 0"}));
    EXPECT_EQ(a.last.pressPosition, (Vector2{200, 200}));
}

TEST_F(EventSystemTest, MouseIsATouchUnlessToldOtherwise) {
    auto& a = Rectangle("A", {200, 200}, {100, 100}).AddComponent<PointerRecorder>();
    for (bool asTouch : {true, false}) {
        a.log.clear();
        input.mouseAsTouch = asTouch;
        input.MouseMove({210, 190});
        input.MouseDown(0);
        Frame();
        EXPECT_EQ(input.touchCount(), asTouch ? 1 : 0);
        input.MouseUp(0);
        Frame();
        std::string id = std::to_string(asTouch ? Input::kMouseFingerId : Input::kMousePointerId);
        EXPECT_EQ(a.log, (Log{"down " + id, "up " + id, "click " + id})) << "mouseAsTouch " << asTouch;
    }
}

TEST_F(EventSystemTest, ReleaseOutsideDoesNotClickButDragsAndReleases) {
    auto& r = Rectangle("Area", {200, 200}, {100, 100}).AddComponent<PointerRecorder>();
    input.TouchDown(3, {200, 200});
    Frame();
    input.TouchMove(3, {204, 200});  // below the drag threshold
    Frame();
    EXPECT_EQ(r.log, (Log{"down 3"}));
    input.TouchMove(3, {400, 200});  // out of the area: drag starts, events still go to the pressed object
    Frame();
    input.TouchUp(3, {400, 200});
    Frame();
    EXPECT_EQ(r.log, (Log{"down 3", "begin 3", "drag 3", "up 3", "end 3"}));
    EXPECT_EQ(r.last.position, (Vector2{400, 200}));
}

TEST_F(EventSystemTest, CanvasGroupsAndInactiveObjectsStopTargets) {
    auto& below = Rectangle("Below", {200, 200}, {100, 100}).AddComponent<PointerRecorder>();
    GameObject& over = Rectangle("Over", {200, 200}, {100, 100});
    auto& overRec = over.AddComponent<PointerRecorder>();
    int clicks = 0;
    over.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    auto& group = over.AddComponent<CanvasGroup>();

    Tap(0, {200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(below.log.empty());

    group.interactable = false;  // still catches the pointer, but the button does nothing
    Tap(0, {200, 200});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(overRec.log.size(), 6u);
    EXPECT_TRUE(below.log.empty());

    group.blocksRaycasts = false;  // pointers pass through
    Tap(0, {200, 200});
    EXPECT_EQ(below.log, (Log{"down 0", "up 0", "click 0"}));

    group.blocksRaycasts = true;
    over.SetActive(false);
    below.log.clear();
    Tap(0, {200, 200});
    EXPECT_EQ(below.log, (Log{"down 0", "up 0", "click 0"}));
}

TEST_F(EventSystemTest, HandlerDestroyingItsObjectMidPress) {
    GameObject& a = Rectangle("A", {200, 200}, {100, 100});
    auto& aRec = a.AddComponent<PointerRecorder>();
    auto& bRec = Rectangle("B", {600, 200}, {100, 100}).AddComponent<PointerRecorder>();
    input.TouchDown(0, {200, 200});
    Frame();
    EXPECT_EQ(aRec.log, (Log{"down 0"}));
    EXPECT_TRUE(EventSystem::Of(world).IsPointerOverGameObject(0));
    world.DestroyImmediate(&a);
    input.TouchUp(0, {200, 200});
    Frame();  // the pressed object is gone: nothing to deliver, no crash
    EXPECT_FALSE(EventSystem::Of(world).IsPointerOverGameObject(0));
    EXPECT_TRUE(bRec.log.empty());

    // Later presses are routed as before; where A was, nothing is hit.
    Tap(0, {600, 200});
    EXPECT_EQ(bRec.log, (Log{"down 0", "up 0", "click 0"}));
    Tap(1, {200, 200});
    EXPECT_EQ(bRec.log.size(), 3u);
}

}  // namespace
}  // namespace engine::test

namespace engine::test {
namespace {

class PadNavigationTest : public UiScene {
protected:
    void Pad(GamepadButton b) {
        Frame();  // the previous tap's release
        input.SetGamepadButton(b, true);
        input.SetGamepadButton(b, false);
        Frame();
    }
    // Quads of the frame drawn around the selection.
    int FrameQuads() {
        int n = 0;
        for (const UiDrawItem& item : UiSystem::Of(world).drawList().items)
            n += item.kind == UiDrawItem::Kind::Quad && item.quad.color == UiSystem::Of(world).selectionFrameColor;
        return n;
    }
    std::string Selected() {
        GameObject* s = EventSystem::Of(world).selected();
        return s ? s->name() : "";
    }
};

TEST_F(PadNavigationTest, DpadMovesTheSelectionSouthSubmitsEastCancels) {
    input.gamepadButtonsAsKeys = false;
    // Left, Centre, Right in a row, Below under Centre; Hidden is covered by a panel on top.
    std::string clicked;
    for (auto [name, x, y] : {std::tuple{"Left", 340.0f, 360.0f}, std::tuple{"Centre", 640.0f, 360.0f},
                              std::tuple{"Right", 940.0f, 360.0f}, std::tuple{"Below", 660.0f, 150.0f},
                              std::tuple{"Hidden", 640.0f, 620.0f}}) {
        std::string n = name;
        Rectangle(name, {x, y}, {160, 80}).AddComponent<Button>().onClick.AddListener([&clicked, n] { clicked += n + ";"; });
    }
    Rectangle("Panel", {640, 620}, {400, 120});  // later sibling, drawn over Hidden
    int cancels = 0;
    EventSystem::Of(world).onCancel.AddListener([&] { ++cancels; });

    Pad(GamepadButton::South);  // nothing selected: South is left to the game
    EXPECT_EQ(clicked, "");
    EXPECT_FALSE(EventSystem::Of(world).NavigationUsed(GamepadButton::South));

    const struct { GamepadButton press; const char* selected; } steps[] = {
        {GamepadButton::DpadRight, "Centre"},  // the first press picks the one nearest the centre
        {GamepadButton::DpadRight, "Right"},
        {GamepadButton::DpadRight, "Right"},   // nothing further: stays
        {GamepadButton::DpadLeft, "Centre"},   // the nearest straight ahead, not Left beyond it
        {GamepadButton::DpadUp, "Centre"},     // Hidden is covered: not reachable
        {GamepadButton::DpadDown, "Below"},
    };
    for (const auto& s : steps) {
        Pad(s.press);
        EXPECT_EQ(Selected(), s.selected) << GamepadButtonName(s.press);
        EXPECT_TRUE(EventSystem::Of(world).NavigationUsed(s.press));
    }
    Button& below = *world.Find("Below")->GetComponent<Button>();
    EXPECT_TRUE(below.isSelected());
    EXPECT_EQ(FrameQuads(), 4) << "the selection is framed";

    Pad(GamepadButton::South);
    EXPECT_EQ(clicked, "Below;");
    EXPECT_TRUE(EventSystem::Of(world).NavigationUsed(GamepadButton::South));

    Pad(GamepadButton::East);
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(FrameQuads(), 0);
    Pad(GamepadButton::East);  // nothing selected any more: left to the game
    EXPECT_EQ(cancels, 1);

    // The selection goes when its object can no longer be used, or when a finger takes over.
    Pad(GamepadButton::DpadLeft);
    EXPECT_EQ(Selected(), "Centre");
    world.Find("Centre")->GetComponent<Button>()->interactable = false;
    Frame();
    EXPECT_EQ(Selected(), "");
    Pad(GamepadButton::DpadLeft);
    EXPECT_EQ(Selected(), "Below");  // the nearest to the centre, now that Centre cannot be used
    Tap(0, {940, 360});
    EXPECT_EQ(Selected(), "");
    EXPECT_EQ(clicked, "Below;Right;");
}

}  // namespace
}  // namespace engine::test
