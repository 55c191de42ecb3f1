// The SDL2 event pump: translates SDL's events into the Input service's feed.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputPump.h"

namespace engine {
namespace {

// Runs of keys that are consecutive in both enums are mapped by offset, and the rest go through
// the switch. SDL_SCANCODE_C lies 2 past SDL_SCANCODE_A, so it becomes KeyCode::A + 2, which is C.
// Reordering those runs in KeyCode would break the arithmetic without a compile error.
KeyCode FromScancode(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (sc - SDL_SCANCODE_A));
    // SDL places 0 after 9, while KeyCode places Alpha0 before Alpha1, so only 1 to 9 can share an
    // offset and zero has its own case below. SDL_SCANCODE_3 is offset 2, giving Alpha3.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (sc - SDL_SCANCODE_1));
    // The keypad has the same split: KP_0 follows KP_9 in SDL, so it too is left to the switch.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (sc - SDL_SCANCODE_F1));
    switch (sc) {
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_KP_0: return KeyCode::Keypad0;
        case SDL_SCANCODE_KP_PERIOD: return KeyCode::KeypadPeriod;
        case SDL_SCANCODE_KP_DIVIDE: return KeyCode::KeypadDivide;
        case SDL_SCANCODE_KP_MULTIPLY: return KeyCode::KeypadMultiply;
        case SDL_SCANCODE_KP_MINUS: return KeyCode::KeypadMinus;
        case SDL_SCANCODE_KP_PLUS: return KeyCode::KeypadPlus;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_AC_BACK: return KeyCode::Escape;  // Android's back key
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_INSERT: return KeyCode::Insert;
        case SDL_SCANCODE_HOME: return KeyCode::Home;
        case SDL_SCANCODE_END: return KeyCode::End;
        case SDL_SCANCODE_PAGEUP: return KeyCode::PageUp;
        case SDL_SCANCODE_PAGEDOWN: return KeyCode::PageDown;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_MINUS: return KeyCode::Minus;
        case SDL_SCANCODE_EQUALS: return KeyCode::Equals;
        case SDL_SCANCODE_LEFTBRACKET: return KeyCode::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET: return KeyCode::RightBracket;
        case SDL_SCANCODE_BACKSLASH: return KeyCode::Backslash;
        case SDL_SCANCODE_SEMICOLON: return KeyCode::Semicolon;
        case SDL_SCANCODE_APOSTROPHE: return KeyCode::Quote;
        case SDL_SCANCODE_GRAVE: return KeyCode::BackQuote;
        case SDL_SCANCODE_COMMA: return KeyCode::Comma;
        case SDL_SCANCODE_PERIOD: return KeyCode::Period;
        case SDL_SCANCODE_SLASH: return KeyCode::Slash;
        // Handle drops keys that map to None, so an unlisted key never reaches Input.
        default: return KeyCode::None;
    }
}

// The result follows the order Mouse0, Mouse1, Mouse2, which puts right before middle, whereas SDL
// numbers middle before right. Extra buttons such as the side ones give -1, which Handle ignores.
int MouseButtonIndex(uint8_t sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// Writes out only when it returns true, so callers must test the result before reading the axis.
bool MapAxis(uint8_t a, GamepadAxis& out) {
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: out = GamepadAxis::LeftX; return true;
        case SDL_CONTROLLER_AXIS_LEFTY: out = GamepadAxis::LeftY; return true;
        case SDL_CONTROLLER_AXIS_RIGHTX: out = GamepadAxis::RightX; return true;
        case SDL_CONTROLLER_AXIS_RIGHTY: out = GamepadAxis::RightY; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: out = GamepadAxis::LeftTrigger; return true;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: out = GamepadAxis::RightTrigger; return true;
        default: return false;
    }
}

// SDL's stick y grows downwards; ours grows upwards like the screen.
float AxisValue(GamepadAxis axis, int16_t raw) {
    // Scales by the largest positive 16-bit value, so a raw 32767 becomes exactly 1.
    float v = static_cast<float>(raw) / 32767.0f;
    // Only the two vertical stick axes change sign: a raw -16384 on LeftY, half way up, becomes
    // about 0.5. Triggers and horizontal axes keep theirs.
    return axis == GamepadAxis::LeftY || axis == GamepadAxis::RightY ? -v : v;
}

// Face buttons are passed on by position rather than by letter, with A as South. Buttons without a
// case return false and leave out unwritten, as in MapAxis.
bool MapButton(uint8_t b, GamepadButton& out) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: out = GamepadButton::South; return true;
        case SDL_CONTROLLER_BUTTON_B: out = GamepadButton::East; return true;
        case SDL_CONTROLLER_BUTTON_X: out = GamepadButton::West; return true;
        case SDL_CONTROLLER_BUTTON_Y: out = GamepadButton::North; return true;
        case SDL_CONTROLLER_BUTTON_BACK: out = GamepadButton::Back; return true;
        case SDL_CONTROLLER_BUTTON_START: out = GamepadButton::Start; return true;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: out = GamepadButton::LeftShoulder; return true;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: out = GamepadButton::RightShoulder; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: out = GamepadButton::DpadUp; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: out = GamepadButton::DpadDown; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: out = GamepadButton::DpadLeft; return true;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: out = GamepadButton::DpadRight; return true;
        default: return false;
    }
}

