// engine/ui/CanvasGroup.h — fades and switches a whole UI subtree at once.
//
// Alpha multiplies down the hierarchy (a group inside a half-transparent group at 0.5 draws at 0.25);
// `interactable` false disables every button, toggle and slider below; `blocksRaycasts` false lets
// pointers pass through to what is behind. `ignoreParentGroups` starts the chain afresh here.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup final : public Behaviour {
public:
    float alpha = 1;              // [Limit: 0..1]
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
};

}  // namespace engine
