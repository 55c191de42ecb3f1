/*
 * Restarts a five-second countdown each time the object is enabled, with Update driving the label
 * and a linear tween draining the fill.
 */
#include "game/ads/CDInter.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/UiTweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void CDInter::Awake() {
    if (transform().childCount() > 0) CDText = transform().GetChild(0).gameObject().GetComponent<engine::Text>();
    if (transform().childCount() > 1) fill = transform().GetChild(1).gameObject().GetComponent<engine::Image>();
}

void CDInter::OnEnable() {
    temp = CountSeconds;
    engine::Log("Heslo");
    if (fill) {
        fill->fillAmount = 1;
        fillTween_ = engine::FillAmountTo(engine::TweenSystem::Of(world()), *fill, 0, CountSeconds)
                         .SetEase(engine::Ease::Linear);
    }
}

void CDInter::Update() {
    temp -= world().time().deltaTime;
    // Truncation goes toward zero: 4.98 shows "4s", and "0s" stays from just under 1 until the
    // time reaches -1.
    if (CDText) CDText->text = std::to_string(static_cast<int>(std::trunc(temp))) + "s";
}

// Stops the drain with the countdown, so a later OnEnable does not leave two tweens writing
// fillAmount.
void CDInter::OnDisable() { fillTween_.Kill(); }

FOAM_REFLECT(CDInter, CDText, fill, temp)
