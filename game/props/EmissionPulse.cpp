/*
 * Each Update turns game time into a cycle count, shapes it with Level and writes the blended
 * colour to the renderer found in Start.
 */
#include "game/props/EmissionPulse.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

float EmissionPulse::Level(double cycle) {
    const double frac = cycle - std::floor(cycle);
    // A quarter cycle gives 0.5 and a half cycle gives 1.
    return static_cast<float>(0.5 - 0.5 * std::cos(2 * Mathf::PI * frac));
}

void EmissionPulse::Start() {
    renderer_ = GetComponent<Renderer>();
    if (!renderer_) renderer_ = GetComponentInChildren<Renderer>();
}

void EmissionPulse::Update() {
    Renderer* r = renderer_.get();
    if (!r) return;
    const float p = period >= 0.05f ? period : 0.05f;  // NaN too
    float k = Level(world().time().timeAsDouble / p + phase);
    // With sharpness 3 a level of 0.5 drops to 0.125, while 0 and 1 stay put.
    if (sharpness > 1) k = std::pow(k, sharpness);
    r->material()->emission = Color::Lerp(low, high, k);
}

FOAM_REFLECT(EmissionPulse, low, high, period, phase, sharpness)
