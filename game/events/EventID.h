// game/events/EventID.h — the identifiers of the game event bus (Framework::EventDispatcher).
//
// Stored as a 32-bit signed integer; the numbers are fixed (they name events in data and logs).
#pragma once

#include <cstdint>

namespace Framework {

enum class EventID : int32_t {
    None = 0,
    TurnHead = 1,    // the red-light/green-light manager starts the turning head
    Red = 2,         // the head turns to face the course: bots stop
    Green = 3,       // the head turns away: bots go
    Game1 = 4,       // a character entered "Gate1" … "Gate4"
    Game2 = 5,
    Game3 = 6,
    Game4 = 7,
    Win = 8,
    ReChoose = 9,    // parameter: boxed int, bridge row × 10 + panel index
    Answer = 10,
    Result = 11,
    PlayerDie = 12,  // the player died: the camera rig stops following
    PlayerBack = 13, // the player is back: the camera rig follows again
};

}  // namespace Framework
