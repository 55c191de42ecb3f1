// game/ui/FinishLine.h — the finish volume: the player crossing it finishes the run.
#pragma once

#include "engine/core/Component.h"

class WinPanel;

class FinishLine final : public engine::Behaviour {
public:
    engine::Ref<WinPanel> winPanel;

protected:
    void OnTriggerEnter(engine::Collider& other) override;
};
