// game/props/TimeToLive.h — destroys its object LifeTime seconds after it first starts.
#pragma once

#include "engine/core/Component.h"

class TimeToLive final : public engine::Behaviour {
public:
    float LifeTime = 0;  // seconds; set in the scene or by the creator

    void DestroyGO();

protected:
    void Start() override;
};
