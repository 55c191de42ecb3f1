// The game scene headless: one frame of play (player, HUD, course), the scene's start, memory, and
// hide and seek: the frame that builds its map and a frame of the hunt.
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
#include "engine/physics/CharacterController.h"
#include "engine/ui/EventSystem.h"
#include "game/bots/BotController.h"
#include "game/minigames/FieldOfView.h"
#include "game/minigames/hideandseek/BotMovement.h"
#include "game/minigames/hideandseek/TeleportPortal.h"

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

// The red-light field with the player running on it; argument 1: with its 18 bots, 0: without them
// (the difference is the bots' cost). The counters time the view cone on its own (its rebuild and the
// search for targets, which the head runs ten times a second while red) and give the rays the rebuild
// casts per frame.
static void BM_RedLightFrame(benchmark::State& state) {
    GameRun run;
    if (!run.Load()) {
        state.SkipWithError("the game scene did not load");
        return;
    }
    engine::World& w = *run.world;
    if (engine::GameObject* gm = w.Find("GameManager")) gm->SendMessage("StartGame");
    engine::GameObject* player = w.FindWithTag("Player");
    auto* fov = w.FindObjectOfType<FieldOfView>();
    if (!player || !fov) {
        state.SkipWithError("no player or no red-light field");
        return;
    }
    player->SendMessage("Teleport", engine::Vector3{150, 1, 20});
    player->SendMessage("SetPlaying", 1);
    engine::Input::Of(w).SetStick({0.3f, 1});
    if (state.range(0) == 0)
        if (engine::GameObject* holder = w.Find("/Course/RedLightField/Bots")) holder->SetActive(false);
    for (int i = 0; i < 120; ++i) w.Step(1.0f / 60);
    size_t bots = w.FindObjectsOfType<BotController>().size();
    double coneSeconds = 0, searchSeconds = 0, rays = 0;
    int64_t frames = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        w.Step(1.0f / 60);
        state.PauseTiming();
        // The same work again outside the frame, timed on its own.
        auto t0 = Clock::now();
        fov->DrawFieldOfView();
        rays += fov->lastRayCount();
        auto t1 = Clock::now();
        fov->FindVisibleTargets();
        coneSeconds += std::chrono::duration<double>(t1 - t0).count();
        searchSeconds += std::chrono::duration<double>(Clock::now() - t1).count();
        ++frames;
        state.ResumeTiming();
    }
    if (frames > 0) {
        state.counters["cone_us"] = coneSeconds / static_cast<double>(frames) * 1e6;
        state.counters["search_us"] = searchSeconds / static_cast<double>(frames) * 1e6;
        state.counters["rays"] = rays / static_cast<double>(frames);
        state.counters["bots"] = static_cast<double>(bots);
    }
}
BENCHMARK(BM_RedLightFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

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

namespace {

// The game scene started, and the hub's entry portal and the player's body to step into it with.
struct HideAndSeekRun {
    GameRun run;
    TeleportPortal* entry = nullptr;
    engine::CharacterController* body = nullptr;

    bool Ready() {
        if (!run.Load()) return false;
        if (engine::GameObject* gm = run.world->Find("GameManager")) gm->SendMessage("StartGame");
        for (int i = 0; i < 30; ++i) run.world->Step(1.0f / 60);
        for (TeleportPortal* p : run.world->FindObjectsOfType<TeleportPortal>())
            if (p->isIn) entry = p;
        engine::GameObject* player = run.world->FindWithTag("Player");
        body = player ? player->GetComponent<engine::CharacterController>() : nullptr;
        return entry && body;
    }
    void Enter() { entry->OnTriggerEnter(*body); }
};

}  // namespace

// The frame the player steps into the entry portal: the map built from its prefab (spots, obstacles
// carving the navmesh, 11 bots joining the crowd), the player moved in, and that frame stepped.
static void BM_HideAndSeekEnter(benchmark::State& state) {
    HideAndSeekRun hs;
    if (!hs.Ready()) {
        state.SkipWithError("the game scene or its hide-and-seek portal did not load");
        return;
    }
    for (auto _ : state) {
        hs.Enter();
        hs.run.world->Step(1.0f / 60);
        state.PauseTiming();
        if (hs.entry->map) hs.run.world->Destroy(hs.entry->map.get());
        for (int i = 0; i < 5; ++i) hs.run.world->Step(1.0f / 60);  // the carved tiles settle
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HideAndSeekEnter)->Unit(benchmark::kMillisecond)->Iterations(20);

// A frame of the hunt once the door is open: the whole game scene with the 11 bots running between
// spots and hiding.
static void BM_HideAndSeekHuntFrame(benchmark::State& state) {
    HideAndSeekRun hs;
    if (!hs.Ready()) {
        state.SkipWithError("the game scene or its hide-and-seek portal did not load");
        return;
    }
    hs.Enter();
    for (int i = 0; i < 600; ++i) hs.run.world->Step(1.0f / 60);
    for (auto _ : state) hs.run.world->Step(1.0f / 60);
    int hiding = 0;
    for (BotMovement* b : hs.run.world->FindObjectsOfType<BotMovement>()) hiding += b->isHiding ? 1 : 0;
    state.counters["bots_hiding"] = hiding;
}
BENCHMARK(BM_HideAndSeekHuntFrame)->Unit(benchmark::kMicrosecond);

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

BENCHMARK_MAIN();
