// engine/input/Input.h — keys, touches, mouse, gamepad and screen size, one snapshot per frame.
//
// engine/input owns what the player does with the device. Everything arrives as events (from the SDL
// pump, or from the scripted API below used by tests and the scenario runner) and takes effect at the
// next FrameBegin, so a frame sees one consistent state: a key is down / held / up, a touch is
// Began / Moved / Stationary / Ended. An event that would undo a change made in the same frame (a
// release of a key pressed this frame, a lift of a finger that touched down this frame) waits for the
// next frame, so every press is seen by the frame's code at least once.
//
// Pointers: touches keep their small finger ids. The left mouse button is reported as a touch too
// (`mouseAsTouch`, on by default): it appears in the touch list with kMouseFingerId and reaches the UI
// under that pointer id, so code written for fingers (look drags, on-screen buttons) works with the
// mouse. With `mouseAsTouch` off the mouse is pointer kMousePointerId (-1) and is not in the touch list.
//
// Desktop mapping: WASD / arrows and the gamepad's left stick drive moveAxes() (the on-screen stick
// adds its own drag, engine/ui/Joystick.h). Gamepad buttons have their own down / held / up state
// (GetGamepadButton…); while `gamepadButtonsAsKeys` is on they are also reported as the keys they
// stand for: South (A) → Space (jump), West (X) → Keypad5 (punch), Start → Escape, the d-pad → arrows.
// A game that maps the pad itself (its own bindings) turns that off. The triggers count as buttons
// too, held while pulled past kTriggerPressed.
//
// Hot-plug: the pump reports one pad at a time (engine/input/Gamepad.h, GamepadRoster); when the pad
// that drives the game changes or goes away, ReleaseGamepad() lets go of everything the old one held.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputPump.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"

namespace engine {

class Input final : public WorldService {
public:
    static constexpr int kMouseFingerId = 0;    // the mouse's finger id while mouseAsTouch
    static constexpr int kMousePointerId = -1;  // the mouse's UI pointer id otherwise
    static constexpr float kStickDeadZone = 0.15f;  // gamepad stick values below this read as 0
    static constexpr float kTriggerPressed = 0.5f;  // a trigger pulled this far counts as its button held
    static constexpr float kTriggerReleased = 0.4f; // ... and lets go below this (no chatter in between)

    // The world's input service, added on first use (no pump: events come from the scripted API).
    static Input& Of(World& world);

    // ---- this frame's state ----
    bool GetKey(KeyCode key) const;      // held
    bool GetKeyDown(KeyCode key) const;  // went down this frame
    bool GetKeyUp(KeyCode key) const;    // went up this frame
    bool anyKey() const;
    bool anyKeyDown() const;

    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& GetTouch(int index) const { return touches_[static_cast<size_t>(index)]; }  // [Limit: 0..touchCount-1]
    const Touch* FindTouch(int fingerId) const;

