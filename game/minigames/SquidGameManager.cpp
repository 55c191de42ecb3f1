/*
 * Posts TurnHead from Start, by which time TurningHead must be listening; it registers in
 * OnEnable.
 */
#include "game/minigames/SquidGameManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/events/EventDispatcherExtension.h"

void SquidGameManager::Start() { Framework::EventDispatcherExtension::PostEvent(*this, Framework::EventID::TurnHead); }

FOAM_REFLECT(SquidGameManager, endPos1)
