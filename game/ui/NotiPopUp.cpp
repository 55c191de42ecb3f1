/*
 * Starts a rise and a delayed fade side by side; the fade's completion destroys the object, or a
 * timed Destroy does when there is no CanvasGroup.
 */
#include "game/ui/NotiPopUp.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/CanvasGroup.h"

using namespace engine;

void NotiPopUp::Start() {
    if (!group) group = GetComponent<CanvasGroup>();
    TweenSystem& tweens = TweenSystem::Of(world());
    // Relative makes kRise an offset: a notice at y 40 ends at 190.
    tweens.LocalMoveYTo(transform(), kRise, kRiseTime).SetRelative();
    Ref<GameObject> self = &gameObject();
    if (!group) {
        // Nothing to fade: the notice still goes when the fade would have ended.
        world().Destroy(&gameObject(), kFadeDelay + kFadeTime);
        return;
    }
    // The Ref is tested because the object may be gone before the fade ends.
    FadeTo(tweens, *group, 0, kFadeTime).SetDelay(kFadeDelay).OnComplete([self] {
        if (self) self->world().Destroy(self.get());
    });
}

FOAM_REFLECT(NotiPopUp, group)
