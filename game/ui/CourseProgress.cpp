/*
 * Start takes one snapshot of the z positions of objects tagged CP; Update then compares the
 * player's position and saved checkpoint with it each frame and writes the results to the bar and
 * label.
 */
#include "game/ui/CourseProgress.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/state/Stats.h"

using namespace engine;

void CourseProgress::Start() {
    checkpointZ_.clear();
    for (GameObject* cp : world().FindGameObjectsWithTag("CP")) checkpointZ_.push_back(cp->transform().position().z);
    // The binary search in Update needs ascending order.
    std::sort(checkpointZ_.begin(), checkpointZ_.end());
    checkpointCount = static_cast<int>(checkpointZ_.size());
}

void CourseProgress::Update() {
    if (!player || !finish) return;
    float end = finish->position().z;
    float z = player->transform().position().z;
    // The course runs along +z from the origin; a restart at the plaza starts the bar again.
    float now = end > 0 ? std::clamp(z / end, 0.0f, 1.0f) : 0.0f;
    float cpZ = player->checkpoint.z;
    // Otherwise progress only rises, so dropping back to a checkpoint does not drain the bar.
    if (cpZ <= 0 && z < 1) progress = now;  // back at the start
    else progress = std::max(progress, now);
    if (end > 0 && cpZ >= end - 0.01f) progress = 1;  // the finish line crossed
    // Counts checkpoints at or below cpZ, with 0.01 of tolerance: for 10, 20, 30 and cpZ 20,
    // upper_bound stops at 30 and gives 2.
    checkpointsPassed = static_cast<int>(std::upper_bound(checkpointZ_.begin(), checkpointZ_.end(), cpZ + 0.01f) -
                                         checkpointZ_.begin());
    if (fill) fill->fillAmount = progress;
    if (checkpointsTxt)
        checkpointsTxt->text = std::to_string(checkpointsPassed) + "/" + std::to_string(checkpointCount);
}

FOAM_REFLECT(CourseProgress, player, fill, checkpointsTxt, finish, progress, checkpointsPassed, checkpointCount)
