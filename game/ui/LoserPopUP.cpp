#include "game/ui/LoserPopUP.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void LoserPopUP::OnDisable() {
    if (!rect) return;
    // The rectangle's own tweens (pivot, anchored position) and those of its Transform (scale, moves).
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTweensOf(rect.get());
    tweens.KillTweensOf(&rect->transform());
}

FOAM_REFLECT(LoserPopUP, rect, tempX)
