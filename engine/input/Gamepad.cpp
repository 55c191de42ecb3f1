/*
 * Converts pad buttons to and from names through one table, and keeps the connected pads in a list
 * whose last entry drives the game.
 */
#include "engine/input/Gamepad.h"

#include <algorithm>
#include <array>

#include "engine/core/Text.h"

namespace engine {
namespace {

// Entries stand in GamepadButton order, since the index is cast to and from the enum.
constexpr std::array<std::string_view, kGamepadButtonCount> kNames = {
    "South", "East", "West", "North", "Back", "Start", "LeftShoulder", "RightShoulder",
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "LeftTrigger", "RightTrigger",
};

}  // namespace

bool GamepadButtonFromName(std::string_view name, GamepadButton& out) {
    for (int i = 0; i < kGamepadButtonCount; ++i)
        if (text::EqualsIgnoreCase(kNames[static_cast<size_t>(i)], name)) {
            out = static_cast<GamepadButton>(i);
            return true;
        }
    return false;
}

std::string_view GamepadButtonName(GamepadButton button) {
    auto i = static_cast<size_t>(button);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

bool GamepadRoster::Connect(int id) {
    if (std::find(pads_.begin(), pads_.end(), id) != pads_.end()) return false;
    pads_.push_back(id);
    return true;
}

bool GamepadRoster::Disconnect(int id) {
    auto it = std::find(pads_.begin(), pads_.end(), id);
    if (it == pads_.end()) return false;
    // Read before the erase, which invalidates the iterator. With pads 3 and 7, removing 7 returns
    // true and 3 takes over.
    bool wasActive = it + 1 == pads_.end();
    pads_.erase(it);
    return wasActive;
}

}  // namespace engine
