/*
 * Rotates by speed times frame time, so the rate does not depend on frame rate: 360 degrees per
 * second gives 6 in 1/60 s.
 */
#include "game/ui/SpinVisual.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

void SpinVisual::Update() { transform().Rotate(axis, degreesPerSecond * world().time().deltaTime, true); }

FOAM_REFLECT(SpinVisual, axis, degreesPerSecond)
