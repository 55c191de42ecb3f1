// The player's foam step against the number of indexed surfaces (the grid keeps it flat), and the
// time to build the surface index of a scene.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "game/economy/GameManager.h"
#include "game/player/ControlPlayer.h"

namespace {

using namespace engine;

constexpr float kSpacing = 0.6f;  // bubbles of a sheet, centre to centre

// A square sheet of `count` named bubbles on a floor, and the player standing on it.
struct FoamSheet {
    std::string saveDir;
    std::unique_ptr<World> world;
    ControlPlayer* player = nullptr;
    int side = 0;

    explicit FoamSheet(int count, bool withFlats = false) {
        char pattern[] = "/tmp/foam-bench-XXXXXX";
        saveDir = mkdtemp(pattern);
        world = std::make_unique<World>();
        Application::Of(*world).SetPersistentDataPath(saveDir);
        GameManager::started = false;  // the benchmark drives the foam step itself
        GameObject& floor = world->CreateGameObject("Floor");
        side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        float extent = side * kSpacing;
        floor.transform().SetPosition({extent / 2, -0.5f, extent / 2});
        floor.AddComponent<BoxCollider>().SetSize({extent, 1, extent});
        std::shared_ptr<Mesh> dome = MeshBuilder::Dome();
        GameObject& sheet = world->CreateGameObject("BubbleSheet");
        for (int i = 0; i < count; ++i) {
            GameObject& b = world->CreateGameObject("xiaopaomo_" + std::to_string(i), &sheet.transform());
            b.transform().SetLocalPosition({(i % side) * kSpacing, 0, (i / side) * kSpacing});
            b.transform().SetLocalScale({0.5f, 0.4f, 0.5f});
            b.AddComponent<MeshFilter>(dome);
            b.AddComponent<MeshRenderer>();
            if (!withFlats) continue;
            GameObject& f = world->CreateGameObject("paomobian_" + std::to_string(i), &sheet.transform());
            f.transform().SetLocalPosition(b.transform().localPosition());
            f.transform().SetLocalScale({0.5f, 0.02f, 0.5f});
            f.AddComponent<MeshFilter>(dome);
            f.AddComponent<MeshRenderer>();
            f.SetActive(false);
        }
        GameObject& p = world->CreateGameObject("Player");
        player = &p.AddComponent<ControlPlayer>();
        world->Step(1.0f / 60);
        player->SetGroundedForTest(true);
        player->wasGroundedForFoamAudio = true;
        player->speed = 5;
        ControlPlayer::EnsureFoamSurfaceCache(*world);
    }
    ~FoamSheet() {
        world.reset();
        std::error_code ignored;
        std::filesystem::remove_all(saveDir, ignored);
    }
    Vector3 Spot(int k) const {  // spots spread over the middle of the sheet
        float mid = side * kSpacing / 2;
        return {mid + (k % 8) * 0.37f, 0, mid + (k / 8) * 0.41f};
    }
};

// Walking over bubbles already popped: every step searches the surface under the feet and finds it
// silent. The first pass in the setup pops them (state, tweens, sound), which is a one-off per bubble.
void BM_FoamStep(benchmark::State& state) {
    FoamSheet sheet(static_cast<int>(state.range(0)));
    constexpr int kSpots = 64;
    for (int k = 0; k < kSpots; ++k) {
        sheet.player->transform().SetPosition(sheet.Spot(k));
        sheet.player->HandleFoamSurfaceAudio(true);
    }
    int k = 0;
    for (auto _ : state) {
        sheet.player->transform().SetPosition(sheet.Spot(k));
        sheet.player->HandleFoamSurfaceAudio(true);
        k = (k + 1) % kSpots;
    }
    state.counters["surfaces"] = static_cast<double>(ControlPlayer::s_foamSurfaceEntries.size());
}
BENCHMARK(BM_FoamStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// A frame that pops a bubble never touched before: its state and flattened partner are found, the pop
// and recovery timelines start and a sound object is made. One new bubble per iteration, row by row.
void BM_FoamStepPoppingNewBubble(benchmark::State& state) {
    FoamSheet sheet(static_cast<int>(state.range(0)), true);
    int i = 0;
    float mid = static_cast<float>(sheet.side / 2) * kSpacing;  // on a bubble's centre
    for (auto _ : state) {
        sheet.player->transform().SetPosition({mid - 15 * kSpacing + (i % 30) * kSpacing, 0,
                                               mid - 15 * kSpacing + (i / 30) * kSpacing});
        sheet.player->nextFoamSurfaceSoundTime = 0;  // every pop sounds
        sheet.player->HandleFoamSurfaceAudio(true);
        ++i;
    }
    state.counters["states"] = static_cast<double>(ControlPlayer::s_foamSurfaceStates.size());
}
BENCHMARK(BM_FoamStepPoppingNewBubble)->Arg(1000)->Arg(100000)->Iterations(900)->Unit(benchmark::kMicrosecond);

// Building the index of a scene from scratch.
void BM_FoamSurfaceCacheBuild(benchmark::State& state) {
    FoamSheet sheet(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ControlPlayer::s_foamSurfaceCacheReady = false;
        ControlPlayer::EnsureFoamSurfaceCache(*sheet.world);
        benchmark::DoNotOptimize(ControlPlayer::s_foamSurfaceCells.size());
    }
    state.counters["surfaces"] = static_cast<double>(ControlPlayer::s_foamSurfaceEntries.size());
}
BENCHMARK(BM_FoamSurfaceCacheBuild)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
