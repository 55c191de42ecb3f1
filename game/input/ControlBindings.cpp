/*
 * Builds the control table in two layers: the constructor fills in the defaults, then Load checks
 * the player's file and passes its text to Parse, which overwrites single settings. Parse first
 * applies the lines one by one and afterwards removes inputs shared by two actions. Problems are
 * collected as text and do not stop the rest from being applied. Parse starts from the current
 * values, so a second call builds on the result of the first.
 */
#include "game/input/ControlBindings.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

using engine::GamepadButton;
using engine::KeyCode;

namespace {

// Indexed by the Action value, so the order must follow the enum. The assertion below catches a
// missing or extra name, but not two names that are swapped.
constexpr const char* kActionNames[] = {"jump", "grow", "shrink", "speed", "shield", "pause", "attack"};
static_assert(std::size(kActionNames) == ControlBindings::kActionCount);

// The carriage return is in the set because getline splits at the newline only, and Load reads in
// binary mode. A text of nothing but blanks gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

ControlBindings::ControlBindings() {
    auto set = [&](Action a, KeyCode key, std::vector<GamepadButton> pad) {
        bindings_[static_cast<size_t>(a)] = Binding{key, std::move(pad)};
    };
    set(Action::Jump, KeyCode::Space, {GamepadButton::South});
    set(Action::Grow, KeyCode::Equals, {GamepadButton::RightTrigger, GamepadButton::RightShoulder});
    set(Action::Shrink, KeyCode::Minus, {GamepadButton::LeftTrigger, GamepadButton::LeftShoulder});
    set(Action::SpeedBooster, KeyCode::Alpha1, {GamepadButton::West});
    set(Action::ShieldBooster, KeyCode::Alpha2, {GamepadButton::East});
    // Escape (also Android's back key) is left to the pause panel itself, so one press is one toggle.
    set(Action::Pause, KeyCode::None, {GamepadButton::Start});
    // The punch key (keypad 5) is read by the punch itself; the pad's North stands in for it.
    set(Action::Attack, KeyCode::None, {GamepadButton::North});
}

const char* ControlBindings::ActionName(Action action) {
    auto i = static_cast<size_t>(action);
    // Action::Count and anything above it give an empty name instead of reading past the table.
    return i < std::size(kActionNames) ? kActionNames[i] : "";
}

void ControlBindings::Parse(const std::string& text, const std::string& fileName, std::vector<std::string>& problems) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto report = [&](const std::string& what) { problems.push_back(fileName + ":" + std::to_string(lineNo) + ": " + what); };
    while (std::getline(in, raw)) {
        ++lineNo;
        // The comment is cut off before the line is split, so an '=' inside it does no harm:
        // "jump.key = E # a=b" becomes "jump.key = E". A line that is all comment ends up empty
        // and is skipped, but it has already been counted for the reports.
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
        std::string line = Trim(raw);
        if (line.empty()) continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            report("expected 'NAME = VALUE', got '" + line + "'");
            continue;
        }
        std::string name = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));

        if (name == "look.speed") {
            float speed = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), speed);
            // The number must use up the whole value: "120deg" stops at the 'd' and is refused.
            // The finite test is needed for NaN, which would pass both range comparisons because
            // each of them is false.
            if (ec != std::errc() || p != value.data() + value.size() || !std::isfinite(speed) ||
                speed < kMinLookSpeed || speed > kMaxLookSpeed) {
                // Written through a stream because std::to_string would show 120 as "120.000000".
                std::ostringstream keep;
                keep << lookSpeed;
                report("look.speed: expected degrees per second within " + std::to_string(int(kMinLookSpeed)) + ".." +
                       std::to_string(int(kMaxLookSpeed)) + ", got '" + value + "'; keeping " + keep.str());
                continue;
            }
            lookSpeed = speed;
            continue;
        }

        if (name == "look.invertY") {
            if (value != "true" && value != "false") {
                report(std::string("look.invertY: expected true or false, got '") + value + "'; keeping " +
                       (lookInvertY ? "true" : "false"));
                continue;
            }
            lookInvertY = value == "true";
            continue;
        }

        size_t dot = name.find('.');
        // Without a dot, substr takes the whole name and the device stays empty, which the check
        // below refuses.
        std::string actionName = name.substr(0, dot);
        std::string device = dot == std::string::npos ? "" : name.substr(dot + 1);
        int action = -1;
        for (int a = 0; a < kActionCount; ++a)
            if (actionName == kActionNames[a]) action = a;
        if (action < 0 || (device != "key" && device != "pad")) {
            report("unknown setting '" + name + "' (ACTION.key or ACTION.pad, ACTION one of jump, grow, shrink, speed, "
                   "shield, pause, attack; or look.speed, look.invertY)");
            continue;
        }
        Binding& binding = bindings_[static_cast<size_t>(action)];

        if (device == "key") {
            KeyCode key = engine::KeyCodeFromName(value);
            bool none = value == "None" || value == "none";
            // KeyCode::None alone cannot tell a wish to unbind from a misspelt name, so it is
            // accepted only when the value spells out None; otherwise the current key stays.
            if (key == KeyCode::None && !none) {
                std::string keep(engine::KeyCodeName(binding.key));
                report(name + ": unknown key '" + value + "'; keeping " + (keep.empty() ? "None" : keep));
                continue;
            }
            binding.key = key;
            continue;
        }

        // Gathered in a separate list, so one bad name leaves the old buttons untouched: "South,
        // Foo" changes nothing. "None" adds no button, and an empty value gives no words at all,
        // so either one leaves the action without pad buttons.
        std::vector<GamepadButton> pad;
        bool ok = true;
        std::istringstream list(value);
        std::string word;
        while (std::getline(list, word, ',')) {
            word = Trim(word);
            if (word == "None" || word == "none") continue;
            GamepadButton b{};
            if (!engine::GamepadButtonFromName(word, b)) {
                std::string keep;
                for (GamepadButton d : binding.pad) keep += (keep.empty() ? "" : ", ") + std::string(engine::GamepadButtonName(d));
                report(name + ": unknown gamepad button '" + word + "'; keeping " + (keep.empty() ? "None" : keep));
                ok = false;
                break;
            }
            pad.push_back(b);
        }
        if (ok) binding.pad = std::move(pad);
    }

    // One key or button does one thing: a later binding that takes another action's input is dropped.
    for (int a = 0; a < kActionCount; ++a) {
        Binding& binding = bindings_[static_cast<size_t>(a)];
        // Only actions earlier in the enum are compared, so the enum's order decides and not the
        // order of lines in the file. Defaults take part too: "jump.key = Equals" takes that key
        // from grow, even if the file never mentions grow.
        for (int b = 0; b < a; ++b) {
            const Binding& earlier = bindings_[static_cast<size_t>(b)];
            if (binding.key != KeyCode::None && binding.key == earlier.key) {
                problems.push_back(fileName + ": " + kActionNames[a] + ".key: " + std::string(engine::KeyCodeName(binding.key)) +
                                   " is already bound to " + kActionNames[b] + "; " + kActionNames[a] + " has no key");
                binding.key = KeyCode::None;
            }
            // The index moves on only when nothing was erased, because erasing shifts the next
            // button into the same place. With {South, East} and South taken, East is then checked
            // at index 0.
            for (size_t i = 0; i < binding.pad.size();) {
                bool taken = false;
                for (GamepadButton e : earlier.pad) taken = taken || e == binding.pad[i];
                if (!taken) {
                    ++i;
                    continue;
                }
                problems.push_back(fileName + ": " + kActionNames[a] + ".pad: " +
                                   std::string(engine::GamepadButtonName(binding.pad[i])) + " is already bound to " +
                                   kActionNames[b] + "; dropped from " + kActionNames[a]);
                binding.pad.erase(binding.pad.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

void ControlBindings::Load(const std::string& folder, std::vector<std::string>& problems) {
    namespace fs = std::filesystem;
    fs::path path = fs::path(folder) / kFileName;
    std::error_code ec;
    // The error_code overloads report failures without throwing; a lookup that fails here counts
    // as a missing file.
    if (!fs::exists(path, ec)) return;
    if (!fs::is_regular_file(path, ec)) {
        problems.push_back(path.string() + ": not a regular file; using the default controls");
        return;
    }
    // Measured before reading, so that a huge file is not pulled into memory. Exactly 65536 bytes
    // is still accepted.
    auto size = fs::file_size(path, ec);
    if (ec || size > kMaxFileBytes) {
        problems.push_back(path.string() + ": larger than " + std::to_string(kMaxFileBytes / 1024) +
                           " KB; using the default controls");
        return;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back(path.string() + ": cannot be read; using the default controls");
        return;
    }
    std::ostringstream text;
    // An empty file leaves the text empty, and Parse then only repeats the check for shared
    // inputs.
    text << in.rdbuf();
    Parse(text.str(), path.string(), problems);
}
