/*
 * Redraws the outfit whenever the bot is enabled.
 */
#include "game/pets/BotRandomSkins.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

using namespace engine;

void BotRandomSkins::OnEnable() {
    for (Transform* group : {toc.get(), ao.get(), quan.get()}) {
        if (!group) continue;
        int count = group->childCount();
        int k = world().random().Range(0, count);
        // Every child is set, not just the chosen one, so the variant left from an earlier enable
        // is switched off too.
        for (int i = 0; i < count; ++i) group->GetChild(i).gameObject().SetActive(i == k);
    }
}

FOAM_REFLECT(BotRandomSkins, toc, ao, quan)
