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
};

}  // namespace engine
