// The audio update's cost per frame against the number of playing sources (null device: the
// engine's side of the work, without a driver).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace {

// Calls PostLateUpdate directly, without stepping the world, so only the audio system's share of a
// frame is timed.
void BM_AudioUpdate(benchmark::State& state) {
    engine::World world;
    world.CreateGameObject("Main Camera").AddComponent<engine::AudioListener>();
    // Four seconds of silent mono sound at 44100 samples a second, shared by every source.
    std::vector<int16_t> samples(44100 * 4, 0);
    auto clip = engine::AudioClip::FromSamples("loop", 1, 44100, samples);
    std::vector<engine::Transform*> moving;
    for (int i = 0; i < state.range(0); ++i) {
        engine::GameObject& go = world.CreateGameObject("Sfx");
        auto& s = go.AddComponent<engine::AudioSource>();
        s.clip = clip;
        s.loop = true;
        // Odd sources are fully spatial and even ones not at all, so both kinds are present in
        // equal numbers.
        s.spatialBlend = i % 2 ? 1.0f : 0.0f;
        s.minDistance = 4;
        s.Play();
        moving.push_back(&go.transform());
    }
    engine::AudioSystem& audio = engine::AudioSystem::Of(world);
    // One untimed update handles the newly started sources before measuring begins.
    audio.PostLateUpdate(world, 0.016f);
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        // A quarter of the sources move each frame: with 16 these are 0, 4, 8 and 12.
        for (size_t i = 0; i < moving.size(); i += 4) moving[i]->SetPosition({std::sin(t + float(i)), 0, float(i)});
        audio.PostLateUpdate(world, 0.016f);
    }
    state.counters["sources"] = double(state.range(0));
}
BENCHMARK(BM_AudioUpdate)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
