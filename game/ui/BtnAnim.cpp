/*
 * Plays a two-step scale tween on each click; the listener is added in Start under this component
 * as owner and removed by that owner in OnDestroy.
 */
#include "game/ui/BtnAnim.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Button.h"

using namespace engine;

void BtnAnim::Start() {
    if (!btn) btn = GetComponent<Button>();
    if (btn) btn->onClick.AddListener([this] { Press(); }, this);
}

void BtnAnim::Press() {
    TweenSystem& tweens = TweenSystem::Of(world());
    // Drops a press still running, so quick clicks restart the dip instead of two sequences
    // writing the same scale.
    tweens.KillTweensOf(&transform());
    tweens.Sequence()
        .Append(tweens.ScaleTo(transform(), kPressedScale, kStepTime).SetEase(Ease::OutBack))
        .Append(tweens.ScaleTo(transform(), 1.0f, kStepTime));
}

void BtnAnim::OnDisable() {
    TweenSystem::Of(world()).KillTweensOf(&transform());
    // A press killed midway, say at 0.9, would otherwise leave the button at that size.
    transform().SetLocalScale(Vector3::one());
}

void BtnAnim::OnDestroy() {
    if (btn) btn->onClick.RemoveListenersOf(this);
}

FOAM_REFLECT(BtnAnim, btn)
FOAM_METHODS(BtnAnim, AddIcon)
