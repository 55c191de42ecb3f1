/*
 * Turns the arguments into an Options value, or into a one-line reason why it cannot.
 * ParseCommandLine walks the list once and splits "--flag=value" first, so both spellings go
 * through the same branch. Ranges are checked at each flag, while rules that join several flags
 * wait until the loop ends and so do not depend on flag order. A repeated flag overwrites its
 * earlier value, except --host-command, which adds a line.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

#include "engine/host/DevelopmentHost.h"
#include "engine/host/HostService.h"

namespace foam {

namespace {
// Use out only when this returns true: "12x" stores 12 before the end test refuses it. Empty text,
// a leading space or plus sign, and numbers beyond 64 bits already fail in from_chars.
bool ParseInt(const std::string& s, int64_t& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
bool ParseUint(const std::string& s, uint64_t& out) {
    if (!s.empty() && s[0] == '-') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
// from_chars accepts "inf" and "nan", so the finite test is needed: NaN would slip through a range
// check such as o.dt <= 0 || o.dt > 0.25f, where both comparisons are false.
bool ParseFloat(const std::string& s, float& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}
}  // namespace

// Has no newline at the end; RunApp and HelpText add their own.
const char* UsageLine() {
    return "usage: foamrun [--headless] [--frames N] [--dt S] [--seed N] [--save-dir DIR] [--scene NAME|FILE]\n"
           "               [--script FILE] [--dump FILE] [--screenshot FILE] [--width W] [--height H] [--portrait]\n"
           "               [--assets DIR] [--ads MODE] [--host-command TEXT]... [--verbose] [--help]";
}

// The defaults are plain text here, so a change to Options, to the 600 frames in RunHeadless or to
// the advert modes in InstallDevelopmentHost must be repeated by hand.
std::string HelpText() {
    return std::string(UsageLine()) +
           "\n\n"
           "Foamrun: run, jump and pop your way across a foam course.\n\n"
           "  --headless         no window and no sound device; fixed frame time; prints a summary\n"
           "  --frames N         stop after N frames (headless default 600; with a script: N more frames after\n"
           "                     its end; in a window: until it is closed)\n"
           "  --dt S             headless frame time in seconds (default 0.016667; 0 < S <= 0.25)\n"
           "  --seed N           seed of the run's random numbers (default 1)\n"
           "  --save-dir DIR     where saves live (default $XDG_DATA_HOME/foamrun, or ~/.local/share/foamrun)\n"
           "  --scene NAME|FILE  start in this build-list scene, or load this scene file instead\n"
           "  --script FILE      headless: drive the game from a scenario script (see README)\n"
           "  --dump FILE        write the state dump (JSON) when the run ends\n"
           "  --screenshot FILE  write a PNG of the last frame (also headless, rendered offscreen)\n"
           "  --width W --height H  resolution (default 1280x720)\n"
           "  --portrait         swap width and height (phone held upright)\n"
           "  --assets DIR       the asset folder (default assets)\n"
           "  --ads MODE         development host adverts: instant, delay S, skip or fail\n"
           "                     (default delay 3 in play mode, skip headless)\n"
           "  --host-command TEXT  a command line for \"AutoAdSettings\" after start (repeatable)\n"
           "  --verbose          print every log line (play mode prints warnings and errors)\n"
           "  --help             this text\n";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        // "--flag=value" is the same as "--flag value".
        std::string a = args[i];
        std::optional<std::string> inlineValue;
        // Searching from position 0 makes rfind a prefix test. The first '=' splits, so
        // "--scene=a=b" gives the value "a=b", while "foo=bar" stays whole and is reported as an
        // unknown flag.
        if (size_t eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = a.substr(eq + 1);
            a.resize(eq);
        }
        // Hands over one value per call: the inline text first, which is then cleared, otherwise
        // the next argument, moving i so that the loop does not read it as a flag. Empty text is
        // refused either way. A second call for the same flag goes on to the next argument, which
        // "--ads delay" relies on.
        auto value = [&](std::string& out) {
            if (inlineValue) {
                if (inlineValue->empty()) {
                    error = a + " needs a value";
                    return false;
                }
                out = *inlineValue;
                inlineValue.reset();
                return true;
            }
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Parsing goes on after --help, so a bad flag later in the line still ends in an error
        // instead of the help text.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--portrait") {
            o.portrait = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!ParseInt(v, o.frames) || o.frames < 0) {
                error = "--frames expects a whole number of frames, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--dt") {
            if (!value(v)) return std::nullopt;
            if (!ParseFloat(v, o.dt) || o.dt <= 0 || o.dt > 0.25f) {
                error = "--dt expects seconds in (0, 0.25], got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            if (!ParseUint(v, o.seed)) {
                error = "--seed expects a non-negative whole number, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--width" || a == "--height") {
            if (!value(v)) return std::nullopt;
            int64_t n;
            // These limits also make the cast to int below lossless.
            if (!ParseInt(v, n) || n < 16 || n > 16384) {
                error = a + " expects pixels in 16..16384, got '" + v + "'";
                return std::nullopt;
            }
            (a == "--width" ? o.width : o.height) = static_cast<int>(n);
        } else if (a == "--save-dir") {
            if (!value(o.saveDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--dump") {
            if (!value(o.dumpFile)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshotFile)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return std::nullopt;
        } else if (a == "--ads") {
            if (!value(v)) return std::nullopt;
            // "--ads delay 3" and "--ads=delay 3" as separate words both take a second value and
            // become "delay 3"; the same text quoted as one argument skips this step.
            if (v == "delay") {
                std::string seconds;
                if (!value(seconds)) {
                    error = "--ads delay needs seconds";
                    return std::nullopt;
                }
                v += " " + seconds;
            }
            std::string why;
            // The parsed result is used only as a check. The text itself is stored, and
            // InstallDevelopmentHost parses it again.
            if (!engine::host::ParseDevelopmentAdMode(v, why)) {
                error = "--ads: " + why;
                return std::nullopt;
            }
            o.ads = v;
        } else if (a == "--host-command") {
            if (!value(v)) return std::nullopt;
            if (v.size() > engine::host::HostService::MaxMessageBytes) {
                error = "--host-command: the text is longer than a host message may be";
                return std::nullopt;
            }
            o.hostCommands.push_back(v);
        } else if (a == "--assets") {
            if (!value(o.assetsDir)) return std::nullopt;
            o.assetsGiven = true;
        } else {
            error = "unknown flag '" + a + "'";
            return std::nullopt;
        }
        // value() clears inlineValue when it uses it, so text left over means the flag never asked
        // for one: "--headless=1" is refused here.
        if (inlineValue) {
            error = a + " takes no value";
            return std::nullopt;
        }
    }
    if (!o.scriptFile.empty() && !o.headless) {
        error = "--script runs headless: add --headless";
        return std::nullopt;
    }
    // Swaps only a landscape size: 1280x720 becomes 720x1280, while --width 600 --height 800 is
    // already upright and stays as given.
    if (o.portrait && o.width > o.height) std::swap(o.width, o.height);
    return o;
}

}  // namespace foam
