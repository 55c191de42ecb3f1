// game/ads/EyeManager.h — the eye-care reminder: every few minutes, while enabled (host command
// "EyePanel"), it shows the panel of the current orientation and a black interstitial. Its children
// are one panel per orientation (0 landscape, 1 portrait); the panel is re-picked, and every child
// hidden, after every host command message.
#pragma once

#include "engine/core/Component.h"

namespace APK {

class EyeManager final : public engine::Behaviour {
public:
    static engine::Ref<EyeManager> Instance;

    void ShowEye();
    void HideEye();
    void RepeatEye();
    void SetOrientation();

    float firstTime = 180;   // seconds to the first reminder
    float repeatTime = 120;  // seconds between reminders
    engine::Ref<engine::GameObject> eyePanel;
    bool Enabled = false;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace APK
