/*
 * Runs no logic; it only exposes two references to reflection.
 */
#include "game/props/ScaleBotTrigger.h"

#include "engine/core/Reflect.h"
#include "game/state/Stats.h"

FOAM_REFLECT(ScaleBotTrigger, stats, eff)
