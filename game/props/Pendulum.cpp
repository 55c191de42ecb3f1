/*
 * Computes the swing afresh from game time and the rest pose taken in Start, so no error builds up
 * between frames.
 */
#include "game/props/Pendulum.h"

#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

void Pendulum::Start() { rest_ = transform().localRotation(); }

void Pendulum::Update() {
    const float p = period >= 0.1f ? period : 0.1f;  // NaN too
    const double cycles = world().time().timeAsDouble / p + phase;
    const double frac = cycles - std::floor(cycles);  // keeps sin's argument small on long runs
    angle = amplitude * static_cast<float>(std::sin(2 * Mathf::PI * frac));
    // Multiplying on the right of `rest_` makes `axis` local to the rest pose.
    transform().SetLocalRotation(rest_ * Quaternion::AngleAxis(angle, axis));
}

FOAM_REFLECT(Pendulum, axis, amplitude, period, phase, angle)
