/*
 * ShowTut takes Lock, records the id in showing and sets the finger sliding; OnSliderValueChanged
 * or LeaveTut undoes this. Lock and the instance pointer are static, which is how CheckTut
 * triggers reach them, and Update makes the overlay follow Lock.
 */
#include "game/ui/TutorialController.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Slider.h"
#include "game/state/SavedKeys.h"

using namespace engine;

Ref<TutorialController> TutorialController::i;
bool TutorialController::Lock = false;

void TutorialController::Awake() { i = this; }

void TutorialController::Start() {
    if (fingy) fingy->gameObject().SetActive(false);
}

void TutorialController::Update() {
    // Comparing first means SetActive is called only when Lock and the overlay differ.
    if (BackGround && BackGround->activeSelf() != Lock) BackGround->SetActive(Lock);
}

void TutorialController::ShowTut(int id) {
    if (id != 0 && id != 1) return;
    if (!slider) return;
    Transform* point = id == 0 ? min.get() : max.get();
    float targetValue = id == 0 ? slider->minValue : slider->maxValue;
    Lock = true;
    showing = id;
    if (caption) caption->text = id == 0 ? "把滑块拖到最下面：变小才跳得过平台" : "把滑块拖到最上面：变大才能跳上高台";
    // Already at the end asked for: no finger, and the lock waits for the slider to come back to an end.
    if (slider->value == targetValue) return;
    if (!fingy) return;
    fingy->gameObject().SetActive(true);
    TweenSystem& tweens = TweenSystem::Of(world());
    // The slide loops forever, so an earlier one has to be killed before the finger is placed and
    // sent off again.
    tweens.KillTweensOf(fingy.get());
    if (scalingBtn) {
        Vector3 p = fingy->position();
        // Only the height is taken from the handle; x and z stay the finger's own.
        p.y = scalingBtn->position().y;
        fingy->SetPosition(p);
    }
    if (point)
        tweens.MoveTo(fingy, point->position(), kFingerMoveTime).SetEase(Ease::Linear).SetLoops(-1, LoopType::Restart);
}

void TutorialController::HideFinger() {
    if (!fingy) return;
    fingy->gameObject().SetActive(false);
    TweenSystem::Of(world()).KillTweensOf(fingy.get());
}

void TutorialController::LeaveTut(int id) {
    // Once a tutorial is done, showing is -1, so walking out of its area later changes nothing,
    // and leaving one area cannot end another's tutorial.
    if (showing != id) return;
    HideFinger();
    Lock = false;
    showing = -1;
    if (caption) caption->text.clear();
}

void TutorialController::OnSliderValueChanged(Slider* changed) {
    if (!changed) return;
    // Either end closes whichever tutorial is showing. If tutorial 0 is up and the slider reaches
    // the maximum, Tut1 is saved rather than Tut0, so tutorial 0 can start again later.
    if (changed->value == changed->minValue || changed->value == changed->maxValue) {
        showing = -1;
        if (caption) caption->text.clear();
    }
    if (changed->value == changed->minValue) {
        HideFinger();
        Lock = false;
        // Saved even when no tutorial is showing, so a player who has already reached this end is
        // not taught it afterwards.
        SavedKeys::Set(world(), SavedKeys::Tut0, 1);
    }
    if (changed->value == changed->maxValue) {
        HideFinger();
        SavedKeys::Set(world(), SavedKeys::Tut1, 1);
        Lock = false;
    }
}

FOAM_REFLECT(TutorialController, scalingBtn, fingy, slider, min, max, BackGround, caption, showing)
FOAM_METHODS(TutorialController, ShowTut, OnSliderValueChanged, LeaveTut)
