// Cost of one tween update pass against the number of running tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

namespace {

// N endless yoyo tweens of transforms (a mix of local moves, scales and world rotations), as a
// field of bubbles and props would run them. One iteration is one frame's tween update.
void BM_RunningTransformTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world;
    TweenSystem tweens;
    std::vector<Transform*> transforms;
    for (int i = 0; i < n; ++i) transforms.push_back(&world.CreateGameObject("B").transform());
    for (int i = 0; i < n; ++i) {
        Transform& t = *transforms[static_cast<size_t>(i)];
        float d = 0.5f + (i % 7) * 0.1f;
        switch (i % 3) {
            case 0: tweens.LocalMoveTo(t, {1, 2, 3}, d).SetLoops(-1, LoopType::Yoyo); break;
            case 1: tweens.ScaleTo(t, 0.2f, d).SetEase(Ease::OutBack).SetLoops(-1, LoopType::Yoyo); break;
            default: tweens.LocalRotateTo(t, Vector3(0, 90, 0), d).SetLoops(-1, LoopType::Yoyo); break;
        }
    }
    for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
    state.counters["tweens"] = tweens.activeCount();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningTransformTweens)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same count of plain float tweens through a getter and a setter (UI fills, fades).
void BM_RunningValueTweens(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TweenSystem tweens;
    std::vector<float> values(static_cast<size_t>(n), 0.0f);
    for (int i = 0; i < n; ++i) {
        float* v = &values[static_cast<size_t>(i)];
        tweens.To(nullptr, [v] { return *v; }, [v](float x) { *v = x; }, 1, 0.5f + (i % 7) * 0.1f)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningValueTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// N running sequences of three joined steps each (the bubble pop shape), restarted forever.
void BM_RunningSequences(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    World world;
    TweenSystem tweens;
    for (int i = 0; i < n; ++i) {
        Transform& t = world.CreateGameObject("B").transform();
        Sequence s = tweens.Sequence();
        s.Append(tweens.ScaleTo(t, Vector3(1, 0.18f, 1), 0.16f));
        s.Join(tweens.LocalMoveTo(t, Vector3(0, -0.224f, 0), 0.16f));
        s.AppendInterval(0.2f).AppendCallback([] {});
        s.SetLoops(-1);
    }
    for (auto _ : state) tweens.Update(1.0f / 60, 1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RunningSequences)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Creating and finishing short tweens with callbacks: the pooled steady state.
void BM_CreateAndFinish(benchmark::State& state) {
    World world;
    TweenSystem tweens;
    Transform& t = world.CreateGameObject("B").transform();
    int done = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) tweens.LocalMoveXTo(t, 1, 0).OnComplete([&done] { ++done; });
        tweens.Update(1.0f / 60, 1.0f / 60);
    }
    benchmark::DoNotOptimize(done);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_CreateAndFinish)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
