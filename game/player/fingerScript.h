// game/player/fingerScript.h — the tutorial's pointing finger: its animations stop when it is hidden.
#pragma once

#include "engine/core/Component.h"

class fingerScript final : public engine::Behaviour {
protected:
    void OnDisable() override;
};
