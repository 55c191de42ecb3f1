/*
 * Turns changes in the player's state into timed effects by polling: Update compares the death
 * flag and checkpoint with the previous frame's copies, starts a countdown on a change, and
 * derives visibility from the time left.
 */
#include "game/ui/PlayerFeedback.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/state/Stats.h"

using namespace engine;

void PlayerFeedback::Start() {
    // Copied first so that the state at start does not count as a new death or checkpoint.
    if (player) {
        wasDead_ = player->dead;
        lastCheckpoint_ = player->checkpoint;
    }
    if (deathFlash) deathFlash->gameObject().SetActive(false);
    if (checkpointBanner) checkpointBanner->SetActive(false);
}

void PlayerFeedback::Update() {
    if (!player) return;
    float dt = world().time().deltaTime;
    if (player->dead && !wasDead_) flash = flashTime;
    wasDead_ = player->dead;
    // A checkpoint further along the course (not the way back to the start, not the finish's own panel).
    Vector3 cp = player->checkpoint;
    if (cp != lastCheckpoint_) {
        if (cp.z > lastCheckpoint_.z) banner = bannerTime;
        // Moves backwards are stored too, so after a return from z 40 to 0, a checkpoint at 10
        // shows the banner again.
        lastCheckpoint_ = cp;
    }

    flash = std::max(0.0f, flash - dt);
    banner = std::max(0.0f, banner - dt);
    if (deathFlash) {
        deathFlash->gameObject().SetActive(flash > 0);
        // Alpha falls linearly from 0.55: with 0.3 of 0.6 s left it is 0.275. The test avoids
        // dividing by a zero flashTime.
        deathFlash->color.a = flashTime > 0 ? 0.55f * flash / flashTime : 0;
    }
    if (checkpointBanner) checkpointBanner->SetActive(banner > 0);
    if (shieldBubble) shieldBubble->SetActive(player->isUsingShield);
}

FOAM_REFLECT(PlayerFeedback, player, deathFlash, checkpointBanner, shieldBubble, flashTime, bannerTime, flash, banner)
