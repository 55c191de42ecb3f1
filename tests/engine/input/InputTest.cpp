/*
 * Drives the engine's Input through a World: a test feeds raw key, touch, mouse, gamepad or
 * lifecycle calls, steps one frame, then checks the state a game would read. What was fed takes
 * effect when the next frame begins, so the order of feeding, stepping and checking is part of
 * each test. The fixture turns a key's three flags into a short text, and Pad does the same for
 * gamepad buttons. The name and roster tests need no world, as they check plain lookups and
 * bookkeeping.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

class InputTest : public ::testing::Test {
protected:
    void Frame() { world.Step(1.0f / 60); }
    // Joins the three queries into one text, so a single comparison also catches a flag that
    // should be off. The spaces count: a fresh press reads "down held", a later frame "held", a
    // release " up" with its leading space, and an idle key "".
    std::string Key(KeyCode k) const {
        return std::string(input.GetKeyDown(k) ? "down " : "") + (input.GetKey(k) ? "held" : "") +
               (input.GetKeyUp(k) ? " up" : "");
    }
    World world;
    // Obtained from world, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    Input& input = Input::Of(world);
};

TEST_F(InputTest, KeysAreDownHeldAndUpOnceEachAndATapLastsAFrame) {
    input.TapKey(KeyCode::Space);  // pressed and released between two frames
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), "down held");
    // The release that came with the tap was put off to this frame, so the game sees a full press
    // first and the up edge afterwards.
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), " up");
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), "");

    input.PressKey(KeyCode::Keypad5);
    input.PressKey(KeyCode::Keypad5);  // a repeat changes nothing
    Frame();
    EXPECT_EQ(Key(KeyCode::Keypad5), "down held");
    Frame();
    EXPECT_EQ(Key(KeyCode::Keypad5), "held");
    EXPECT_TRUE(input.anyKey());
    EXPECT_FALSE(input.anyKeyDown());

    // A gamepad button stands for a key; the key stays held while either source holds it.
    input.SetGamepadButton(GamepadButton::South, true);
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), "down held");
    // The keyboard takes hold of Space before the button lets go, both ahead of the same frame.
    // The key therefore never goes up, and it gets no second down edge either.
    input.PressKey(KeyCode::Space);
    input.SetGamepadButton(GamepadButton::South, false);
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), "held");
    input.ReleaseKey(KeyCode::Space);
    Frame();
    EXPECT_EQ(Key(KeyCode::Space), " up");
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesAndKeepTheirIds) {
    input.TouchDown(0, {10, 10});
    input.TouchDown(1, {500, 300});
    input.TouchUp(1, {500, 300});  // lifted within the same frame: seen as Began, Ended next frame
    Frame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(1).fingerId, 1);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Began);

    input.TouchMove(0, {30, 5});
    Frame();
    // Finger 1 was lifted before the previous frame but is still listed here, because an ended
    // touch stays for the one frame that reports its end.
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.FindTouch(0)->phase, TouchPhase::Moved);
    // The delta runs from the last position to the new one, {30, 5} - {10, 10} = {20, -5}, while
    // the press position stays where the finger first landed.
    EXPECT_EQ(input.FindTouch(0)->deltaPosition, (Vector2{20, -5}));
    EXPECT_EQ(input.FindTouch(0)->pressPosition, (Vector2{10, 10}));
    EXPECT_EQ(input.FindTouch(1)->phase, TouchPhase::Ended);

    Frame();
    // Finger 1 has now left the list. Finger 0 got no move since the last frame, so it turns
    // Stationary and its delta falls back to zero instead of repeating {20, -5}.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{0, 0}));
    input.TouchUp(0, {30, 5});
    input.TouchUp(7, {0, 0});  // an unknown finger is ignored
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST_F(InputTest, MouseActsAsATouchWhenAsked) {
    input.MouseMove({100, 50});
    input.MouseDown(0);
    Frame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    input.MouseMove({130, 50});
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // The pointer went from x = 100 to 130, and the same {30, 0} must show in both the touch and
    // the mouse delta.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, (Vector2{30, 0}));
    EXPECT_EQ(input.mouseDelta(), (Vector2{30, 0}));
    input.MouseUp(0);
    Frame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);

    // With the switch off the button itself still reads as held; only the touch made from it is
    // gone.
    input.mouseAsTouch = false;
    input.MouseDown(0);
    Frame();
    EXPECT_EQ(input.touchCount(), 0);
    EXPECT_TRUE(input.GetMouseButton(0));
}

TEST_F(InputTest, MoveAxesFromKeysGamepadAndScript) {
    input.PressKey(KeyCode::W);
    input.PressKey(KeyCode::LeftArrow);
    Frame();
    // W and LeftArrow together give (-1, 1), whose length is the square root of 2. Scaled back to
    // length 1, each part is about 0.707, so diagonals are no faster than straight moves.
    EXPECT_NEAR(input.moveAxes().x, -std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(input.moveAxes().y, std::sqrt(0.5f), 1e-6);
    input.ReleaseKey(KeyCode::W);
    input.ReleaseKey(KeyCode::LeftArrow);
    input.SetGamepadAxis(GamepadAxis::LeftY, 0.1f);  // inside the dead zone
    input.SetGamepadAxis(GamepadAxis::LeftX, 0.6f);
    Frame();
    // The 0.1 on LeftY reads as 0, while the 0.6 on LeftX comes through unscaled.
    EXPECT_EQ(input.moveAxes(), (Vector2{0.6f, 0}));
    input.SetGamepadAxis(GamepadAxis::LeftX, 0);
    // {3, 4} has length 5, so it is scaled to {0.6, 0.8}: the direction is kept and the length
    // becomes 1.
    input.SetStick({3, 4});  // kept within the unit circle
    Frame();
    EXPECT_EQ(input.moveAxes(), (Vector2{0.6f, 0.8f}));
    input.keyboardDrivesStick = false;
    input.ReleaseStick();
    // D is really pressed, so a zero result shows that keyboardDrivesStick keeps the keys out of
    // the axes.
    input.PressKey(KeyCode::D);
    Frame();
    EXPECT_EQ(input.moveAxes(), (Vector2{0, 0}));
}

TEST_F(InputTest, QuitPauseAndScreenSizeArriveAsEvents) {
    int quits = 0;
    std::vector<bool> pauses;
    input.onQuit.AddListener([&] { ++quits; });
    input.onPauseChanged.AddListener([&](bool p) { pauses.push_back(p); });
    input.NotifyPause(true);
    // Repeats are fed on purpose: the listeners must hear one pause and one quit, not two of each.
    input.NotifyPause(true);
    input.RequestQuit();
    input.RequestQuit();
    // A zero or negative size is raised to 1 in each direction, so code that divides by the screen
    // size never meets a zero.
    input.SetScreenSize(0, -5);
    EXPECT_FALSE(input.quitRequested());  // nothing happens before the frame begins
    Frame();
    EXPECT_TRUE(input.quitRequested());
    EXPECT_TRUE(input.paused());
    EXPECT_EQ(quits, 1);
    input.NotifyPause(false);
    Frame();
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(input.screenWidth(), 1);
    EXPECT_EQ(input.screenHeight(), 1);
}

TEST(KeyCodeNames, ReadAsWrittenIgnoringCase) {
    EXPECT_EQ(KeyCodeFromName("space"), KeyCode::Space);
    EXPECT_EQ(KeyCodeFromName("Keypad5"), KeyCode::Keypad5);
    EXPECT_EQ(KeyCodeFromName("w"), KeyCode::W);
    EXPECT_EQ(KeyCodeFromName("UpArrow"), KeyCode::UpArrow);
    // A digit means the key of the number row, not the keypad. Names that match no key, the empty
    // one included, give None instead of an error.
    EXPECT_EQ(KeyCodeFromName("1"), KeyCode::Alpha1);
    EXPECT_EQ(KeyCodeFromName("Jump"), KeyCode::None);
    EXPECT_EQ(KeyCodeFromName(""), KeyCode::None);
    // Every code from 1 up must have a name that reads back to the same code, so two keys sharing
    // a name fail here with the number of one of them.
    for (int i = 1; i < kKeyCodeCount; ++i)
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(static_cast<KeyCode>(i))), static_cast<KeyCode>(i)) << i;
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Uses the same layout as the fixture's Key, spaces included, so button and key states are
// compared with the same texts.
std::string Pad(const Input& input, GamepadButton b) {
    return std::string(input.GetGamepadButtonDown(b) ? "down " : "") + (input.GetGamepadButton(b) ? "held" : "") +
           (input.GetGamepadButtonUp(b) ? " up" : "");
}

TEST_F(InputTest, GamepadButtonsHaveTheirOwnStateAndTheKeyAliasCanBeSwitchedOff) {
    input.gamepadButtonsAsKeys = false;
    input.SetGamepadButton(GamepadButton::South, true);
    input.SetGamepadButton(GamepadButton::South, false);  // a tap between frames lasts a frame
    Frame();
    EXPECT_EQ(Pad(input, GamepadButton::South), "down held");
    EXPECT_EQ(Key(KeyCode::Space), "");
    Frame();
    EXPECT_EQ(Pad(input, GamepadButton::South), " up");

    // Pressed while the alias was on, released after it was switched off: the key still goes up.
    input.gamepadButtonsAsKeys = true;
    input.SetGamepadButton(GamepadButton::Start, true);
    Frame();
    EXPECT_EQ(Key(KeyCode::Escape), "down held");
    // The alias goes off while the button is down. The release must still reach Escape, or the key
    // would stay held with nothing left to let it go.
    input.gamepadButtonsAsKeys = false;
    input.SetGamepadButton(GamepadButton::Start, false);
    Frame();
    EXPECT_EQ(Key(KeyCode::Escape), " up");

    // The triggers are buttons past half way, with a little hysteresis.
    const struct { float value; const char* state; } trigger[] = {
        {0.3f, ""}, {0.6f, "down held"}, {0.45f, "held"}, {0.2f, " up"}, {0.0f, ""},
    };
    // The steps depend on each other. 0.3 is too little to press and 0.6 presses; 0.45 is below
    // half but keeps the button held, and only 0.2 lets it go. The axis itself always reports the
    // raw value.
    for (const auto& step : trigger) {
        input.SetGamepadAxis(GamepadAxis::RightTrigger, step.value);
        Frame();
        EXPECT_EQ(Pad(input, GamepadButton::RightTrigger), step.state) << step.value;
        EXPECT_FLOAT_EQ(input.GetGamepadAxis(GamepadAxis::RightTrigger), step.value);
    }
}

TEST_F(InputTest, ReleasingTheGamepadLetsGoOfItsButtonsAxesAndKeysOnly) {
    input.SetGamepadCount(2);
    input.SetGamepadButton(GamepadButton::South, true);  // also holds Space
    input.SetGamepadButton(GamepadButton::DpadUp, true);
    input.PressKey(KeyCode::UpArrow);                    // held by the keyboard as well
    input.SetGamepadAxis(GamepadAxis::LeftY, 0.9f);
    Frame();
    // Only the pad's own holds are dropped. Space had no other source and goes up, UpArrow stays
    // held by the keyboard, and the pad still counts as connected.
    input.ReleaseGamepad();
    Frame();
    EXPECT_EQ(Pad(input, GamepadButton::South), " up");
    EXPECT_EQ(Key(KeyCode::Space), " up");
    EXPECT_EQ(Key(KeyCode::UpArrow), "held");
    EXPECT_EQ(input.GetGamepadAxis(GamepadAxis::LeftY), 0);
    EXPECT_TRUE(input.gamepadConnected());

    // A press fed just before the let-go is still seen once.
    input.SetGamepadButton(GamepadButton::East, true);
    input.ReleaseGamepad();
    Frame();
    EXPECT_EQ(Pad(input, GamepadButton::East), "down held");
    Frame();
    EXPECT_EQ(Pad(input, GamepadButton::East), " up");

    input.SetGamepadButton(GamepadButton::North, true);
    Frame();
    // No release is fed for North: dropping the count to 0 has to let go of it.
    input.SetGamepadCount(0);  // the last pad unplugged
    Frame();
    EXPECT_EQ(Pad(input, GamepadButton::North), " up");
    EXPECT_FALSE(input.gamepadConnected());
}

// Connect and Disconnect return whether the active pad changed, not whether the call did anything.
// Disconnect(7) returns false yet still removes pad 7, so after 5 leaves control falls to 3, and
// after 3 the roster is empty with -1 as the active pad.
TEST(GamepadRoster, TheLatestPadTakesOverAndHandsBackWhenRemoved) {
    GamepadRoster roster;
    EXPECT_FALSE(roster.hasActive());
    EXPECT_TRUE(roster.Connect(7));
    EXPECT_FALSE(roster.Connect(7));  // the same pad twice
    EXPECT_TRUE(roster.Connect(3));
    EXPECT_TRUE(roster.IsActive(3));
    EXPECT_FALSE(roster.Disconnect(7));  // not the active one
    EXPECT_FALSE(roster.Disconnect(99)); // unknown
    EXPECT_TRUE(roster.Connect(5));
    EXPECT_TRUE(roster.Disconnect(5));
    EXPECT_EQ(roster.active(), 3);
    EXPECT_TRUE(roster.Disconnect(3));
    EXPECT_EQ(roster.active(), -1);
    EXPECT_EQ(roster.count(), 0);
}

// Unlike the key names, the lookup reports failure through its bool and hands the button back
// through the second argument. The loop starts at 0, as here that value is a button with a name
// too.
TEST(GamepadNames, RoundTripAndRejectUnknown) {
    for (int i = 0; i < kGamepadButtonCount; ++i) {
        auto b = static_cast<GamepadButton>(i);
        GamepadButton back{};
        ASSERT_TRUE(GamepadButtonFromName(GamepadButtonName(b), back));
        EXPECT_EQ(back, b);
    }
    GamepadButton b{};
    EXPECT_TRUE(GamepadButtonFromName("dpadup", b));
    EXPECT_EQ(b, GamepadButton::DpadUp);
    EXPECT_FALSE(GamepadButtonFromName("A", b));
    EXPECT_FALSE(GamepadButtonFromName("", b));
}

}  // namespace
}  // namespace engine
