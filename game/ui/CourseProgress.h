// game/ui/CourseProgress.h — the progress bar along the course: how far the player is from the start
// to the finish, and how many checkpoints are behind them.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class Stats;

class CourseProgress final : public engine::Behaviour {
public:
    engine::Ref<Stats> player;
    engine::Ref<engine::Image> fill;        // a horizontally filled image
    engine::Ref<engine::Text> checkpointsTxt;  // "passed/all"
    engine::Ref<engine::Transform> finish;  // the finish volume; the start is the origin

    float progress = 0;        // 0 at the start .. 1 at the finish, the furthest reached this run
    int checkpointsPassed = 0;
    int checkpointCount = 0;

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<float> checkpointZ_;  // along the course, sorted
};
