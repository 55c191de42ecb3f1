/*
 * Turns script text into a list of commands for the runner, and loads that text from disk.
 * ParseScenarioScript takes one line at a time: it cuts off the comment, splits the words, finds
 * the command in a syntax table, checks the argument count and then the arguments themselves.
 * Numbers, paths and offsets go into fixed slots of the command, which ScenarioRunner reads by
 * index. The first bad line ends the parse with a message naming file and line, and no commands
 * are returned. ReadScenarioFile is separate and knows nothing of the syntax.
 */
#include "app/ScenarioScript.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/input/Gamepad.h"

namespace foam {

namespace {

// Splits at runs of whitespace and knows no quotes: a quoted text with spaces comes out as several
// words, which expect and until join again later.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// Accepts a word only if the whole of it is a finite number, so "5s", "inf" and "1e999" are
// refused. from_chars does not take a leading '+', hence the skip. On failure out may already have
// been written: "5s" leaves 5 there.
bool ParseNumber(const std::string& s, double& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && std::isfinite(out);
}

// Looks at the first character alone. This is also what tells a value to be read from the world
// from a literal one.
bool IsPath(const std::string& s) { return !s.empty() && (s[0] == '/' || s[0] == '@' || s[0] == '#'); }

// A whole number written as one ("-12", "+7"), whatever its size.
bool LooksIntegral(const std::string& s) {
    // The index steps over a sign; a sign with no digit after it is not a number.
    size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    return i < s.size() && s.find_first_not_of("0123456789", i) == std::string::npos;
}

// Stream formatting keeps limits short in messages, where std::to_string would append six
// decimals.
std::string Limit(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

// Blank lines and comments add nothing, so an empty text gives an empty script and not an error.
std::optional<ScenarioScript> ParseScenarioScript(const std::string& text, const std::string& fileName,
                                                   std::string& error) {
    using Kind = ScriptCommand::Kind;
    // The counts leave out the command name and, for expect and until, take the value as one
    // argument however many words it was written in.
    struct Syntax {
        const char* name;
        Kind kind;
        int minArgs, maxArgs;
    };
    static const Syntax syntaxes[] = {
        {"wait", Kind::Wait, 1, 1},         {"frames", Kind::Frames, 1, 1},   {"stick", Kind::Stick, 2, 2},
        {"release", Kind::Release, 0, 0},   {"jump", Kind::Jump, 0, 0},       {"hold", Kind::Hold, 2, 2},
        {"key", Kind::Key, 1, 1},           {"pad", Kind::Pad, 1, 2},         {"padstick", Kind::PadStick, 4, 4},
                  {"drag", Kind::Drag, 3, 3},       {"click", Kind::Click, 1, 1},
        {"slider", Kind::Slider, 2, 2},     {"teleport", Kind::Teleport, 3, 4}, {"call", Kind::Call, 2, 3},
        {"host", Kind::Host, 1, 1 << 20},   {"ads", Kind::Ads, 1, 2},         {"dump", Kind::Dump, 1, 1},
        {"screenshot", Kind::Screenshot, 1, 1}, {"expect", Kind::Expect, 3, 3},
        {"until", Kind::Until, 4, 4},
    };

    ScenarioScript script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    // Captures lineNo by reference, so the message carries the line being parsed at the time of
    // the call.
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        // Counted before any line is skipped, so blank and comment lines keep the numbers equal to
        // those in an editor.
        ++lineNo;
        // getline stops at '\n' and leaves the '\r' of a Windows line ending, which would
        // otherwise end up in the text of a host command.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::string line = raw;
        // A comment is a '#' that starts the line or stands alone as a word ("# note"); "#Tag" is a path.
        size_t hash = std::string::npos;
        // In "click #Tag # note" the '#' at index 6 touches a word and stays, while the one at 11
        // stands alone and cuts the line to "click #Tag ". Quotes are not considered, so a lone
        // '#' inside a quoted value starts a comment as well.
        size_t firstWord = line.find_first_not_of(" \t");
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '#') continue;
            bool lineStart = i == firstWord;
            bool alone = (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t') &&
                         (i + 1 == line.size() || line[i + 1] == ' ' || line[i + 1] == '\t');
            if (lineStart || alone) {
                hash = i;
                break;
            }
        }
        if (hash != std::string::npos) line = line.substr(0, hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const Syntax* syntax = nullptr;
        for (const Syntax& s : syntaxes)
            if (words[0] == s.name) syntax = &s;
        if (!syntax) return fail("unknown command '" + words[0] + "'");
        ScriptCommand cmd;
        cmd.kind = syntax->kind;
        cmd.line = lineNo;
        if (syntax->kind == Kind::Host) {
            // Host takes the rest of the line as one argument with its inner spacing intact, so it
            // works on the line and not on the words, and leaves before the count check. The first
            // "host" found is the command itself, since only blanks can precede it.
            size_t at = line.find("host") + 4;
            std::string rest = line.substr(at);
            size_t b = rest.find_first_not_of(" \t");
            if (b == std::string::npos) return fail("host needs a command line");
            rest = rest.substr(b);
            while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
            cmd.args.push_back(rest);
            script.commands.push_back(std::move(cmd));
            continue;
        }
        cmd.args.assign(words.begin() + 1, words.end());
        // "expect /A.position == [5, 5, 5]" has five arguments at first; the last three are joined
        // into "[5, 5, 5]", leaving three. Until has its time limit in front, so its value starts
        // one place later. Runs of blanks inside a value shrink to a single space.
        if (size_t valueAt = syntax->kind == Kind::Expect ? 2 : 3;
            (syntax->kind == Kind::Expect || syntax->kind == Kind::Until) && cmd.args.size() > valueAt + 1) {
            // The value is the rest of the line: "[5, 5, 5]" or a quoted text with spaces.
            std::string value;
            for (size_t i = valueAt; i < cmd.args.size(); ++i) value += (i > valueAt ? " " : "") + cmd.args[i];
            cmd.args.resize(valueAt);
            cmd.args.push_back(value);
        }
        // Must come before the switch below, which indexes args without looking at their number.
        int n = static_cast<int>(cmd.args.size());
        if (n < syntax->minArgs || n > syntax->maxArgs)
            return fail(std::string(syntax->name) + " takes " + std::to_string(syntax->minArgs) +
                        (syntax->maxArgs != syntax->minArgs ? " to " + std::to_string(syntax->maxArgs) : "") +
                        " argument(s), got " + std::to_string(n));
        // A number within [-limit, limit]; the game takes most of them as 32-bit floats or frame counts.
        auto number = [&](int index, const char* what, double limit = kMaxScriptCoordinate) -> bool {
            // The index names both the argument and the number slot it fills. This helper writes
            // error itself because it returns a bool, so callers return nullopt directly instead
            // of going through fail.
            const std::string& word = cmd.args[static_cast<size_t>(index)];
            std::string where = fileName + ":" + std::to_string(lineNo) + ": " + syntax->name + ": ";
            if (!ParseNumber(word, cmd.number[index])) {
                error = where + what + " must be a number, got '" + word + "'";
                return false;
            }
            if (std::fabs(cmd.number[index]) > limit) {
                error = where + what + " is out of range (at most " + Limit(limit) + "), got '" + word + "'";
                return false;
            }
            return true;
        };
        switch (syntax->kind) {
            case Kind::Wait:
                if (!number(0, "seconds", kMaxScriptSeconds)) return std::nullopt;
                // The range check is symmetric around zero, so a negative duration needs its own
                // test.
                if (cmd.number[0] < 0) return fail("wait: seconds must not be negative");
                break;
            case Kind::Frames:
                if (!number(0, "the frame count", kMaxScriptFrames)) return std::nullopt;
                // The runner casts the count to an integer, which would silently drop the fraction
                // of 2.5.
                if (cmd.number[0] < 0 || cmd.number[0] != std::floor(cmd.number[0]))
                    return fail("frames: expected a whole number of frames");
                break;
            case Kind::Stick:
                if (!number(0, "X") || !number(1, "Y")) return std::nullopt;
                if (std::fabs(cmd.number[0]) > 1 || std::fabs(cmd.number[1]) > 1)
                    return fail("stick: each axis must be within -1..1");
                break;
            case Kind::Hold:
                if (cmd.args[1] != "on" && cmd.args[1] != "off") return fail("hold: expected 'on' or 'off'");
                break;
            case Kind::Pad: {
                // Only the name's validity matters here; the runner looks the button up again from
                // args[0].
                engine::GamepadButton button;
                if (!engine::GamepadButtonFromName(cmd.args[0], button))
                    return fail("pad: unknown button '" + cmd.args[0] +
                                "' (South, East, West, North, Start, Back, LeftShoulder, RightShoulder, LeftTrigger, "
                                "RightTrigger, DpadUp, DpadDown, DpadLeft, DpadRight)");
                if (cmd.args.size() == 2 && cmd.args[1] != "on" && cmd.args[1] != "off")
                    return fail("pad: expected 'on' or 'off' after the button");
                break;
            }
            case Kind::PadStick:
                if (!number(0, "LX") || !number(1, "LY") || !number(2, "RX") || !number(3, "RY")) return std::nullopt;
                for (double v : cmd.number)
                    if (std::fabs(v) > 1) return fail("padstick: each axis must be within -1..1");
                break;
            case Kind::Drag:
                if (!number(0, "DX") || !number(1, "DY") || !number(2, "seconds", kMaxScriptSeconds)) return std::nullopt;
                // Zero is allowed: the runner still makes the move in one step.
                if (cmd.number[2] < 0) return fail("drag: seconds must not be negative");
                break;
            case Kind::Click:
                if (!IsPath(cmd.args[0])) return fail("click: expected a path (/A/B, @Type or #Tag)");
                break;
            case Kind::Slider:
                if (!IsPath(cmd.args[0])) return fail("slider: expected a path (/A/B, @Type or #Tag)");
                // Bounded by the largest float because the runner narrows the value to one.
                if (!number(1, "the value", std::numeric_limits<float>::max())) return std::nullopt;
                break;
            case Kind::Teleport:
                if (cmd.args.size() == 4) {
                    // teleport PATH DX DY DZ: relative to an object, so scripts survive a course that moves.
                    if (!IsPath(cmd.args[0])) return fail("teleport: expected a path (/A/B, @Type or #Tag) before DX DY DZ");
                    // Taking the path out shifts DX DY DZ to indices 0 to 2, so both forms fill
                    // the same slots. "teleport /A 1 2 3" leaves path "/A" and args 1, 2, 3; the
                    // runner tells the forms apart by whether path is empty.
                    cmd.path = cmd.args[0];
                    cmd.args.erase(cmd.args.begin());
                }
                if (!number(0, "X") || !number(1, "Y") || !number(2, "Z")) return std::nullopt;
                break;
            case Kind::Call:
                if (!IsPath(cmd.args[0])) return fail("call: expected a path (/A/B, @Type or #Tag)");
                if (cmd.args.size() == 3) {
                    // The argument goes to the game as a 32-bit int, a float or a text.
                    const std::string& arg = cmd.args[2];
                    char* end = nullptr;
                    double value = std::strtod(arg.c_str(), &end);
                    // Whole numbers are tested first and must fit an int: 2147483647 passes, and
                    // 2147483648 is refused instead of falling through to the float branch.
                    if (LooksIntegral(arg)) {
                        int32_t i = 0;
                        // from_chars would stop at a leading '+', so it is stepped over.
                        const char* b = arg.data() + (arg[0] == '+' ? 1 : 0);
                        auto [p, ec] = std::from_chars(b, arg.data() + arg.size(), i);
                        if (ec != std::errc() || p != arg.data() + arg.size())
                            return fail("call: the argument '" + arg + "' does not fit a 32-bit int");
                    } else if (*end == '\0') {  // read as a number by the runner
                        // Reached when strtod used up the whole word. It refuses 1e39, which a
                        // double holds but a float does not, and also words that strtod reads as
                        // infinity or NaN. A word such as "12abc" stops strtod early and passes as
                        // text.
                        if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
                            return fail("call: the argument '" + arg + "' is out of float range");
                    }
                }
                break;
            case Kind::Ads:
                if (cmd.args[0] == "delay") {
                    if (cmd.args.size() != 2) return fail("ads delay needs seconds");
                    // The delay goes to slot 0 although it is argument 1, because the runner
                    // passes number[0] on as the seconds.
                    if (!ParseNumber(cmd.args[1], cmd.number[0]) || cmd.number[0] < 0 || cmd.number[0] > kMaxScriptSeconds)
                        return fail("ads delay: seconds must be a number within 0.." + Limit(kMaxScriptSeconds));
                } else if (cmd.args[0] != "instant" && cmd.args[0] != "skip" && cmd.args[0] != "fail") {
                    return fail("ads: expected instant, delay S, skip or fail");
                } else if (cmd.args.size() != 1) {
                    return fail("ads " + cmd.args[0] + " takes no further argument");
                }
                break;
            case Kind::Expect:
            case Kind::Until: {
                // until: the time limit first, then the comparison as expect has it.
                const char* name = cmd.kind == Kind::Expect ? "expect" : "until";
                // Offset of the comparison within args: expect has target, operator and value at
                // 0, 1 and 2, until at 1, 2 and 3.
                size_t first = 0;
                if (cmd.kind == Kind::Until) {
                    if (!ParseNumber(cmd.args[0], cmd.number[0]) || cmd.number[0] <= 0)
                        return fail("until: expected a time limit in seconds, got '" + cmd.args[0] + "'");
                    first = 1;
                }
                const std::string& target = cmd.args[first];
                // Checks the shape only. Whether the object and field exist is found out when the
                // command runs, as the object may be spawned by then.
                size_t dot = target.find('.', 1);
                if (!IsPath(target) || dot == std::string::npos || dot + 1 >= target.size())
                    return fail(std::string(name) + ": expected PATH.FIELD, for example @Stats.lives");
                static const char* ops[] = {"==", "!=", "<", "<=", ">", ">=", "~="};
                bool known = false;
                for (const char* op : ops) known |= cmd.args[first + 1] == op;
                if (!known) return fail(std::string(name) + ": unknown comparison '" + cmd.args[first + 1] + "'");
                // A value that is itself PATH.FIELD, with an optional "+ N" or "- N", is read from the world
                // when compared: checks on positions then follow an object wherever the course puts it.
                if (const std::string& value = cmd.args[first + 2]; IsPath(value)) {
                    // Reached when the value begins with '/', '@' or '#'. To compare with a
                    // literal text that begins so, put it in quotes: the first character is then
                    // the quote and the value stays literal.
                    std::vector<std::string> parts = Words(value);
                    size_t slash = parts[0].rfind('/');
                    // Has to split the same way as ReadField, which takes this string apart again
                    // at run time: at the first dot after the last slash.
                    size_t vdot = parts[0].find('.', slash == std::string::npos ? 1 : slash + 1);
                    if (vdot == std::string::npos || vdot + 1 >= parts[0].size())
                        return fail(std::string(name) + ": expected the value PATH.FIELD, got '" + parts[0] + "'");
                    cmd.path = parts[0];
                    if (parts.size() != 1) {
                        double offset = 0;
                        // The sign and the number must be words of their own, so the value has
                        // either one part or three.
                        if (parts.size() != 3 || (parts[1] != "+" && parts[1] != "-") || !ParseNumber(parts[2], offset) ||
                            std::fabs(offset) > kMaxScriptCoordinate)
                            return fail(std::string(name) + ": expected PATH.FIELD, PATH.FIELD + N or PATH.FIELD - N " +
                                        "as the value, got '" + value + "'");
                        // "/A.position.y - 1.5" stores -1.5, and the runner simply adds it. Slot 1
                        // is used because until keeps its time limit in slot 0.
                        cmd.number[1] = parts[1] == "+" ? offset : -offset;
                    }
                }
                break;
            }
            // Release, jump, key, dump and screenshot need no more than the right argument count;
            // a key's name is checked by the runner.
            default: break;
        }
        script.commands.push_back(std::move(cmd));
    }
    return script;
}

// On false, error says why, and text may hold part of the file, so it should be used only after
// true.
bool ReadScenarioFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read the script '" + path + "'" + (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    // Directories, pipes and devices are turned away before opening, since reading a pipe could
    // block.
    if (!std::filesystem::is_regular_file(status)) {
        error = "the script '" + path + "' is not a regular file";
        return false;
    }
    // Binary mode keeps the byte count equal to the file's size; the parser removes the '\r'
    // characters that remain.
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "cannot read the script '" + path + "'";
        return false;
    }
    // Read one byte past the limit: the size on disk may change while reading.
    text.assign(kMaxScriptBytes + 1, '\0');
    f.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer is the normal case: read then sets the fail and end-of-file
    // flags, and gcount gives the true length. That is why only bad() is tested below.
    text.resize(static_cast<size_t>(f.gcount()));
    // The extra byte is what reveals a file that is too large: a script of exactly the limit still
    // passes.
    if (text.size() > kMaxScriptBytes) {
        error = "the script '" + path + "' is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
        return false;
    }
    if (f.bad()) {
        error = "cannot read the script '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace foam
