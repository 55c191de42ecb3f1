// Memory of drawing the game scene offscreen, as `foamrun --headless --screenshot` does: the resident
// set before the renderer exists, after the first frame (the driver loaded, shader variants compiled,
// the frame's triangles binned and drawn) and the peak, with the time of a frame once warmed up. The
// benchmark runs alone in its process so the peak is its own; run it with the shader cache of a fresh
// machine (MESA_SHADER_CACHE_DIR=<empty dir>) to see what CI and a first start see.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/AppServices.h"
#include "app/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/RenderService.h"

namespace {

// A line of /proc/self/status ("VmRSS", "VmHWM") in MB; 0 where there is none.
double StatusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtod(line.c_str() + n + 1, nullptr) / 1024.0;
    return 0;
}

// Starts the peak over from the current resident set (Linux 4.0 and later).
void ResetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace

static void BM_GameSceneOffscreenFrame(benchmark::State& state) {
    char pattern[] = "/tmp/foam-bench-XXXXXX";
    const std::string saveDir = mkdtemp(pattern);
    ResetPeak();
    const double startMb = StatusMb("VmRSS");
    {
        foam::Options o;
        o.headless = true;
        o.saveDir = saveDir;
        o.screenshotFile = saveDir + "/frame.png";  // asks for the offscreen renderer; never written here
        o.assetsDir = std::filesystem::is_directory("assets") ? "assets" : FOAM_SOURCE_ASSETS;
        engine::CaptureLogSink log;
        engine::World world;
        world.resources().SetRoot(o.assetsDir);
        world.SetBuildList({{"Loading", o.assetsDir + "/scenes/Loading.json"}, {"Game", o.assetsDir + "/scenes/Game.json"}});
        foam::AppServices services(world, o, log, std::nullopt);
        std::string error;
        engine::RenderService& render = engine::RenderService::Of(world);
        if (!services.Install(error) || !render.device() || !world.LoadSceneNow(1)) {
            state.SkipWithError(("no offscreen game scene: " + error).c_str());
            return;
        }
        for (int i = 0; i < 30; ++i) world.Step(1.0f / 60);
        const double sceneMb = StatusMb("VmRSS");
        render.RenderNow(world);
        render.device()->Finish();
        const double firstFrameMb = StatusMb("VmRSS");
        for (auto _ : state) {
            render.RenderNow(world);
            render.device()->Finish();
        }
        state.counters["start_mb"] = startMb;
        state.counters["scene_mb"] = sceneMb;  // renderer made, game scene loaded, nothing drawn yet
        state.counters["first_frame_mb"] = firstFrameMb;
        state.counters["peak_mb"] = StatusMb("VmHWM");
        state.counters["draw_calls"] = render.lastFrameStats().drawCalls;
        state.counters["split_draws"] = render.lastFrameStats().splitDraws;
    }
    std::error_code ignored;
    std::filesystem::remove_all(saveDir, ignored);
}
BENCHMARK(BM_GameSceneOffscreenFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

BENCHMARK_MAIN();
