// game/props/Waiter.h — shows waiter2 while something stands in its trigger volume: any body entering
// shows it, any body leaving hides it.
#pragma once

#include "engine/core/Component.h"

class Waiter final : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> waiter1;  // set in the scene; not switched
    engine::Ref<engine::GameObject> waiter2;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};
