/*
 * Only registers the panel's fields and its empty ChooseMiniGame for reflection.
 */
#include "game/ui/TestMiniGames.h"

#include "engine/core/Reflect.h"

FOAM_REFLECT(TestMiniGames, player, pos, npcGroups)
FOAM_METHODS(TestMiniGames, ChooseMiniGame)
