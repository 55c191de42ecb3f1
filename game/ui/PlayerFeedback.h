// game/ui/PlayerFeedback.h — what the player sees happen to the character: a red flash on a death, a
// banner at a new checkpoint, and a bubble around the character while the shield lasts.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/Image.h"

class Stats;

class PlayerFeedback final : public engine::Behaviour {
public:
    engine::Ref<Stats> player;
    engine::Ref<engine::Image> deathFlash;              // full-screen; its alpha fades out
    engine::Ref<engine::GameObject> checkpointBanner;   // shown for `bannerTime` at a new checkpoint
    engine::Ref<engine::GameObject> shieldBubble;       // on the character while the shield is up
    float flashTime = 0.6f;
    float bannerTime = 1.5f;

    float flash = 0;        // seconds of the flash left
    float banner = 0;       // seconds of the banner left

protected:
    void Start() override;
    void Update() override;

private:
    bool wasDead_ = false;
    engine::Vector3 lastCheckpoint_;
};
