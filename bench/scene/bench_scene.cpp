// Scene queries at scale: tag lookups and listing every renderer with its world bounds, in scenes of
// 1,000 and 100,000 objects.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {

// `count` objects in rows of 100 under row roots; every object has a mesh renderer, and 10 spread
// through the scene carry the tag "Target".
struct Scene {
    World world;
    explicit Scene(int count) {
        auto box = MeshBuilder::Primitive("Box");
        Transform* row = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 100 == 0) row = &world.CreateGameObject("Row").transform();
            GameObject& g = world.CreateGameObject("Crate", row);
            g.transform().SetLocalPosition({static_cast<float>(i % 100), 0, static_cast<float>(i / 100)});
            g.AddComponent<MeshFilter>(box);
            g.AddComponent<MeshRenderer>();
            if (i % (count / 10) == count / 20) g.SetTag("Target");
        }
        world.Step(1.0f / 60);
    }
};

Scene& SceneOf(int count) {
    static Scene small(1000), large(100000);
    return count == 1000 ? small : large;
}

}  // namespace

static void BM_FindGameObjectsWithTag(benchmark::State& state) {
    World& world = SceneOf(static_cast<int>(state.range(0))).world;
    size_t found = 0;
    for (auto _ : state) {
        auto targets = world.FindGameObjectsWithTag("Target");
        found = targets.size();
        benchmark::DoNotOptimize(targets.data());
    }
    state.counters["matches"] = static_cast<double>(found);
}
BENCHMARK(BM_FindGameObjectsWithTag)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

static void BM_FindWithTag(benchmark::State& state) {
    World& world = SceneOf(static_cast<int>(state.range(0))).world;
    for (auto _ : state) benchmark::DoNotOptimize(world.FindWithTag("Target"));
}
BENCHMARK(BM_FindWithTag)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Every active renderer and its world bounds (what a culling or a minimap pass does each frame).
static void BM_RenderersWithBounds(benchmark::State& state) {
    World& world = SceneOf(static_cast<int>(state.range(0))).world;
    size_t n = 0;
    for (auto _ : state) {
        auto renderers = world.FindObjectsOfType<Renderer>();
        Bounds all = renderers.empty() ? Bounds() : renderers.front()->bounds();
        for (Renderer* r : renderers) all.Encapsulate(r->bounds());
        n = renderers.size();
        benchmark::DoNotOptimize(all);
    }
    state.counters["renderers"] = static_cast<double>(n);
}
BENCHMARK(BM_RenderersWithBounds)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The listing alone, without the bounds.
static void BM_ListRenderers(benchmark::State& state) {
    World& world = SceneOf(static_cast<int>(state.range(0))).world;
    for (auto _ : state) {
        auto renderers = world.FindObjectsOfType<Renderer>();
        benchmark::DoNotOptimize(renderers.data());
    }
}
BENCHMARK(BM_ListRenderers)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
