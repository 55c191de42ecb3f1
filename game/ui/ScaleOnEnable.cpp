/*
 * Puts the rectangle into its starting pose on each enable, then launches the scale tween and, if
 * asked, the position tween with the same duration, delay and clock.
 */
#include "game/ui/ScaleOnEnable.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

void ScaleOnEnable::OnEnable() {
    if (!rect) rect = GetComponent<RectTransform>();
    if (!rect) return;
    TweenSystem& tweens = TweenSystem::Of(world());
    Transform& t = rect->transform();
    // Set before the tweens are created, so the panel stays invisible while the delay runs.
    t.SetLocalScale(Vector3::zero());
    if (isSetPos) {
        // Without a StartPos the slide begins wherever the rectangle already is.
        if (StartPos) {
            t.SetPosition(StartPos->position());
            // Folded into anchoredPosition now, so the tween starts from here even before the next layout.
            rect->SyncFromTransform();
        }
        AnchorPosTo(tweens, *rect, EndPos, time).SetDelay(delay).SetUpdate(setUpdate);
    }
    tweens.ScaleTo(t, 1.0f, time).SetDelay(delay).SetUpdate(setUpdate);
}

FOAM_REFLECT(ScaleOnEnable, StartPos, isSetPos, EndPos, time, setUpdate, rect, delay)
