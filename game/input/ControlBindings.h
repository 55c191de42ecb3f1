// game/input/ControlBindings.h — which key and which gamepad buttons do what, read from the player's
// controls file in the save folder.
//
// The file ("controls.ini") holds one binding a line, "ACTION.key = KEY" or "ACTION.pad = BUTTON[, BUTTON]",
// the look speed, "look.speed = DEGREES", and "look.invertY = true|false"; '#' starts a comment. Key names are those of
// engine/input/KeyCode.h ("Space", "E", "Alpha1", "None" for no key), button names those of
// engine/input/Gamepad.h ("South", "RightTrigger", …). A line that cannot be used is reported with the
// file, the line and what was wrong, and that binding keeps its default; a missing file means the
// defaults. An input bound to two actions stays with the first in Action's order and leaves the other.
// Movement (WASD / arrows / left stick) and the look stick (right stick) are not rebound; the UI's pad
// navigation (d-pad, South, East) takes those buttons only while something is selected.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/KeyCode.h"

class ControlBindings final {
public:
    enum class Action : uint8_t { Jump, Grow, Shrink, SpeedBooster, ShieldBooster, Pause, Attack, Count };
    static constexpr int kActionCount = static_cast<int>(Action::Count);
    static constexpr const char* kFileName = "controls.ini";
    static constexpr size_t kMaxFileBytes = 64 * 1024;
    static constexpr float kMinLookSpeed = 10, kMaxLookSpeed = 720;  // degrees per second

    struct Binding {
        engine::KeyCode key = engine::KeyCode::None;
        std::vector<engine::GamepadButton> pad;
    };

    ControlBindings();  // the defaults

    // Reads `text` as the contents of `fileName`; every problem is appended to `problems` (one line each,
    // "FILE:LINE: what"), and the affected binding keeps the value it had.
    void Parse(const std::string& text, const std::string& fileName, std::vector<std::string>& problems);
    // Reads the file in `folder` when there is one (a missing file is not a problem).
    void Load(const std::string& folder, std::vector<std::string>& problems);

    const Binding& Get(Action action) const { return bindings_[static_cast<size_t>(action)]; }
    static const char* ActionName(Action action);  // "jump", "grow", … as written in the file

    float lookSpeed = 120;  // degrees per second at full deflection of the right stick
    bool lookInvertY = false;  // true: stick up looks down

private:
    std::array<Binding, kActionCount> bindings_;
};
