// engine/core/Random.h — the run's seedable random generator.
//
// One generator per world, seeded from --seed, so a headless run with a seed is deterministic.
// Integer Range(a, b) draws from [a, b) and returns a when a >= b; float Range(a, b) draws from [a, b].
#pragma once

#include <cstdint>

namespace engine {

class Random final {
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    int Range(int minInclusive, int maxExclusive);
    float Range(float minInclusive, float maxInclusive);
    float value();       // [0, 1]
    uint32_t NextU32();  // full 32-bit draw

private:
    // xoshiro128** — small state, good statistical quality, identical on every platform.
    uint32_t s_[4] = {};
};

}  // namespace engine
