/*
 * Runs one round of the bar per enable: OnEnable empties it and starts Decay, presses push it up,
 * and Update watches the level. Reaching the mark sets IsFinish, which ends both the draining loop
 * and further checks, so one round asks for one reward.
 */
#include "game/ads/TreasureBoxManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/Slider.h"
#include "game/ads/AdUtils.h"

void TreasureBoxManager::OnEnable() {
    IsFinish = false;
    if (BoxSlider) {
        BoxSlider->maxValue = MaxValue;
        BoxSlider->SetValueWithoutNotify(0);
    }
    decay_ = world().StartCoroutine(*this, Decay());
}

void TreasureBoxManager::OnDisable() { world().StopCoroutine(decay_); }

engine::Coroutine TreasureBoxManager::Decay() {
    while (!IsFinish) {
        // Scaled by frame time, so the drain doesn't depend on frame rate: at LostSpeed 2 a frame
        // of 0.1 s takes 0.2.
        if (BoxSlider) BoxSlider->SetValue(BoxSlider->value - world().time().deltaTime * LostSpeed);
        co_await engine::NextFrame{};
    }
}

void TreasureBoxManager::OnClickOpenBox() {
    if (BoxSlider) BoxSlider->SetValue(BoxSlider->value + Increment);
}

void TreasureBoxManager::Update() {
    if (!BoxSlider || IsFinish) return;
    // With MaxValue 10 the box opens at a value of 5, as 10 - 5 <= 5.
    if (MaxValue - BoxSlider->value <= BoxSlider->maxValue * 0.5f) {
        IsFinish = true;
        AdUtils::BaoXiangReward();
        gameObject().SetActive(false);
    }
}

FOAM_REFLECT(TreasureBoxManager, BoxSlider, MaxValue, LostSpeed, Increment, IsFinish)
FOAM_METHODS(TreasureBoxManager, OnClickOpenBox)
