// engine/input/KeyCode.h — the keys and buttons the game can ask about, independent of any backend.
//
// Keys are physical positions (scancodes): KeyCode::W is the key where W sits on a US layout, so
// WASD stays under the left hand on every layout. Gamepad buttons are reported through the keys they
// stand for (see Input.h), so the game asks one question for both.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

enum class KeyCode : uint8_t {
    None = 0,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Keypad0, Keypad1, Keypad2, Keypad3, Keypad4, Keypad5, Keypad6, Keypad7, Keypad8, Keypad9,
    KeypadPeriod, KeypadDivide, KeypadMultiply, KeypadMinus, KeypadPlus, KeypadEnter,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    Space, Return, Escape, Backspace, Tab, Delete, Insert, Home, End, PageUp, PageDown,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Minus, Equals, LeftBracket, RightBracket, Backslash, Semicolon, Quote, BackQuote, Comma, Period, Slash,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Mouse0, Mouse1, Mouse2,  // left, right, middle mouse button
    Count
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

// "Space", "W", "Keypad5", "UpArrow", "Escape"… as written above (case-insensitive); None when unknown.
KeyCode KeyCodeFromName(std::string_view name);
std::string_view KeyCodeName(KeyCode key);  // "" for None or out of range

}  // namespace engine
