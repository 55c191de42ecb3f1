/*
 * Schedules its own destruction by method name, so DestroyGO must stay in FOAM_METHODS.
 */
#include "game/props/TimeToLive.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

void TimeToLive::Start() { Invoke("DestroyGO", LifeTime); }

void TimeToLive::DestroyGO() { world().Destroy(&gameObject()); }

FOAM_REFLECT(TimeToLive, LifeTime)
FOAM_METHODS(TimeToLive, DestroyGO)
