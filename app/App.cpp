/*
 * Takes one run of foamrun from its arguments to an exit status. The command line and the scenario
 * script are checked before a World exists; then the world gets its asset root and build list,
 * AppServices installs the services, the first scene loads and services.Run() steps the frames.
 * Install puts in the scene loader, so it has to come before the first load. Shutdown comes before
 * the state dump, which still reads the living world and the captured log.
 */
#include "app/App.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "app/ScenarioScript.h"
#include "app/StateDump.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"

namespace foam {

namespace {

// The build list: assets/settings/build.json, {"scenes": [{"name": "...", "path": "scenes/x.json"}, ...]}.
bool LoadBuildList(const std::string& assets, std::vector<engine::BuildScene>& out, std::string& error) {
    std::string path = assets + "/settings/build.json";
    std::ifstream f(path);
    if (!f) {
        error = path + ": cannot be read";
        return false;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // test turns into a message.
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded()) {
        error = path + ": not valid JSON";
        return false;
    }
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = path + ": /scenes: expected an array of {\"name\", \"path\"}";
        return false;
    }
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const auto& s = j["scenes"][i];
        // The contains tests must come before the lookups: s is const, and nlohmann's const
        // operator[] must not be given a missing key.
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("path") ||
            !s["path"].is_string()) {
            error = path + ": /scenes/" + std::to_string(i) + ": expected {\"name\": string, \"path\": string}";
            return false;
        }
        // The position in this list is the build index that RunApp loads by, so the file's order
        // matters. With assets "assets", the path "scenes/x.json" becomes "assets/scenes/x.json".
        out.push_back({s["name"].get<std::string>(), assets + "/" + s["path"].get<std::string>()});
    }
    return true;
}

// Looks at the environment without trying to open a display. A variable set to the empty string
// counts as unset, and SDL_VIDEODRIVER alone is enough, so a driver chosen by hand passes without
// either display variable.
bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

}  // namespace

int RunApp(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<Options> parsed = ParseCommandLine(args, error);
    if (!parsed) {
        std::fprintf(stderr, "foamrun: %s\n%s\n", error.c_str(), UsageLine());
        return 2;
    }
    Options opt = *parsed;
    if (opt.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (opt.saveDir.empty()) opt.saveDir = engine::DefaultPersistentDataPath();
#ifdef FOAM_SOURCE_ASSETS
    // Only the default folder is replaced. A folder named with --assets is kept even if it does
    // not exist, and the run then ends at the build list with that path in the message.
    if (!opt.assetsGiven && !std::filesystem::is_directory(opt.assetsDir)) opt.assetsDir = FOAM_SOURCE_ASSETS;
#endif

    // A window needs a display; without one SDL would run on without showing anything.
    if (!opt.headless && !HasDisplay()) {
        std::fprintf(stderr,
                     "foamrun: no display to open a window on (DISPLAY and WAYLAND_DISPLAY are unset); "
                     "run with --headless, or start it under a display\n");
        return 1;
    }

    // A script is checked whole before anything runs: a bad line stops the run at once.
    std::optional<ScenarioScript> script;
    if (!opt.scriptFile.empty()) {
        std::string text;
        if (!ReadScenarioFile(opt.scriptFile, text, error)) {
            std::fprintf(stderr, "foamrun: %s\n", error.c_str());
            return 2;
        }
        script = ParseScenarioScript(text, opt.scriptFile, error);
        if (!script) {
            std::fprintf(stderr, "foamrun: %s\n", error.c_str());
            return 2;
        }
    }

    // Play mode and headless runs print warnings and errors; --verbose prints everything. The dump
    // keeps every line either way.
    engine::StderrLogSink stderrSink(opt.verbose ? engine::LogLevel::Info : engine::LogLevel::Warning);
    engine::CaptureLogSink capture;
    // Locals are destroyed in reverse order, so these scopes end before the sinks they were given,
    // and the world and services declared below are torn down before either scope ends.
    engine::ScopedLogSink stderrScope(stderrSink);
    engine::ScopedLogSink captureScope(capture);

    auto startClock = std::chrono::steady_clock::now();
    engine::World world(engine::WorldConfig{opt.seed, 0.02f});
    world.resources().SetRoot(opt.assetsDir);

    std::vector<engine::BuildScene> buildList;
    if (!LoadBuildList(opt.assetsDir, buildList, error)) {
        std::fprintf(stderr, "foamrun: %s\n", error.c_str());
        return 1;
    }
    world.SetBuildList(buildList);

    // Declared after world because the services keep a reference to it and use it again in their
    // destructor.
    AppServices services(world, opt, capture, std::move(script));
    if (!services.Install(error)) {
        std::fprintf(stderr, "foamrun: %s\n", error.c_str());
        return 1;
    }

    // The first scene: a build-list name, a scene file, or build index 0.
    engine::Scene* first = nullptr;
    std::string loadError;
    // A build-list name is tried before the file system, so a file that shares a listed scene's
    // name is not reached by that name.
    if (opt.scene.empty()) {
        first = world.LoadSceneNow(0, engine::LoadSceneMode::Single, &loadError);
    } else if (int index = world.BuildIndexOf(opt.scene); index >= 0) {
        first = world.LoadSceneNow(index, engine::LoadSceneMode::Single, &loadError);
    } else if (std::filesystem::is_regular_file(opt.scene)) {
        // The scene is named after the file without folder or extension ("levels/x.json" gives
        // "x"), and gets index -1 because it was not picked from the build list.
        first = world.LoadSceneFileNow(opt.scene, std::filesystem::path(opt.scene).stem().string(), -1,
                                       engine::LoadSceneMode::Single, &loadError);
    } else {
        std::fprintf(stderr, "foamrun: --scene '%s' is neither a scene of the build list nor a file\n",
                     opt.scene.c_str());
        return 1;
    }
    if (!first) return 1;  // the loader's message is already on stderr

    auto firstFrameClock = std::chrono::steady_clock::now();
    int status = services.Run();
    if (status == 0 && world.failedSceneLoads() > 0) status = 1;  // a scene file was bad: the log says which

    services.Shutdown();
    if (!opt.dumpFile.empty()) {
        if (!WriteJsonFile(opt.dumpFile, DumpState(world, services.store(), capture.entries()), error)) {
            std::fprintf(stderr, "foamrun: %s\n", error.c_str());
            if (status == 0) status = 1;
        }
    }
    if (opt.headless) {
        // Covers building the world, installing services and loading the first scene, but none of
        // the frames.
        double startMs = std::chrono::duration<double, std::milli>(firstFrameClock - startClock).count();
        std::printf("foamrun: %lld frames, %.3f s game time, scene '%s', %zu objects, start %.1f ms, %zu warnings, %zu errors\n",
                    static_cast<long long>(world.time().frameCount), world.time().timeAsDouble,
                    world.activeScene() ? world.activeScene()->name().c_str() : "", world.objectCount(), startMs,
                    capture.Count(engine::LogLevel::Warning), capture.Count(engine::LogLevel::Error));
    }
    return status;
}

}  // namespace foam
