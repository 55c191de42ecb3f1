// game/ui/GameScene.h — the game scene's start: the publisher framework's loading panel and on-screen
// log are switched off.
#pragma once

#include "engine/core/Component.h"

class GameScene final : public engine::Behaviour {
protected:
    void Start() override;
};
