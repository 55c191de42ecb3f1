#include "game/props/PEDestoryTimed.h"

#include "engine/core/Reflect.h"

FOAM_REFLECT(PEDestoryTimed)
