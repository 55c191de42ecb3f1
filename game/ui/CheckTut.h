// game/ui/CheckTut.h — a trigger volume that starts size-slider tutorial `id` when the player enters,
// unless a tutorial is already running or this one was completed ("tut" + id saved as 1).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class CheckTut final : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;  // leaving the area clears an ignored step

    int32_t id = 0;  // tutorial number: 0 make small, 1 make big
};
