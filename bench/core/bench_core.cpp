// Frame dispatch and Instantiate costs of the object model.
#include <benchmark/benchmark.h>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

namespace {
class Busy final : public Behaviour {
public:
    float acc = 0;
    void Update() override { acc += 1.0f; }
};
class Quiet final : public Behaviour {
public:
    float speed = 1;
    Ref<GameObject> target;
};
}  // namespace

FOAM_REFLECT(Busy, acc)
FOAM_REFLECT(Quiet, speed, target)

// 10,000 behaviours of which 1,000 update: the idle ones must cost nothing per frame.
static void BM_FrameDispatch(benchmark::State& state) {
    World world;
    for (int i = 0; i < 10000; ++i) {
        GameObject& g = world.CreateGameObject("B");
        if (i % 10 == 0) g.AddComponent<Busy>();
        else g.AddComponent<Quiet>();
    }
    world.Step(1.0f / 60.0f);  // first frame: Start and the one visit that drops idle behaviours
    for (auto _ : state) world.Step(1.0f / 60.0f);
    state.SetLabel("10000 behaviours, 1000 updating");
}
BENCHMARK(BM_FrameDispatch)->Unit(benchmark::kMicrosecond);

// A 100-object prefab: a root with 99 children, each with a component holding a reference.
static void BM_Instantiate100(benchmark::State& state) {
    World world;
    GameObject& root = world.CreateTemplate("Prefab");
    for (int i = 0; i < 99; ++i) {
        GameObject& c = world.CreateTemplate("Child", &root.transform());
        c.transform().SetLocalPosition({static_cast<float>(i), 0, 0});
        c.AddComponent<Quiet>().target = &root;
    }
    std::vector<GameObject*> made;
    for (auto _ : state) {
        GameObject& copy = world.Instantiate(root);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        world.DestroyImmediate(&copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate100)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
