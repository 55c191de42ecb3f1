// game/props/TurretTrigger.h — a trigger volume that has its turrets fire at the player who walks in.
//
// Each living player's entry starts one volley from every turret, all at the player; a volley's
// first bullet to touch anything kills (see Turret). Bots and a dead player set nothing off.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

class Turret;

class TurretTrigger final : public engine::Behaviour {
public:
    std::vector<engine::Ref<Turret>> turrets;  // scene

    void OnTriggerEnter(engine::Collider& other) override;
};
