// game/props/SpawnTrigger.h — wakes a group of bots (activates BotHolder) when the player walks in.
#pragma once

#include "engine/core/Component.h"

class SpawnTrigger final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> BotHolder;

    void OnTriggerEnter(engine::Collider& other) override;
};
