/*
 * Runs an endless cycle through completion callbacks: ScaleScale grows the button, its callback
 * shrinks it, and that callback calls ScaleScale again with a newly drawn delay.
 */
#include "game/ui/ScaleUpBtn.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

void ScaleUpBtn::Start() { ScaleScale(); }

void ScaleUpBtn::ScaleScale() {
    World& w = world();
    TweenSystem& tweens = TweenSystem::Of(w);
    float delay = w.random().Range(kMinDelay, kMaxDelay);
    // The callbacks outlive this call, so they hold a Ref and test it in case the button was
    // destroyed meanwhile.
    Ref<ScaleUpBtn> self = this;
    tweens.ScaleTo(transform(), kGrownScale, kStepTime).SetDelay(delay).OnComplete([self] {
        if (!self) return;
        TweenSystem::Of(self->world()).ScaleTo(self->transform(), 1.0f, kStepTime).OnComplete([self] {
            if (self) self->ScaleScale();
        });
    });
}

// Each step is started by the one before, so killing the current tween ends the whole cycle.
void ScaleUpBtn::OnDisable() { TweenSystem::Of(world()).KillTweensOf(&transform()); }

FOAM_REFLECT(ScaleUpBtn)
FOAM_METHODS(ScaleUpBtn, ScaleScale)
