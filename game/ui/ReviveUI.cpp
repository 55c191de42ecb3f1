/*
 * OnEnable refills the countdown and Update drains it each frame, until isFrist latches and stops
 * further updates.
 */
#include "game/ui/ReviveUI.h"

#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

void ReviveUI::OnEnable() {
    time = kDuration;
    if (fill) fill->fillAmount = 1;
}

void ReviveUI::Update() {
    if (isFrist) return;
    time -= world().time().deltaTime;
    // A frame that overshoots zero skips this block, so the fill never goes negative. The cast
    // truncates: 3.98 reads "3s".
    if (time >= 0) {
        if (fill) fill->fillAmount = time / kDuration;
        if (timeTxt) timeTxt->text = std::to_string(static_cast<int>(time)) + "s";
    }
    if (time <= 0) {
        if (BackToHome) BackToHome->SetActive(true);
        // The offer is this object's parent, so hiding it deactivates the countdown as well.
        if (Transform* offer = transform().parent()) offer->gameObject().SetActive(false);
        isFrist = true;
    }
}

FOAM_REFLECT(ReviveUI, fill, timeTxt, time, BackToHome, isFrist)
FOAM_METHODS(ReviveUI, Iiiii)
