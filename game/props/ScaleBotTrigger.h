// game/props/ScaleBotTrigger.h — a marker placed on the course with a bot's stats and an effect; it
// has no behaviour of its own.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/ParticleEffect.h"

class Stats;

class ScaleBotTrigger final : public engine::Behaviour {
public:
    engine::Ref<Stats> stats;
    engine::Ref<engine::ParticleEffect> eff;
};
