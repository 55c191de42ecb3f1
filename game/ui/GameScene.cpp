/*
 * Turns two framework displays off once at start, or does nothing when GetAntiaddiction returns
 * null.
 */
#include "game/ui/GameScene.h"

#include "engine/core/Reflect.h"
#include "game/framework/GameEntry.h"

void GameScene::Start() {
    if (Kelvanor::Antiaddiction* a = Kelvanor::GameEntry::GetAntiaddiction()) {
        a->ShowLoadingPanel(false);
        a->CanvasLogEnable(false);
    }
}

FOAM_REFLECT(GameScene)
