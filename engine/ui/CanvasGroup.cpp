/*
 * Lists the group's four fields for reflection, with no logic.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Reflect.h"

FOAM_REFLECT(engine::CanvasGroup, alpha, interactable, blocksRaycasts, ignoreParentGroups)
