/*
 * Expands a 64-bit seed into four state words and draws integers and floats from them, 32 bits at
 * a time, so the same seed and the same order of calls give the same sequence.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
uint64_t SplitMix64(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::Seed(uint64_t seed) {
    uint64_t x = seed;
    uint64_t a = SplitMix64(x), b = SplitMix64(x);
    s_[0] = static_cast<uint32_t>(a);
    s_[1] = static_cast<uint32_t>(a >> 32);
    s_[2] = static_cast<uint32_t>(b);
    s_[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would stay zero and return 0 forever.
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // No draw is taken here, so an empty range leaves the sequence where it was.
    if (minInclusive >= maxExclusive) return minInclusive;
    // Widened first, as the span from INT_MIN to INT_MAX does not fit an int. For Range(2, 5) the
    // span is 3, and a draw of 0x80000000 gives 1, so the result is 3.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift maps the 32-bit draw onto the span without modulo bias worth noticing.
    uint64_t draw = (static_cast<uint64_t>(NextU32()) * span) >> 32;
    return static_cast<int>(minInclusive + static_cast<int64_t>(draw));
}

float Random::value() {
    // 24 random bits over [0, 2^24] inclusive of both ends.
    uint32_t bits = NextU32() >> 7;  // 0 .. 2^25-1
    uint32_t v = bits >> 1;          // 0 .. 2^24-1
    // Only the highest draw, 2^25-1, becomes 2^24, which is how exactly 1 can be returned.
    if (bits & 1u && v == (1u << 24) - 1) v = 1u << 24;
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * value();
}

}  // namespace engine
