/*
 * Exposes Show and Hide, defined in the header, to reflection.
 */
#include "game/ui/PanelSwitch.h"

#include "engine/core/Reflect.h"

FOAM_REFLECT(PanelSwitch)
FOAM_METHODS(PanelSwitch, Show, Hide)
