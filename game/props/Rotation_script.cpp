/*
 * Multiplying by deltaTime keeps the turning speed independent of the frame rate.
 */
#include "game/props/Rotation_script.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

void Rotation_script::Update() { transform().Rotate(_rotation * world().time().deltaTime); }

FOAM_REFLECT(Rotation_script, _rotation)
