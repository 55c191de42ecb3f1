// The game scene headless: one frame of play (player, HUD, course), the scene's start, memory.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"

namespace {

struct GameRun {
    std::string saveDir;
    engine::CaptureLogSink log;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<foam::AppServices> services;

    GameRun() {
        char pattern[] = "/tmp/foam-bench-XXXXXX";
        saveDir = mkdtemp(pattern);
        foam::Options o;
        o.headless = true;
        o.saveDir = saveDir;
        o.assetsDir = std::filesystem::is_directory("assets") ? "assets" : FOAM_SOURCE_ASSETS;
        world = std::make_unique<engine::World>();
        world->resources().SetRoot(o.assetsDir);
        world->SetBuildList({{"Loading", o.assetsDir + "/scenes/Loading.json"}, {"Game", o.assetsDir + "/scenes/Game.json"}});
        services = std::make_unique<foam::AppServices>(*world, o, log, std::nullopt);
        std::string error;
        services->Install(error);
    }
    ~GameRun() {
        services.reset();
        world.reset();
        std::error_code ignored;
        std::filesystem::remove_all(saveDir, ignored);
    }
    bool Load() { return world->LoadSceneNow(1) != nullptr; }
};

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

}  // namespace

// One frame of the game scene while the player runs: ground tests, movement, physics, HUD layout,
// tweens, audio update — everything but drawing.
static void BM_GameSceneFrame(benchmark::State& state) {
    GameRun run;
    if (!run.Load()) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    if (engine::GameObject* gm = run.world->Find("GameManager")) gm->SendMessage("StartGame");
    engine::Input::Of(*run.world).SetStick({0.2f, 1});
    for (int i = 0; i < 30; ++i) run.world->Step(1.0f / 60);
    engine::GameObject* player = run.world->FindWithTag("Player");
    float z0 = player ? player->transform().position().z : 0;
    // The runner keeps going: off the platforms, into the pit, back at the checkpoint, again.
    for (auto _ : state) run.world->Step(1.0f / 60);
    state.counters["rss_mb"] = PeakRssMb();
    state.counters["moved"] = player ? player->transform().position().z - z0 : 0;
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond);

// A frame of the start menu (before play), without (0) and with (1) a gamepad selection: what keeping
// the selection reachable and framed costs per frame.
static void BM_MenuFrame(benchmark::State& state) {
    GameRun run;
    if (!run.Load()) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    engine::Input& input = engine::Input::Of(*run.world);
    input.SetGamepadCount(1);
    for (int i = 0; i < 5; ++i) run.world->Step(1.0f / 60);
    if (state.range(0)) {
        input.SetGamepadButton(engine::GamepadButton::DpadDown, true);
        input.SetGamepadButton(engine::GamepadButton::DpadDown, false);
        for (int i = 0; i < 2; ++i) run.world->Step(1.0f / 60);
    }
    for (auto _ : state) run.world->Step(1.0f / 60);
    state.counters["selected"] = engine::EventSystem::Of(*run.world).selected() ? 1 : 0;
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// From an empty world to the first frame of the game scene (file read, objects built and awake,
// navmesh and physics ready, first frame stepped).
static void BM_GameSceneStart(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<GameRun>();
        state.ResumeTiming();
        bool ok = run->Load();
        run->world->Step(1.0f / 60);
        benchmark::DoNotOptimize(ok);
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
    state.counters["rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_GameSceneStart)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
