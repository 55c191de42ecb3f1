// app/CommandLine.h — the flags of foamrun.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace foam {

struct Options {
    bool help = false;
    bool headless = false;
    int64_t frames = -1;           // frames to run; -1 = 600 headless without a script, until the script ends with
                                   // one, until the window closes in a window
    float dt = 1.0f / 60.0f;       // fixed frame time of headless runs, seconds
    uint64_t seed = 1;
    std::string saveDir;           // empty: $XDG_DATA_HOME/foamrun (or ~/.local/share/foamrun)
    std::string scene;             // build-list scene name or scene file; empty: build index 0
    std::string dumpFile;
    std::string screenshotFile;
    std::string scriptFile;
    std::string assetsDir = "assets";
    bool assetsGiven = false;      // --assets was on the command line
    int width = 1280;
    int height = 720;
    bool portrait = false;
    std::string ads;                        // development host: "instant", "delay S", "skip", "fail"; empty: default
    std::vector<std::string> hostCommands;  // --host-command lines for "AutoAdSettings", in order
    bool verbose = false;          // print info lines too (play mode prints warnings and errors)
};

// Parses argv; on a bad flag returns nullopt and fills `error` with a one-line reason.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& args, std::string& error);
const char* UsageLine();
std::string HelpText();

}  // namespace foam
