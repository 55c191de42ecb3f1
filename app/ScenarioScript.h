// app/ScenarioScript.h — the scenario script format: one command per line, '#' starts a comment.
//
//   wait S                  run frames for S seconds of game time
//   frames N                run N frames
//   stick X Y               hold the movement stick at (X, Y), each in -1..1, until changed
//   release                 let go of the stick
//   jump                    tap the jump control (Space)
//   hold KEY on|off         press or release a key (names as in engine/input/KeyCode.h: Space, W, Keypad5…)
//   key KEY                 tap a key
//   pad BUTTON [on|off]     tap a gamepad button (South, East, West, North, Start, Back, LeftShoulder,
//                           RightShoulder, LeftTrigger, RightTrigger, DpadUp…), or hold / let go of it
//   padstick LX LY RX RY    hold the gamepad's left and right sticks, each axis in -1..1, until changed
//                           (the first pad command plugs in a pad)
//   drag DX DY S            drag a finger across the look area by (DX, DY) pixels over S seconds
//   click PATH              press and release at the element's screen position, through the event system
//   slider PATH VALUE       set a slider's value as the player would (listeners are told)
//   teleport X Y Z          put the player (the object tagged "Player") at a position
//   teleport PATH DX DY DZ  ... at an object's position plus (DX, DY, DZ)
//   call PATH OP [ARG]      send a named operation to an object (int, float or text argument)
//   host TEXT               a native host command line to "AutoAdSettings"
//   ads instant|delay S|skip|fail   how the development host answers advert requests
//   dump FILE               write the state dump now
//   screenshot FILE         write a PNG of the current frame
//   expect PATH.FIELD OP VALUE      fail the run unless the comparison holds (OP: == != < <= > >= ~=)
//   until S PATH.FIELD OP VALUE     run frames until the comparison holds; fail if it does not within S seconds
//                           (for both, VALUE may be another PATH.FIELD, or PATH.FIELD + N / PATH.FIELD - N for a
//                           number: it is read when compared, so "#Player.position.z < /Course/Gate1.position.z + 3")
//
// A PATH is an object path ("/Canvas/PlayButton", found whether or not it is active), "@Type" (the first
// active object with a component of that type) or "#Tag" (the first active object with that tag). FIELD is a registered field of one of the
// object's components ("Stats.lives" names the component; "lives" takes the first that has it), or one
// of activeSelf, activeInHierarchy, name, tag, layer, position, position.x|y|z, localScale.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace foam {

struct ScriptCommand {
    enum class Kind {
        Wait, Frames, Stick, Release, Jump, Hold, Key, Pad, PadStick, Drag, Click, Slider, Teleport, Call, Host, Ads, Dump,
        Screenshot, Expect, Until
    };
    Kind kind = Kind::Wait;
    int line = 0;
    std::vector<std::string> args;  // the words after the command (the rest of the line for host)
    double number[4] = {0, 0, 0, 0};  // parsed numbers where the command takes them
    std::string path;               // teleport: the object the position is relative to (empty: absolute);
                                    // expect, until: the PATH.FIELD the value is read from (number[1] added)
};

struct ScenarioScript {
    std::vector<ScriptCommand> commands;
};

// Limits on script numbers and files; beyond them a line (or the file) is refused.
constexpr double kMaxScriptSeconds = 86400;        // wait, drag and ads delay: a day of game time
constexpr double kMaxScriptFrames = 1e7;           // frames
constexpr double kMaxScriptCoordinate = 1e9;       // stick aside: positions, drag distances
constexpr size_t kMaxScriptBytes = size_t(1) << 20;  // a script file

// Reads a script file: a regular file of at most kMaxScriptBytes; otherwise false with `error`.
bool ReadScenarioFile(const std::string& path, std::string& text, std::string& error);

// Parses a whole script; on the first bad line returns nullopt with "FILE:LINE: problem" in `error`.
std::optional<ScenarioScript> ParseScenarioScript(const std::string& text, const std::string& fileName,
                                                   std::string& error);

}  // namespace foam
