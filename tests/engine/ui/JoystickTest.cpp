/*
 * Checks that keys, a scripted stick, a gamepad axis and touches all feed the same two axes of the
 * on-screen stick, and that its handle follows. The tests change the shared input, run a frame and
 * then read the axes, since new input shows only after a frame. They start from the stick and
 * handle that SetUp builds.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/ui/Joystick.h"
#include "UiTestScene.h"

namespace engine::test {
namespace {

class JoystickTest : public UiScene {
protected:
    // The background spans 100..300 on both axes, which gives the radius of 100 behind the
    // expected values below.
    void SetUp() override {
        GameObject& bg = Rectangle("Joystick", {200, 200}, {200, 200});
        GameObject& handle = Rectangle("Handle", {0, 0}, {60, 60}, &bg);
        stick = &bg.AddComponent<Joystick>();
        stick->handle = &RectTransform::Of(handle);
    }
    Joystick* stick = nullptr;
};

TEST_F(JoystickTest, KeysDriveTheStickAxes) {
    const float d = std::sqrt(0.5f);
    struct Case {
        std::vector<KeyCode> keys;
        float h, v;
    };
    // Two directions together give a vector of length 1, so each axis reads sqrt(0.5), about
    // 0.707. Opposite keys cancel to 0, and W with UpArrow still reads 1, not 2.
    for (const Case& c : {Case{{}, 0, 0}, Case{{KeyCode::W}, 0, 1}, Case{{KeyCode::S}, 0, -1},
                          Case{{KeyCode::A}, -1, 0}, Case{{KeyCode::RightArrow}, 1, 0},
                          Case{{KeyCode::UpArrow, KeyCode::D}, d, d}, Case{{KeyCode::A, KeyCode::DownArrow}, -d, -d},
                          Case{{KeyCode::A, KeyCode::D}, 0, 0}, Case{{KeyCode::W, KeyCode::UpArrow}, 0, 1}}) {
        for (KeyCode k : c.keys) input.PressKey(k);
        Frame();
        EXPECT_NEAR(stick->Horizontal(), c.h, 1e-5) << c.keys.size() << " keys";
        EXPECT_NEAR(stick->Vertical(), c.v, 1e-5) << c.keys.size() << " keys";
        // Releasing the keys keeps one case from leaking into the next and shows that the stick
        // returns to exactly 0.
        for (KeyCode k : c.keys) input.ReleaseKey(k);
        Frame();
        EXPECT_EQ(stick->Horizontal(), 0);
        EXPECT_EQ(stick->Vertical(), 0);
    }
    // The scripted stick and a gamepad's left stick feed it the same way.
    input.SetStick({0.3f, -0.4f});
    Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.3f, 1e-6);
    EXPECT_NEAR(stick->Vertical(), -0.4f, 1e-6);
    input.ReleaseStick();
    input.SetGamepadAxis(GamepadAxis::LeftX, -1);
    Frame();
    EXPECT_FLOAT_EQ(stick->Horizontal(), -1);
    // The handle shows the stick's offset.
    Frame();
    // Full left is -1 times the radius of 100.
    EXPECT_NEAR(stick->handle->anchoredPosition.x, -100, 1e-4);
}

TEST_F(JoystickTest, DragMovesTheHandleWithinTheRadius) {
    input.PressKey(KeyCode::W);  // a finger on the stick wins over the keyboard
    // 50 px right of the centre over a radius of 100 reads 0.5.
    input.TouchDown(2, {250, 200});
    Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.5f, 1e-5);
    EXPECT_NEAR(stick->Vertical(), 0, 1e-5);
    input.TouchMove(2, {200, 600});  // far above: clamped to the rim
    input.TouchDown(5, {150, 200});  // a second finger on the stick is ignored
    Frame();
    EXPECT_NEAR(stick->Horizontal(), 0, 1e-5);
    EXPECT_NEAR(stick->Vertical(), 1, 1e-5);
    input.TouchUp(5, {150, 200});
    Frame();
    EXPECT_NEAR(stick->Vertical(), 1, 1e-5);
    // The key is released before the finger lifts; if W were still down, the vertical axis could
    // not be expected to fall to 0.
    input.ReleaseKey(KeyCode::W);
    input.TouchUp(2, {200, 600});
    Frame();
    EXPECT_EQ(stick->Horizontal(), 0);
    EXPECT_EQ(stick->Vertical(), 0);
}

}  // namespace
}  // namespace engine::test
