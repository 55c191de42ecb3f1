/*
 * Runs a brawl arena by counting the direct children of `botHolder`. Awake publishes the arena in
 * `i`, through which a fighter that has just destroyed itself asks for a recount.
 */
#include "game/combat/FightManager.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"

using namespace engine;

Ref<FightManager> FightManager::i;

void FightManager::Awake() { i = this; }

void FightManager::Start() {
    BotCount = botHolder ? botHolder->transform().childCount() : 0;
    ShowCount();
}

void FightManager::ShowCount() {
    if (botLeft) botLeft->text = std::to_string(BotCount) + " Left";
}

void FightManager::OnTriggerEnter(Collider& other) {
    if (other.CompareTag("Player") && botHolder) botHolder->SetActive(true);
}

void FightManager::CheckBotLeft() {
    BotCount = botHolder ? botHolder->transform().childCount() : 0;
    ShowCount();
    if (botHolder) {
        for (int c = 0; c < BotCount; ++c) Log(botHolder->transform().GetChild(c).gameObject().name());
    }
    // Start also counts but leaves the door alone, so an arena without fighters stays shut until
    // the first recount.
    if (BotCount <= 0 && door) door->SetActive(false);
}

FOAM_REFLECT(FightManager, botHolder, BotCount, botLeft, door)
FOAM_METHODS(FightManager, CheckBotLeft)
