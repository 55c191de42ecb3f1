// game/minigames/Room.h — a puzzle room: the volume tagged "Room" is a child of the room's object.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

class Room final : public engine::Behaviour {
public:
    int32_t roomNumber = 0;  // scene value; rooms count up from 1 along the course
};
