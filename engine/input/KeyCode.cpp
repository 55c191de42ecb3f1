/*
 * Translates between key codes and their written names through one table indexed by the enum's
 * numeric value. KeyCodeFromName searches it from front to back and KeyCodeName indexes straight
 * into it, so a name returned by the second leads back to the same key through the first.
 */
#include "engine/input/KeyCode.h"

#include <array>

#include "engine/core/Text.h"

namespace engine {
namespace {

// Entry i must name the enumerator with value i, so a new key goes into both lists at the same
// place. Too many entries fail to compile, but too few compile and leave blank names at the end.
constexpr std::array<std::string_view, kKeyCodeCount> kNames = {
    "",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V",
    "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Keypad0", "Keypad1", "Keypad2", "Keypad3", "Keypad4", "Keypad5", "Keypad6", "Keypad7", "Keypad8", "Keypad9",
    "KeypadPeriod", "KeypadDivide", "KeypadMultiply", "KeypadMinus", "KeypadPlus", "KeypadEnter",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "Space", "Return", "Escape", "Backspace", "Tab", "Delete", "Insert", "Home", "End", "PageUp", "PageDown",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "Minus", "Equals", "LeftBracket", "RightBracket", "Backslash", "Semicolon", "Quote", "BackQuote", "Comma",
    "Period", "Slash",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2",
};

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    if (name.empty()) return KeyCode::None;
    // Starts at 1 because slot 0 belongs to None.
    for (int i = 1; i < kKeyCodeCount; ++i)
        if (text::EqualsIgnoreCase(kNames[static_cast<size_t>(i)], name)) return static_cast<KeyCode>(i);
    // Digits alone name the number row, as in "key 1".
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (name[0] - '0'));
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    // Rejects None, Count and anything cast from beyond it before the value is used as an index.
    if (i <= 0 || i >= kKeyCodeCount) return {};
    return kNames[static_cast<size_t>(i)];
}

}  // namespace engine
