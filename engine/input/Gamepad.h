// engine/input/Gamepad.h — gamepad axes and buttons by position (SDL game controller layout), their
// names, and the roster that decides which connected pad drives the game.
//
// Buttons are named by where they sit, not by their printed letter: South is A on an Xbox pad and
// Cross on a PlayStation pad.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
enum class GamepadButton : uint8_t {
    South, East, West, North, Back, Start, LeftShoulder, RightShoulder,
    DpadUp, DpadDown, DpadLeft, DpadRight, LeftTrigger, RightTrigger, Count
};

constexpr int kGamepadButtonCount = static_cast<int>(GamepadButton::Count);

// "South", "Start", "DpadUp", "LeftShoulder", "RightTrigger"… as written above (case-insensitive);
// false when unknown. The triggers are axes on most pads; as buttons they are "pulled past half way".
bool GamepadButtonFromName(std::string_view name, GamepadButton& out);
std::string_view GamepadButtonName(GamepadButton button);  // "" out of range

// The pads that are plugged in, by device id, and the one that drives the game: the most recently
// connected one takes over; when it is removed the most recent of the others (if any) takes over
// again. Ids are whatever the backend uses (SDL joystick instance ids); at most one entry per id.
class GamepadRoster final {
public:
    // True when `id` became the active pad (it was not connected before).
    bool Connect(int id);
    // True when the active pad changed (the removed one was active). Unknown ids are ignored.
    bool Disconnect(int id);
    bool IsActive(int id) const { return !pads_.empty() && pads_.back() == id; }
    bool hasActive() const { return !pads_.empty(); }
    int active() const { return pads_.empty() ? -1 : pads_.back(); }  // -1: none
    int count() const { return static_cast<int>(pads_.size()); }

private:
    std::vector<int> pads_;  // in order of connection; the last is active
};

}  // namespace engine