    Vector2 mousePosition() const { return mousePosition_; }  // pixels, origin bottom-left
    Vector2 mouseDelta() const { return mouseDelta_; }
    Vector2 mouseScrollDelta() const { return scrollDelta_; }
    bool GetMouseButton(int button) const { return GetKey(MouseKey(button)); }  // 0 left, 1 right, 2 middle
    bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseKey(button)); }
    bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseKey(button)); }

    float GetGamepadAxis(GamepadAxis axis) const;  // -1..1 (triggers 0..1), dead zone applied to sticks
    bool gamepadConnected() const { return gamepadCount_ > 0; }
    bool GetGamepadButton(GamepadButton button) const;      // held
    bool GetGamepadButtonDown(GamepadButton button) const;  // went down this frame
    bool GetGamepadButtonUp(GamepadButton button) const;    // went up this frame

    // Keyboard (WASD / arrows), gamepad left stick and the scripted stick, summed and kept within the
    // unit circle: each axis in -1..1, 0 when nothing is held.
    Vector2 moveAxes() const;
    Vector2 lookAxes() const;  // gamepad right stick, -1..1

    int screenWidth() const { return screenWidth_; }    // pixels
    int screenHeight() const { return screenHeight_; }
    Vector2 screenSize() const { return {static_cast<float>(screenWidth_), static_cast<float>(screenHeight_)}; }

    bool quitRequested() const { return quitRequested_; }  // stays true once asked
    bool paused() const { return paused_; }                // minimised, in the background or unfocused
    Event<> onQuit;             // the window was closed or the platform asks the app to end
    Event<bool> onPauseChanged; // true: minimised / focus lost / background; false: back

    bool mouseAsTouch = true;
    bool keyboardDrivesStick = true;
    bool gamepadButtonsAsKeys = true;  // read when a button event is fed

    // ---- event sources ----
    void SetPump(std::unique_ptr<InputPump> pump) { pump_ = std::move(pump); }

    // Scripted input (tests, the scenario runner) and the feed used by pumps. Positions in pixels,
    // origin bottom-left. Everything but the screen size takes effect at the next FrameBegin, in call
    // order.
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void TapKey(KeyCode key) { PressKey(key); ReleaseKey(key); }  // down this frame, up the next
    void TouchDown(int fingerId, Vector2 position);
    void TouchMove(int fingerId, Vector2 position);
    void TouchUp(int fingerId, Vector2 position);
    void TouchCancel(int fingerId);
    void MouseMove(Vector2 position);
    void MouseDown(int button);
    void MouseUp(int button);
    void MouseScroll(Vector2 delta);
    void SetStick(Vector2 value);  // scripted stick, kept until changed; ReleaseStick() sets it to 0
    void ReleaseStick() { SetStick({0, 0}); }
    void SetGamepadAxis(GamepadAxis axis, float value);
    void SetGamepadButton(GamepadButton button, bool down);
    void SetGamepadCount(int count);  // 0 also lets go of every button and axis
    void ReleaseGamepad();            // lets go of every gamepad button, axis and the keys they held
    void SetScreenSize(int width, int height);  // applies at once; values below 1 are raised to 1
    void RequestQuit();
    void NotifyPause(bool paused);
    void ReleaseAll();  // lifts every key, button and finger (focus lost)

    void FrameBegin(World& world) override;
    int order() const override { return -1000; }

private:
    enum class EventType : uint8_t {
        Key, PadButton, TouchDown, TouchMove, TouchUp, TouchCancel, MouseMove, MouseScroll, Stick, Axis,
        GamepadCount, ReleaseGamepad, Quit, Pause, ReleaseAll
    };
    struct Pending {
        EventType type = EventType::Key;
        bool down = false;
        uint8_t source = 0;  // bit of keyHeldBy_
        KeyCode key = KeyCode::None;
        int id = 0;
        Vector2 position;
    };
    static constexpr uint8_t kKeyboardSource = 1, kGamepadSource = 2, kMouseSource = 4;
    static KeyCode MouseKey(int button);
    static KeyCode GamepadKey(GamepadButton button);
    static Pending Ev(EventType type, bool down = false, uint8_t source = 0, KeyCode key = KeyCode::None, int id = 0,
                      Vector2 position = {}) {
        Pending p;
        p.type = type;
        p.down = down;
        p.source = source;
        p.key = key;
        p.id = id;
        p.position = position;
        return p;
    }
    void Push(Pending p) { pending_.push_back(p); }
    bool Apply(const Pending& p);  // false: the event waits for the next frame
    bool ApplyKey(KeyCode key, uint8_t source, bool down);
    bool ApplyPadButton(size_t index, bool down);
    void LetGoOfGamepad();
    void ComposeTouches();

    std::unique_ptr<InputPump> pump_;
    std::vector<Pending> pending_;
    std::vector<Pending> deferred_;
    std::array<uint8_t, kKeyCodeCount> keyHeldBy_{};
    std::array<bool, kKeyCodeCount> keyDown_{};
    std::array<bool, kKeyCodeCount> keyUp_{};
    std::vector<Touch> fingers_;   // real (or scripted) touches
    std::vector<Touch> touches_;   // fingers plus the mouse-as-touch
    Touch mouseTouch_;
    bool mouseTouchActive_ = false;
    Vector2 mousePosition_;
    Vector2 mouseDelta_;
    Vector2 scrollDelta_;
    Vector2 scriptedStick_;
    std::array<float, static_cast<size_t>(GamepadAxis::Count)> axes_{};
    std::array<bool, kGamepadButtonCount> padHeld_{};
    std::array<bool, kGamepadButtonCount> padDown_{};
    std::array<bool, kGamepadButtonCount> padUp_{};
    int gamepadCount_ = 0;
    int screenWidth_ = 1280;
    int screenHeight_ = 720;
    bool quitRequested_ = false;
    bool paused_ = false;
};

}  // namespace engine