// Pump drains SDL's queue and Handle turns each event into calls on Input. Between frames the
// object keeps what single events do not carry: which small id each finger has, which controllers
// are open, which of them drives the game, and whether a pause was already announced. It expects
// the subsystems started by CreateSdlInputPump and shuts them down itself.
class SdlInputPump final : public InputPump {
public:
    SdlInputPump() = default;
    // The controllers are closed while their subsystem is still running. The quit balances the
    // SDL_InitSubSystem call in CreateSdlInputPump; SDL counts these, so other users of the same
    // subsystems are unaffected.
    ~SdlInputPump() override {
        for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    }

    // The active pad changed (connected, or the active one removed): the old pad's buttons and axes let
    // go, and the new one starts from where its sticks and buttons are now, so a held stick keeps working.
    void TakeOver(Input& input) {
        // Has to come before the polling below, which only ever presses buttons: one held on the
        // old pad but not on the new would otherwise stay down.
        input.ReleaseGamepad();
        input.SetGamepadCount(roster_.count());
        auto it = pads_.find(roster_.active());
        // Without an open active pad the release above is all that is needed.
        if (it == pads_.end()) return;
        SDL_GameController* pad = it->second;
        // Axes are polled because SDL sends motion events only on change, so a stick that is
        // already held over would stay unnoticed until it moved.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a) {
            GamepadAxis axis;
            if (MapAxis(static_cast<uint8_t>(a), axis))
                input.SetGamepadAxis(axis, AxisValue(axis, SDL_GameControllerGetAxis(pad, static_cast<SDL_GameControllerAxis>(a))));
        }
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            GamepadButton button;
            if (MapButton(static_cast<uint8_t>(b), button) &&
                SDL_GameControllerGetButton(pad, static_cast<SDL_GameControllerButton>(b)))
                input.SetGamepadButton(button, true);
        }
    }

    // Only the active pad drives the game; with no pad opened, events are taken as they come.
    bool Drives(SDL_JoystickID which) const { return !roster_.hasActive() || roster_.IsActive(which); }

    // SDL_PollEvent also gathers new events from the system, so this must run on the thread that
    // initialised SDL's video subsystem.
    void Pump(Input& input) override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Handle(input, e);
    }

