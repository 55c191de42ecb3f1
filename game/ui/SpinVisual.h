// game/ui/SpinVisual.h — turns a course part's visuals about a local axis (a saw's blade, a fan):
// motion the player reads as danger. Colliders of the part stay where they are.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class SpinVisual final : public engine::Behaviour {
public:
    engine::Vector3 axis{0, 1, 0};  // local
    float degreesPerSecond = 360;

protected:
    void Update() override;
};
