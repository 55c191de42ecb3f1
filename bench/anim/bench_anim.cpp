// Animators advancing per frame: the Player controller (three layers, a blend, events) on every object.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/World.h"

using namespace engine;


// Times one frame for n animators sharing a single controller. PostUpdate is called directly
// instead of stepping the world, so the rest of a frame's work stays out of the figure.
static void BM_AnimatorsAdvance(benchmark::State& state) {
    World world;
    auto controller = world.resources().Load<AnimatorController>("controllers/Player");
    if (!controller) {
        // The controller path is relative, so the working directory decides whether it loads;
        // without it the benchmark is reported as skipped.
        state.SkipWithError("assets/controllers/Player.json missing (run from the repository root)");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    for (int i = 0; i < n; ++i) {
        auto& go = world.CreateGameObject("Character");
        auto& a = go.AddComponent<Animator>();
        a.runtimeAnimatorController = controller;
        a.SetFloat("Speed", static_cast<float>(i % 7));  // spread over the blend
        animators.push_back(&a);
    }
    AnimatorSystem& system = AnimatorSystem::Of(world);
    const float dt = 1.0f / 60.0f;
    int frame = 0;
    for (auto _ : state) {
        // What game code does each frame: a damped speed, now and then a trigger.
        for (int i = 0; i < n; ++i) {
            // The target moves on by one every 60 frames and wraps after 6: animator 6 aims at 6
            // during frames 0 to 59, then at 0 from frame 60. The damping therefore keeps having a
            // new value to approach.
            animators[static_cast<size_t>(i)]->SetFloat("Speed", static_cast<float>((i + frame / 60) % 7), 0.1f, dt);
            // Each animator is triggered once in 240 frames, four seconds at this dt. Adding i
            // staggers them, so 1000 animators give 4 or 5 triggers a frame rather than a burst.
            if ((i + frame) % 240 == 0) animators[static_cast<size_t>(i)]->SetTrigger("Attack");
        }
        system.PostUpdate(world, dt);
        ++frame;
    }
    // Counts animator advances, not frames, so the reported rate can be compared between different
    // n.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorsAdvance)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same without game-side parameter calls: the advance alone.
static void BM_AnimatorsAdvanceOnly(benchmark::State& state) {
    World world;
    auto controller = world.resources().Load<AnimatorController>("controllers/Player");
    if (!controller) {
        state.SkipWithError("assets/controllers/Player.json missing");
        return;
    }
    for (int i = 0; i < 1000; ++i) {
        auto& a = world.CreateGameObject("Character").AddComponent<Animator>();
        a.runtimeAnimatorController = controller;
        // Set once without damping, so the parameter calls cost nothing inside the timed loop.
        a.SetFloat("Speed", static_cast<float>(i % 7));
    }
    AnimatorSystem& system = AnimatorSystem::Of(world);
    // Two seconds of game time run before the allocation count is read, which keeps first-use
    // allocations out of allocs_per_frame.
    for (int i = 0; i < 120; ++i) system.PostUpdate(world, 1.0f / 60.0f);  // warm up
    uint64_t before = bench::AllocationCount();
    for (auto _ : state) system.PostUpdate(world, 1.0f / 60.0f);
    // The counter is read again after the loop, and the difference is averaged over the timed
    // frames.
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimatorsAdvanceOnly)->Unit(benchmark::kMicrosecond);

// Evaluating the pose a renderer reads, for 100 characters on screen.
static void BM_PoseEvaluate(benchmark::State& state) {
    World world;
    auto controller = world.resources().Load<AnimatorController>("controllers/Player");
    if (!controller) {
        state.SkipWithError("assets/controllers/Player.json missing");
        return;
    }
    std::vector<Animator*> animators;
    for (int i = 0; i < 100; ++i) {
        auto& a = world.CreateGameObject("Character").AddComponent<Animator>();
        a.runtimeAnimatorController = controller;
        a.SetFloat("Speed", static_cast<float>(i % 7));
        animators.push_back(&a);
    }
    AnimatorSystem& system = AnimatorSystem::Of(world);
    for (auto _ : state) {
        // The advance is timed together with the pose reads, so the result is the cost of both for
        // 100 animators.
        system.PostUpdate(world, 1.0f / 60.0f);
        // Passing the joint data to DoNotOptimize makes the pose count as used, so the compiler
        // cannot drop the read.
        for (Animator* a : animators) benchmark::DoNotOptimize(a->currentPose().joints.data());
    }
}
BENCHMARK(BM_PoseEvaluate)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
