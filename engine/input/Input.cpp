/*
 * Turns fed events into one steady snapshot per frame. Apart from the screen size, the feed calls
 * only append to pending_. FrameBegin clears the previous frame's edges, lets the pump add its
 * events and offers each one to Apply, which either changes the state or refuses. A refused event
 * goes to deferred_ and is tried first in the next frame. ComposeTouches then builds the public
 * touch list, and the pause and quit callbacks run last, so the queries give the same answers
 * between two FrameBegin calls.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

namespace engine {

Input& Input::Of(World& world) {
    if (Input* input = world.GetService<Input>()) return *input;
    return world.AddService(std::make_unique<Input>());
}

// ---- queries ----------------------------------------------------------------------------------------

static size_t KeyIndex(KeyCode key) {
    // A code past the table maps to slot 0, which keeps the lookup in bounds. The any-key scans
    // start at slot 1 and so pass over it.
    auto i = static_cast<size_t>(key);
    return i < static_cast<size_t>(kKeyCodeCount) ? i : 0;
}

bool Input::GetKey(KeyCode key) const { return key != KeyCode::None && keyHeldBy_[KeyIndex(key)] != 0; }
bool Input::GetKeyDown(KeyCode key) const { return key != KeyCode::None && keyDown_[KeyIndex(key)]; }
bool Input::GetKeyUp(KeyCode key) const { return key != KeyCode::None && keyUp_[KeyIndex(key)]; }

bool Input::anyKey() const {
    return std::any_of(keyHeldBy_.begin() + 1, keyHeldBy_.end(), [](uint8_t m) { return m != 0; });
}
bool Input::anyKeyDown() const { return std::any_of(keyDown_.begin() + 1, keyDown_.end(), [](bool d) { return d; }); }

// The pointer leads into touches_, which ComposeTouches overwrites in every FrameBegin, so it must
// not be kept beyond the frame.
const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

float Input::GetGamepadAxis(GamepadAxis axis) const {
    auto i = static_cast<size_t>(axis);
    if (i >= axes_.size()) return 0;
    float v = axes_[i];
    // The dead zone cuts each stick axis on its own and does not rescale the rest: 0.14 reads as
    // 0, 0.16 stays 0.16. Triggers pass through unchanged.
    bool stick = axis != GamepadAxis::LeftTrigger && axis != GamepadAxis::RightTrigger;
    if (stick && std::fabs(v) < kStickDeadZone) return 0;
    return v;
}

// An out-of-range button gives the array size, one past the last slot, so the bounds check in each
// caller fails and the button reads as not held.
static size_t PadIndex(GamepadButton button) {
    auto i = static_cast<size_t>(button);
    return i < static_cast<size_t>(kGamepadButtonCount) ? i : static_cast<size_t>(kGamepadButtonCount);
}

bool Input::GetGamepadButton(GamepadButton button) const {
    size_t i = PadIndex(button);
    return i < padHeld_.size() && padHeld_[i];
}
bool Input::GetGamepadButtonDown(GamepadButton button) const {
    size_t i = PadIndex(button);
    return i < padDown_.size() && padDown_[i];
}
bool Input::GetGamepadButtonUp(GamepadButton button) const {
    size_t i = PadIndex(button);
    return i < padUp_.size() && padUp_[i];
}

// Only vectors longer than 1 are scaled, so a half-tilted stick keeps its strength while (1, 1)
// becomes about (0.71, 0.71) and diagonals are no faster than straight moves.
static Vector2 ClampToUnitCircle(Vector2 v) {
    float m2 = v.x * v.x + v.y * v.y;
    if (m2 > 1) {
        float m = std::sqrt(m2);
        return {v.x / m, v.y / m};
    }
    return v;
}

// Sums the sources first and clamps once at the end. D and A together cancel out; W plus a stick
// at 0.5 gives 1.5, which is cut to 1. The arrow keys may also come from the d-pad while
// gamepadButtonsAsKeys is on.
Vector2 Input::moveAxes() const {
    Vector2 v = scriptedStick_;
    if (keyboardDrivesStick) {
        auto held = [&](KeyCode a, KeyCode b) { return GetKey(a) || GetKey(b); };
        v.x += (held(KeyCode::D, KeyCode::RightArrow) ? 1.0f : 0.0f) - (held(KeyCode::A, KeyCode::LeftArrow) ? 1.0f : 0.0f);
        v.y += (held(KeyCode::W, KeyCode::UpArrow) ? 1.0f : 0.0f) - (held(KeyCode::S, KeyCode::DownArrow) ? 1.0f : 0.0f);
    }
    v.x += GetGamepadAxis(GamepadAxis::LeftX);
    v.y += GetGamepadAxis(GamepadAxis::LeftY);
    return ClampToUnitCircle(v);
}

Vector2 Input::lookAxes() const {
    return ClampToUnitCircle({GetGamepadAxis(GamepadAxis::RightX), GetGamepadAxis(GamepadAxis::RightY)});
}

KeyCode Input::MouseKey(int button) {
    switch (button) {
        case 0: return KeyCode::Mouse0;
        case 1: return KeyCode::Mouse1;
        case 2: return KeyCode::Mouse2;
        // None makes other buttons harmless: ApplyKey accepts the event without any change, and
        // GetKey answers false.
        default: return KeyCode::None;
    }
}

KeyCode Input::GamepadKey(GamepadButton button) {
    switch (button) {
        case GamepadButton::South: return KeyCode::Space;
        case GamepadButton::West: return KeyCode::Keypad5;
        case GamepadButton::East: return KeyCode::Backspace;
        case GamepadButton::North: return KeyCode::E;
        case GamepadButton::Start: return KeyCode::Escape;
        case GamepadButton::Back: return KeyCode::Tab;
        case GamepadButton::DpadUp: return KeyCode::UpArrow;
        case GamepadButton::DpadDown: return KeyCode::DownArrow;
        case GamepadButton::DpadLeft: return KeyCode::LeftArrow;
        case GamepadButton::DpadRight: return KeyCode::RightArrow;
        // Shoulders and triggers stand for no key. Their key event is still queued, but ApplyKey
        // drops it.
        default: return KeyCode::None;
    }
}

// ---- feed -------------------------------------------------------------------------------------------

void Input::PressKey(KeyCode key) { Push(Ev(EventType::Key, true, kKeyboardSource, key)); }
void Input::ReleaseKey(KeyCode key) { Push(Ev(EventType::Key, false, kKeyboardSource, key)); }
void Input::TouchDown(int fingerId, Vector2 position) { Push(Ev(EventType::TouchDown, true, 0, KeyCode::None, fingerId, position)); }
void Input::TouchMove(int fingerId, Vector2 position) { Push(Ev(EventType::TouchMove, true, 0, KeyCode::None, fingerId, position)); }
void Input::TouchUp(int fingerId, Vector2 position) { Push(Ev(EventType::TouchUp, false, 0, KeyCode::None, fingerId, position)); }
void Input::TouchCancel(int fingerId) { Push(Ev(EventType::TouchCancel, false, 0, KeyCode::None, fingerId)); }
void Input::MouseMove(Vector2 position) { Push(Ev(EventType::MouseMove, false, 0, KeyCode::None, 0, position)); }
void Input::MouseDown(int button) { Push(Ev(EventType::Key, true, kMouseSource, MouseKey(button))); }
void Input::MouseUp(int button) { Push(Ev(EventType::Key, false, kMouseSource, MouseKey(button))); }
void Input::MouseScroll(Vector2 delta) { Push(Ev(EventType::MouseScroll, false, 0, KeyCode::None, 0, delta)); }
void Input::SetStick(Vector2 value) { Push(Ev(EventType::Stick, false, 0, KeyCode::None, 0, value)); }
// The axis number travels in id and the value in position.x; Apply checks the range and clamps.
void Input::SetGamepadAxis(GamepadAxis axis, float value) {
    Push(Ev(EventType::Axis, false, 0, KeyCode::None, static_cast<int>(axis), Vector2{value, 0}));
}
void Input::SetGamepadButton(GamepadButton button, bool down) {
    size_t i = PadIndex(button);
    if (i >= padHeld_.size()) return;
    Push(Ev(EventType::PadButton, down, 0, KeyCode::None, static_cast<int>(i)));
    // A release always goes to the key as well: it may have been pressed while the option was on.
    if (gamepadButtonsAsKeys || !down) Push(Ev(EventType::Key, down, kGamepadSource, GamepadKey(button)));
}
void Input::SetGamepadCount(int count) { Push(Ev(EventType::GamepadCount, false, 0, KeyCode::None, count)); }
void Input::ReleaseGamepad() { Push(Ev(EventType::ReleaseGamepad)); }
void Input::SetScreenSize(int width, int height) {
    // At once: the window's size is known before the first frame, and layouts made while a scene
    // loads should already use it.
    screenWidth_ = std::max(1, width);
    screenHeight_ = std::max(1, height);
}
void Input::RequestQuit() { Push(Ev(EventType::Quit)); }
void Input::NotifyPause(bool paused) { Push(Ev(EventType::Pause, paused)); }
void Input::ReleaseAll() { Push(Ev(EventType::ReleaseAll)); }

// ---- frame ------------------------------------------------------------------------------------------

void Input::FrameBegin(World&) {
    keyDown_.fill(false);
    keyUp_.fill(false);
    padDown_.fill(false);
    padUp_.fill(false);
    // A finished touch has now been visible for one frame. Removing it here frees its finger id,
    // so a TouchDown held back behind it can start a new touch below.
    fingers_.erase(std::remove_if(fingers_.begin(), fingers_.end(),
                                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
                   fingers_.end());
    // Fingers that get no event this frame stay Stationary with no movement; Apply raises the
    // phase again when a move arrives.
    for (Touch& t : fingers_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    mouseDelta_ = {};
    scrollDelta_ = {};
    Vector2 mouseBefore = mousePosition_;

    // Pumped before the queue is built, so what the pump feeds takes effect in this frame and not
    // the next.
    if (pump_) pump_->Pump(*this);

    // Events held back last frame go first, then this frame's, each in the order it happened.
    std::vector<Pending> queue;
    // The swap also empties deferred_, which the loop refills. Apply relies on this: it must find
    // there only events refused during this pass, or a retried event would block itself.
    queue.swap(deferred_);
    queue.insert(queue.end(), pending_.begin(), pending_.end());
    pending_.clear();
    bool quitNow = false;
    // -1 means no change, 0 resumed, 1 paused. When the state flips several times in one frame, a
    // single callback reports the last value.
    int pauseNow = -1;
    for (size_t i = 0; i < queue.size(); ++i) {
        const Pending& p = queue[i];
        // Two quick taps of one key in one frame spread over four: press, release, press, release.
        // Each event is refused until the edge before it has had its own frame, and those behind
        // it wait in order.
        if (!Apply(p)) {
            // Later events of the same finger or key must not overtake this one.
            deferred_.push_back(p);
            continue;
        }
        // Only the first request fires onQuit, since nothing here resets quitRequested_.
        if (p.type == EventType::Quit && !quitRequested_) {
            quitRequested_ = true;
            quitNow = true;
        }
        if (p.type == EventType::Pause && p.down != paused_) {
            paused_ = p.down;
            pauseNow = paused_ ? 1 : 0;
        }
    }
    // Net movement over the frame, however many move events it took.
    mouseDelta_ = mousePosition_ - mouseBefore;
    // Has to follow the event loop, as it reads the final Mouse0 state and mouse position.
    ComposeTouches();

    // Callbacks come after the snapshot is finished, so handlers that query the input see this
    // frame's state; pause is told before quit.
    if (pauseNow >= 0) onPauseChanged.Invoke(pauseNow == 1);
    if (quitNow) onQuit.Invoke();
}

// Each source owns one bit of the mask, and edges appear only when the mask leaves or reaches 0.
// With Space held by keyboard (1) and gamepad (2) the mask is 3; releasing the keyboard leaves 2,
// so the key stays held and no up edge is set.
bool Input::ApplyKey(KeyCode key, uint8_t source, bool down) {
    if (key == KeyCode::None) return true;
    size_t k = KeyIndex(key);
    uint8_t& mask = keyHeldBy_[k];
    if (down) {
        // A repeated press from the same source, such as keyboard auto-repeat, is consumed without
        // a second down edge.
        if (mask & source) return true;
        if (mask == 0 && keyUp_[k]) return false;  // released this frame: the new press waits
        if (mask == 0) keyDown_[k] = true;
        mask = static_cast<uint8_t>(mask | source);
    } else {
        if (!(mask & source)) return true;
        uint8_t after = static_cast<uint8_t>(mask & ~source);
        if (after == 0 && keyDown_[k]) return false;  // pressed this frame: the release waits
        mask = after;
        if (mask == 0) keyUp_[k] = true;
    }
    return true;
}

// Same waiting rule as ApplyKey, but with a plain flag, as a pad button has one holder. Both
// button events and trigger axes come through here.
bool Input::ApplyPadButton(size_t index, bool down) {
    if (index >= padHeld_.size()) return true;
    if (down) {
        if (padHeld_[index]) return true;
        if (padUp_[index]) return false;  // released this frame: the new press waits
        padHeld_[index] = padDown_[index] = true;
    } else {
        if (!padHeld_[index]) return true;
        if (padDown_[index]) return false;  // pressed this frame: the release waits
        padHeld_[index] = false;
        padUp_[index] = true;
    }
    return true;
}

void Input::LetGoOfGamepad() {
    // Held buttons go up and the axes rest; the caller has already let a press of this frame be seen.
    for (size_t i = 0; i < padHeld_.size(); ++i)
        if (padHeld_[i]) {
            padHeld_[i] = false;
            padUp_[i] = true;
        }
    for (size_t k = 1; k < keyHeldBy_.size(); ++k) {
        uint8_t& mask = keyHeldBy_[k];
        if (!(mask & kGamepadSource)) continue;
        // Clears the gamepad's bit alone: a key the keyboard also holds stays down and gets no up
        // edge.
        mask = static_cast<uint8_t>(mask & ~kGamepadSource);
        if (mask == 0) keyUp_[k] = true;
    }
    // The loop above also raised the trigger buttons, so their axes must rest too, or axis and
    // button would disagree.
    axes_.fill(0);
}

// Returns true when the event is done with, including when it is ignored, and false when it must
// be retried next frame. A refusal must come before any state is changed, because the whole event
// is applied again later.
bool Input::Apply(const Pending& p) {
    // An event queued behind a deferred one of the same key or finger waits as well.
    for (const Pending& d : deferred_) {
        // Compares the key and not the source, so presses and releases of one key keep their order
        // even across devices.
        if (p.type == EventType::Key && d.type == EventType::Key && d.key == p.key) return false;
        if (p.type == EventType::PadButton && d.type == EventType::PadButton && d.id == p.id) return false;
        if (p.type == EventType::Axis && d.type == EventType::Axis && d.id == p.id) return false;
        // A let-go waits behind pending presses so that it does not overtake them, and what the next
        // pad reports waits behind a let-go.
        bool padP = p.type == EventType::PadButton || p.type == EventType::Axis || p.type == EventType::GamepadCount ||
                    p.type == EventType::ReleaseGamepad || (p.type == EventType::Key && p.source == kGamepadSource);
        if (p.type == EventType::ReleaseGamepad && d.type == EventType::PadButton) return false;
        if (padP && d.type == EventType::ReleaseGamepad) return false;
        bool touchP = p.type == EventType::TouchDown || p.type == EventType::TouchMove || p.type == EventType::TouchUp ||
                      p.type == EventType::TouchCancel;
        bool touchD = d.type == EventType::TouchDown || d.type == EventType::TouchMove || d.type == EventType::TouchUp ||
                      d.type == EventType::TouchCancel;
        if (touchP && touchD && d.id == p.id) return false;
    }
    auto find = [&](int id) -> Touch* {
        for (Touch& t : fingers_)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    switch (p.type) {
        case EventType::Key: return ApplyKey(p.key, p.source, p.down);
        case EventType::PadButton: return ApplyPadButton(static_cast<size_t>(p.id), p.down);
        case EventType::ReleaseGamepad: {
            // Every press is seen held for a frame: with one made this frame the let-go waits.
            bool pressedNow = std::any_of(padDown_.begin(), padDown_.end(), [](bool d) { return d; });
            // Key edges do not record their source, so a key that went down this frame counts when
            // the gamepad is among its holders.
            for (size_t k = 1; k < keyHeldBy_.size() && !pressedNow; ++k)
                pressedNow = keyDown_[k] && (keyHeldBy_[k] & kGamepadSource);
            if (pressedNow) return false;
            LetGoOfGamepad();
            return true;
        }
        case EventType::TouchDown: {
            Touch* t = find(p.id);
            if (t) {
                // The id still shows its finished touch this frame. Waiting lets the game see that
                // end before the new touch begins.
                if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return false;
                // A second down for a finger already on the screen acts as a move: the touch and
                // its pressPosition carry on.
                t->deltaPosition += p.position - t->position;
                t->position = p.position;
                if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
                return true;
            }
            Touch n;
            n.fingerId = p.id;
            n.position = p.position;
            n.pressPosition = p.position;
            n.phase = TouchPhase::Began;
            fingers_.push_back(n);
            return true;
        }
        case EventType::TouchMove: {
            Touch* t = find(p.id);
            // Moves for an unknown or finished finger are consumed, since waiting would not make
            // them valid.
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            // Adds up over the frame: moves from x 10 to 14 and then 19 give 4 + 5 = 9.
            t->deltaPosition += p.position - t->position;
            t->position = p.position;
            // Began outranks Moved, so a finger that lands and slides within one frame is still
            // reported as new.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            return true;
        }
        case EventType::TouchUp:
        case EventType::TouchCancel: {
            Touch* t = find(p.id);
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
            if (t->phase == TouchPhase::Began) return false;  // touched down this frame: lift next frame
            // A cancel carries no position, so the touch ends at its last known place.
            if (p.type == EventType::TouchUp) {
                t->deltaPosition += p.position - t->position;
                t->position = p.position;
            }
            t->phase = p.type == EventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            return true;
        }
        case EventType::MouseMove: mousePosition_ = p.position; return true;
        // Summed, because several scroll events can arrive in one frame; FrameBegin resets it.
        case EventType::MouseScroll: scrollDelta_ += p.position; return true;
        case EventType::Stick: scriptedStick_ = ClampToUnitCircle(p.position); return true;
        case EventType::Axis: {
            if (p.id < 0 || p.id >= static_cast<int>(axes_.size())) return true;
            float v = Mathf::Clamp(p.position.x, -1.0f, 1.0f);
            auto axis = static_cast<GamepadAxis>(p.id);
            // The two thresholds keep the button from flickering: it goes down at 0.5, stays held
            // at 0.45 and goes up at 0.39. If 0.8 and 0.1 arrive in one frame, the second is
            // refused and the axis reads 0.8 until the next frame, in step with the button.
            if (axis == GamepadAxis::LeftTrigger || axis == GamepadAxis::RightTrigger) {
                size_t b = PadIndex(axis == GamepadAxis::LeftTrigger ? GamepadButton::LeftTrigger : GamepadButton::RightTrigger);
                bool held = padHeld_[b];
                // A trigger's button follows the axis; a change that must wait holds the axis back too.
                if (!held && v >= kTriggerPressed && !ApplyPadButton(b, true)) return false;
                if (held && v < kTriggerReleased && !ApplyPadButton(b, false)) return false;
            }
            axes_[static_cast<size_t>(p.id)] = v;
            return true;
        }
        case EventType::GamepadCount:
            gamepadCount_ = std::max(0, p.id);
            if (gamepadCount_ == 0) LetGoOfGamepad();
            return true;
        // Nothing to change here; FrameBegin updates the quit and pause state once the event is
        // accepted.
        case EventType::Quit:
        case EventType::Pause: return true;
        // Clears the whole mask, whichever sources hold the key. The mouse touch needs no step of
        // its own: the up edge of a held Mouse0 makes ComposeTouches end it. The scripted stick
        // keeps its value.
        case EventType::ReleaseAll:
            for (int k = 1; k < kKeyCodeCount; ++k)
                if (keyHeldBy_[static_cast<size_t>(k)] != 0) {
                    keyHeldBy_[static_cast<size_t>(k)] = 0;
                    keyUp_[static_cast<size_t>(k)] = true;
                }
            // A touch that already ended this frame keeps Ended; the others become Canceled and
            // are removed at the next FrameBegin.
            for (Touch& t : fingers_)
                if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
            LetGoOfGamepad();
            return true;
    }
    return true;
}

void Input::ComposeTouches() {
    // The mouse-as-touch follows the left button: Began on its press, Ended on its release.
    bool held = GetKey(KeyCode::Mouse0);
    bool pressed = GetKeyDown(KeyCode::Mouse0);
    bool released = GetKeyUp(KeyCode::Mouse0);
    // On the release frame the button is no longer held, so the released test keeps the touch in
    // the list long enough to show Ended.
    if (mouseAsTouch && (held || released)) {
        // The second test covers mouseAsTouch being switched on while the button is already held:
        // the touch then begins at the current position.
        if (pressed || !mouseTouchActive_) {
            mouseTouch_ = Touch{};
            mouseTouch_.fingerId = kMouseFingerId;
            mouseTouch_.pressPosition = mousePosition_;
            mouseTouch_.position = mousePosition_;
            mouseTouch_.phase = TouchPhase::Began;
            mouseTouchActive_ = true;
        } else {
            // Must be taken before position is overwritten on the next line, or it would always be
            // zero.
            mouseTouch_.deltaPosition = mousePosition_ - mouseTouch_.position;
            mouseTouch_.position = mousePosition_;
            mouseTouch_.phase = released ? TouchPhase::Ended
                                         : (mouseTouch_.deltaPosition == Vector2{} ? TouchPhase::Stationary : TouchPhase::Moved);
        }
        if (released) mouseTouchActive_ = false;
    } else {
        mouseTouchActive_ = false;
    }

    touches_ = fingers_;
    // A real finger may use id 0 as well. It then wins and the mouse touch is left out, so
    // FindTouch never has two candidates for that id.
    bool fingerUsesMouseId = std::any_of(fingers_.begin(), fingers_.end(), [](const Touch& t) { return t.fingerId == kMouseFingerId; });
    if (mouseAsTouch && (held || released) && !fingerUsesMouseId) touches_.push_back(mouseTouch_);
}

}  // namespace engine
