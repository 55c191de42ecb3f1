// game/combat/FightManager.h — a brawl arena: its fighters wait in `botHolder` until the player walks
// into this object's trigger volume; the label counts those left, and the door goes when none are.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace engine {
class Collider;
}

class FightManager final : public engine::Behaviour {
public:
    void CheckBotLeft();  // recount after a fighter was removed
    void OnTriggerEnter(engine::Collider& other) override;  // the player walks in: the fighters wake

    static engine::Ref<FightManager> i;  // the arena of the scene; the last created wins

    engine::Ref<engine::GameObject> botHolder;  // its children are the fighters
    int32_t BotCount = 0;
    engine::Ref<engine::Text> botLeft;
    engine::Ref<engine::GameObject> door;  // blocks the arena's exit

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowCount();
};
