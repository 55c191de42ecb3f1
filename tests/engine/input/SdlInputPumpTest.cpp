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
