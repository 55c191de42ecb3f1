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
    if (BackGround && BackGround->activeSelf() != Lock) BackGround->SetActive(Lock);
}

void TutorialController::ShowTut(int id) {
    if (id != 0 && id != 1) return;
    if (!slider) return;
    Transform* point = id == 0 ? min.get() : max.get();
    float targetValue = id == 0 ? slider->minValue : slider->maxValue;
    Lock = true;
    // Already at the end asked for: no finger, and the lock waits for the slider to come back to an end.
    if (slider->value == targetValue) return;
    if (!fingy) return;
    fingy->gameObject().SetActive(true);
    TweenSystem& tweens = TweenSystem::Of(world());
    tweens.KillTweensOf(fingy.get());
    if (scalingBtn) {
        Vector3 p = fingy->position();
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

void TutorialController::OnSliderValueChanged(Slider* changed) {
    if (!changed) return;
    if (changed->value == changed->minValue) {
        HideFinger();
        Lock = false;
        SavedKeys::Set(world(), SavedKeys::Tut0, 1);
    }
    if (changed->value == changed->maxValue) {
        HideFinger();
        SavedKeys::Set(world(), SavedKeys::Tut1, 1);
        Lock = false;
    }
}

FOAM_REFLECT(TutorialController, scalingBtn, fingy, slider, min, max, BackGround)
FOAM_METHODS(TutorialController, ShowTut, OnSliderValueChanged)
