// The SDL pump, fed with SDL events pushed by hand (no window or device needed).
#include <SDL.h>

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/input/Input.h"

namespace engine {
namespace {

TEST(SdlInputPump, TranslatesSdlEventsIntoTheFrameState) {
    World world;
    Input& input = Input::Of(world);
    auto pump = CreateSdlInputPump();
    ASSERT_NE(pump, nullptr);
    input.SetPump(std::move(pump));
    input.SetScreenSize(1280, 720);
    world.Step(1.0f / 60);

    auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_KP_5;
    push(e);
    e.key.keysym.scancode = SDL_SCANCODE_W;
    push(e);
    e.key.repeat = 1;  // auto-repeat is not a new press
    e.key.keysym.scancode = SDL_SCANCODE_SPACE;
    push(e);
    SDL_Event f{};
    f.type = SDL_FINGERDOWN;
    f.tfinger.fingerId = 987654321;
    f.tfinger.x = 0.25f;
    f.tfinger.y = 0.25f;  // SDL measures from the top
    push(f);
    SDL_Event m{};
    m.type = SDL_MOUSEBUTTONDOWN;
    m.button.which = SDL_TOUCH_MOUSEID;  // SDL's mouse copy of the finger: ignored
    m.button.button = SDL_BUTTON_LEFT;
    push(m);
    SDL_Event c{};
    c.type = SDL_CONTROLLERAXISMOTION;
    c.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    c.caxis.value = -32767;  // pushed up
    push(c);
    world.Step(1.0f / 60);

    EXPECT_TRUE(input.GetKeyDown(KeyCode::Keypad5));
    EXPECT_TRUE(input.GetKey(KeyCode::W));
    EXPECT_FALSE(input.GetKey(KeyCode::Space));
    EXPECT_FALSE(input.GetKey(KeyCode::Mouse0));
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, (Vector2{320, 540}));
    EXPECT_FLOAT_EQ(input.GetGamepadAxis(GamepadAxis::LeftY), 1);

    SDL_Event w{};
    w.type = SDL_WINDOWEVENT;
    w.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(w);
    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    world.Step(1.0f / 60);
    EXPECT_TRUE(input.paused());
    EXPECT_TRUE(input.quitRequested());
    EXPECT_TRUE(input.GetKeyUp(KeyCode::W));  // focus lost lets go of everything
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Two virtual pads plugged in and out while playing: the newest drives the game, the other's input is
// ignored, and a removal hands control back with the remaining pad's current state.
TEST(SdlInputPump, HotPlugHandsControlToTheNewestPadAndBack) {
    World world;
    Input& input = Input::Of(world);
    auto pump = CreateSdlInputPump();
    ASSERT_NE(pump, nullptr);
    input.SetPump(std::move(pump));
    auto step = [&] { world.Step(1.0f / 60); };
    auto attach = [] {
        int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
        EXPECT_GE(index, 0) << SDL_GetError();
        SDL_Joystick* j = SDL_JoystickOpen(index);  // our own handle, to move its sticks and buttons
        EXPECT_NE(j, nullptr) << SDL_GetError();
        return j;
    };
    auto detach = [](SDL_Joystick* j) {
        SDL_JoystickID id = SDL_JoystickInstanceID(j);
        SDL_JoystickClose(j);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                ASSERT_EQ(SDL_JoystickDetachVirtual(i), 0) << SDL_GetError();
            }
        }
    };

    SDL_Joystick* a = attach();
    step();
    ASSERT_TRUE(input.gamepadConnected());
    SDL_JoystickSetVirtualAxis(a, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    SDL_JoystickSetVirtualButton(a, SDL_CONTROLLER_BUTTON_A, 1);
    step();
    step();
    EXPECT_FLOAT_EQ(input.moveAxes().y, 1);
    EXPECT_TRUE(input.GetGamepadButton(GamepadButton::South));

    SDL_Joystick* b = attach();  // the new pad takes over; the old one's held input lets go
    step();
    step();
    EXPECT_EQ(input.moveAxes().y, 0);
    EXPECT_FALSE(input.GetGamepadButton(GamepadButton::South));
    SDL_JoystickSetVirtualButton(a, SDL_CONTROLLER_BUTTON_B, 1);  // the old pad is not heard
    SDL_JoystickSetVirtualButton(b, SDL_CONTROLLER_BUTTON_X, 1);
    step();
    step();
    EXPECT_FALSE(input.GetGamepadButton(GamepadButton::East));
    EXPECT_TRUE(input.GetGamepadButton(GamepadButton::West));

    detach(b);  // back to the first pad, as it is held now
    step();
    step();
    EXPECT_TRUE(input.gamepadConnected());
    EXPECT_FALSE(input.GetGamepadButton(GamepadButton::West));
    EXPECT_TRUE(input.GetGamepadButton(GamepadButton::South));
    EXPECT_TRUE(input.GetGamepadButton(GamepadButton::East));
    EXPECT_FLOAT_EQ(input.moveAxes().y, 1);

    detach(a);
    step();
    step();
    EXPECT_FALSE(input.gamepadConnected());
    EXPECT_FALSE(input.GetGamepadButton(GamepadButton::South));
    EXPECT_EQ(input.moveAxes().y, 0);
}

}  // namespace
}  // namespace engine
