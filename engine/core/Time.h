// engine/core/Time.h — the clock of a world. Seconds throughout.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
    float deltaTime = 0;            // scaled frame time; the fixed step inside FixedUpdate
    float time = 0;                 // scaled time since start; fixed time inside FixedUpdate
    float fixedDeltaTime = 0.02f;   // physics step
    float fixedTime = 0;
    float unscaledDeltaTime = 0;
    float unscaledTime = 0;
    float realtimeSinceStartup = 0; // wall clock in play mode; equals unscaledTime in fixed-step runs
    float timeScale = 1;            // 0 pauses scaled time; never negative
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame the simulation takes in one go
    int64_t frameCount = 0;
    bool inFixedStep = false;
    // The clocks as they accumulate: a float sum of frame times drifts within minutes and stops
    // advancing at 2^19 s; the float clocks above are these rounded.
    double timeAsDouble = 0;
    double fixedTimeAsDouble = 0;
    double unscaledTimeAsDouble = 0;
};

}  // namespace engine