private:
    // Window coordinates (top-left origin, points) to pixels with the origin bottom-left.
    Vector2 ToScreen(const Input& input, uint32_t windowId, float x, float y) const {
        // Stays at one pixel per point when the window id is no longer known or the window has no
        // size.
        float sx = 1, sy = 1;
        if (SDL_Window* w = SDL_GetWindowFromID(windowId)) {
            int ww = 0, wh = 0, pw = 0, ph = 0;
            SDL_GetWindowSize(w, &ww, &wh);
            SDL_GetWindowSizeInPixels(w, &pw, &ph);
            // Guards the divisions against a window of zero width or height.
            if (ww > 0 && wh > 0) {
                sx = static_cast<float>(pw) / static_cast<float>(ww);
                sy = static_cast<float>(ph) / static_cast<float>(wh);
            }
        }
        // On a high-density display with an 800x600 point window of 1600x1200 pixels, both scales
        // are 2. A mouse at (100, 50) then becomes (200, 1200 - 100), that is (200, 1100),
        // provided Input holds the pixel height 1200.
        return {x * sx, static_cast<float>(input.screenHeight()) - y * sy};
    }

    // SDL finger ids are arbitrary 64-bit values; the game sees the lowest free small id, as on phones.
    int FingerSlot(SDL_FingerID id, bool create) {
        auto it = fingers_.find(id);
        if (it != fingers_.end()) return it->second;
        // A move or lift from a finger whose press was not recorded gets no slot, and Handle
        // ignores it.
        if (!create) return -1;
        int slot = 0;
        // The map is unordered, so each time the candidate is taken the scan restarts with the
        // next number. With slots 0 and 2 in use, 0 is found taken, 1 is not found, and 1 is
        // returned.
        for (bool used = true; used; ) {
            used = false;
            for (auto& [sdl, s] : fingers_)
                if (s == slot) { used = true; ++slot; break; }
        }
        fingers_[id] = slot;
        return slot;
    }

    // One switch away from the game can produce several events, such as minimised and focus lost.
    // Comparing with the stored state lets only the first of them notify Input.
    void SetPaused(Input& input, bool paused) {
        if (paused == paused_) return;
        paused_ = paused;
        input.NotifyPause(paused);
        // Keys let go while another window has the focus may send no release here, so everything
        // held is dropped now rather than staying stuck down.
        if (paused) input.ReleaseAll();
    }

    void Handle(Input& input, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
            case SDL_APP_TERMINATING: input.RequestQuit(); break;
            // Both background events ask for a pause; when they arrive as a pair, SetPaused
            // swallows the second.
            case SDL_APP_WILLENTERBACKGROUND:
            case SDL_APP_DIDENTERBACKGROUND: SetPaused(input, true); break;
            case SDL_APP_DIDENTERFOREGROUND: SetPaused(input, false); break;
            case SDL_WINDOWEVENT:
                // A break in this inner switch leaves only the window cases; the one after it ends
                // the outer case.
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                    case SDL_WINDOWEVENT_FOCUS_LOST: SetPaused(input, true); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_FOCUS_GAINED: SetPaused(input, false); break;
                    // SDL sends this for resizes by the user and by the program alike. The size is
                    // passed on in pixels, the unit ToScreen needs from screenHeight for its flip.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
                            int pw = 0, ph = 0;
                            SDL_GetWindowSizeInPixels(w, &pw, &ph);
                            input.SetScreenSize(pw, ph);
                        }
                        break;
                    case SDL_WINDOWEVENT_CLOSE: input.RequestQuit(); break;
                    default: break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // Auto-repeat sends more key-down events while a key is held; skipping them leaves
                // one PressKey per physical press.
                if (e.key.repeat) break;
                KeyCode k = FromScancode(e.key.keysym.scancode);
                if (k == KeyCode::None) break;
                if (e.type == SDL_KEYDOWN) input.PressKey(k);
                else input.ReleaseKey(k);
                break;
            }
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // SDL's copy of a touch
                input.MouseMove(ToScreen(input, e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Without this check a tap would count twice, once as a finger and once as a mouse
                // click.
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                int b = MouseButtonIndex(e.button.button);
                if (b < 0) break;
                // The position goes in before the button, so the click lands where it happened
                // even if no motion event came first.
                input.MouseMove(ToScreen(input, e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                if (e.type == SDL_MOUSEBUTTONDOWN) input.MouseDown(b);
                else input.MouseUp(b);
                break;
            }
            case SDL_MOUSEWHEEL:
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // The precise values keep the fractions of smooth-scrolling wheels and trackpads,
                // which SDL's integer fields lose.
                input.MouseScroll({e.wheel.preciseX, e.wheel.preciseY});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // SDL gives finger positions as fractions of the window from the top left. On a
                // 1000x2000 screen, (0.25, 0.1) becomes (250, 0.9 * 2000), that is (250, 1800).
                Vector2 p{e.tfinger.x * input.screenSize().x, (1.0f - e.tfinger.y) * input.screenSize().y};
                // Only a press may claim a new slot.
                int slot = FingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
                if (slot < 0) break;
                if (e.type == SDL_FINGERDOWN) input.TouchDown(slot, p);
                else if (e.type == SDL_FINGERMOTION) input.TouchMove(slot, p);
                else {
                    input.TouchUp(slot, p);
                    // Erased only after TouchUp has used the slot; from here on the next finger
                    // may take the same number.
                    fingers_.erase(e.tfinger.fingerId);
                }
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // For this event, which is a device index; in the other controller events it is
                // the instance id. The id is therefore read from the opened pad and used as the
                // key.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                    // SDL can announce a pad that is already open, and opening it again only
                    // raises its reference count. Closing once drops that extra reference and
                    // keeps the stored handle valid.
                    if (pads_.count(id)) {
                        SDL_GameControllerClose(pad);
                        break;
                    }
                    pads_[id] = pad;
                    // The roster must know the pad before TakeOver, which reads both the count and
                    // the active id from it.
                    roster_.Connect(id);
                    const char* name = SDL_GameControllerName(pad);
                    Log("input: gamepad connected: {}", name ? name : "(unnamed)");
                    TakeOver(input);
                }
                break;
            case SDL_CONTROLLERDEVICEREMOVED: {
                auto it = pads_.find(e.cdevice.which);
                if (it == pads_.end()) break;
                SDL_GameControllerClose(it->second);
                // Removed from the map before TakeOver can run, so the lookup there cannot find a
                // closed controller.
                pads_.erase(it);
                Log("input: gamepad disconnected");
                // When Disconnect returns false only the count is updated, so input held on the
                // pad in use is not released.
                if (roster_.Disconnect(e.cdevice.which)) TakeOver(input);
                else input.SetGamepadCount(roster_.count());
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                if (!Drives(e.caxis.which)) break;
                GamepadAxis axis;
                // The axis has no value until MapAxis succeeds, hence the test first.
                if (MapAxis(e.caxis.axis, axis)) input.SetGamepadAxis(axis, AxisValue(axis, e.caxis.value));
                break;
            }
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                if (!Drives(e.cbutton.which)) break;
                GamepadButton b;
                if (MapButton(e.cbutton.button, b)) input.SetGamepadButton(b, e.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            }
            default: break;
        }
    }

    std::unordered_map<SDL_FingerID, int> fingers_;
    // Open controllers by instance id. Each entry holds one SDL reference, given back on removal
    // or in the destructor.
    std::unordered_map<SDL_JoystickID, SDL_GameController*> pads_;
    GamepadRoster roster_;
    // Starting as false means a focus-gained event at startup announces nothing.
    bool paused_ = false;
};

}  // namespace

// The subsystems are started before the pump exists, because its destructor quits them
// unconditionally. On failure no pump is made, so that quit does not run.
std::unique_ptr<InputPump> CreateSdlInputPump() {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        LogError("input: SDL event subsystem could not start: {}", SDL_GetError());
        return nullptr;
    }
    return std::make_unique<SdlInputPump>();
}

}  // namespace engine
