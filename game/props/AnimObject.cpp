/*
 * Applies one fixed yaw step per Update, unscaled by frame time.
 */
#include "game/props/AnimObject.h"

#include "engine/core/Reflect.h"

void AnimObject::Update() { transform().Rotate({0, DegreesPerFrame, 0}); }

FOAM_REFLECT(AnimObject)
