// game/props/Opendoor.h — a door that opens when anything enters its trigger volume and closes when
// anything leaves it (also while something else is still inside).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"

class Opendoor final : public engine::Behaviour {
public:
    engine::Ref<engine::Animator> anim;  // the object's own animator when it has one, taken when first started

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

protected:
    void Start() override;
};
