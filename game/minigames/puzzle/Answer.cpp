/*
 * Registers Answer with the engine's reflection through its Bind function.
 */
#include "game/minigames/puzzle/Answer.h"

FOAM_BIND(Answer)
