/*
 * Registers Question with the engine's reflection through its Bind function.
 */
#include "game/minigames/puzzle/Question.h"

FOAM_BIND(Question)
