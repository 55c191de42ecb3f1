#include "game/minigames/Room.h"

#include "engine/core/Reflect.h"

FOAM_REFLECT(Room, roomNumber)
