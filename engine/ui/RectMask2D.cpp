/*
 * Registers RectMask2D for reflection; it has no fields to list.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/Reflect.h"

FOAM_REFLECT(engine::RectMask2D)
