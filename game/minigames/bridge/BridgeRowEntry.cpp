/*
 * Registers a living bot in mini-game 2 with the row it has reached, then has it choose a panel.
 */
#include "game/minigames/bridge/BridgeRowEntry.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/bots/BotController.h"
#include "game/state/Stats.h"

void BridgeRowEntry::Reach(BotController& bot) {
    if (!row || !bot.stats || bot.stats->dead || bot.stats->playing != 2) return;
    // Back here after a fall through this row: the choice that follows the fall is already made.
    if (bot.chosenBridge.get() == row.get() && bot.room == rowNumber && bot.random >= 0) return;
    bot.chosenBridge = row;
    bot.room = rowNumber;
    // -1 means no panel chosen yet, which is what the early return above tests.
    bot.random = -1;
    bot.chooseRight = false;
    bot.stats->checkpoint = bot.transform().position();
    // Set before ChooseBridge, so a target given by the choice is not overwritten here.
    if (wait) bot.target = wait;
    bot.ChooseBridge({});
}

void BridgeRowEntry::OnTriggerEnter(engine::Collider& other) {
    if (auto* bot = other.gameObject().GetComponent<BotController>()) Reach(*bot);
}

FOAM_REFLECT(BridgeRowEntry, rowNumber, row, wait)
