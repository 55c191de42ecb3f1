// game/props/ConveyorBelt_script.h — a belt that carries the rigid bodies touching it.
//
// Every object whose collider touches the belt is listed once per touch; each frame every listed
// object's rigid body gets the belt's velocity (speed × direction, all three components, so a carried
// body does not build up falling speed). Objects without a rigid body are listed but not moved.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class ConveyorBelt_script final : public engine::Behaviour {
public:
    float speed = 0;                                   // units/s along direction
    engine::Vector3 direction;                         // world space; its length scales the speed
    std::vector<engine::Ref<engine::GameObject>> onBelt;  // one entry per touch, oldest first

    void OnCollisionEnter(engine::Collision& collision) override;
    void OnCollisionExit(engine::Collision& collision) override;

protected:
    void Update() override;
};
