// game/props/AnimObject.h — a decoration that turns 2 degrees about its own up axis every frame (a
// step per frame, so it turns faster at higher frame rates).
#pragma once

#include "engine/core/Component.h"

class AnimObject final : public engine::Behaviour {
public:
    static constexpr float DegreesPerFrame = 2;

protected:
    void Update() override;
};
