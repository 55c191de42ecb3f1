/*
 * Runs a repeating timer from Awake on and lets Enabled decide at each tick whether the reminder
 * appears. Toggling Enabled therefore does not restart the schedule: with the default times the
 * ticks come at 180, 300 and 420 seconds.
 */
#include "game/ads/EyeManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/ads/AdUtils.h"
#include "game/ads/AutoAdSettings.h"
#include "game/ads/OrientationPanels.h"

namespace APK {

engine::Ref<EyeManager> EyeManager::Instance;

void EyeManager::Awake() {
    Instance = this;
    world().DontDestroyOnLoad(gameObject());
    // Overrides a value set on the component, so the reminder stays off until something switches
    // it on.
    Enabled = false;
    world().InvokeRepeating(*this, "RepeatEye", firstTime, repeatTime);
    // The subscription covers later changes only; the direct call after it picks the first panel.
    AutoAdSettings::SubscribeRefresh(*this, &EyeManager::SetOrientation);
    SetOrientation();
}

void EyeManager::OnDestroy() { AutoAdSettings::UnsubscribeRefresh(this); }

void EyeManager::SetOrientation() { eyePanel = PickOrientationPanel(*this); }

void EyeManager::RepeatEye() {
    engine::Log("RepeatEye");
    if (Enabled) ShowEye();
}

void EyeManager::ShowEye() {
    engine::Log("ShowEye");
    if (eyePanel) eyePanel->SetActive(true);
    AdUtils::ShowBlackAd();
}

void EyeManager::HideEye() {
    engine::Log("HideEye");
    if (eyePanel) eyePanel->SetActive(false);
}

}  // namespace APK

// RepeatEye is scheduled by its name in Awake, so a rename has to be made here and there alike.
FOAM_REFLECT(APK::EyeManager, firstTime, repeatTime, eyePanel, Enabled)
FOAM_METHODS(APK::EyeManager, ShowEye, HideEye, RepeatEye, SetOrientation)
