// game/ui/TutorialController.h — the size-slider tutorial: a pointing finger that slides towards one
// end of the size slider, and a dimming overlay shown while a tutorial holds the player's attention.
//
// Tutorial 0 asks for the slider's minimum (the `min` point), tutorial 1 for its maximum (`max`).
// Reaching either end of the slider ends the tutorial; reaching the minimum saves "tut0" = 1 and the
// maximum "tut1" = 1, after which the matching CheckTut trigger never starts it again.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace engine {
class Slider;
}

class TutorialController final : public engine::Behaviour {
public:
    // Starts tutorial `id` (0 or 1; other ids do nothing). With the slider already at the target end
    // only the lock is set: it stays until the slider next reaches an end.
    void ShowTut(int id);
    // Bound to the size slider's value-changed event (the slider is passed as the sender).
    void OnSliderValueChanged(engine::Slider* slider);
    // The player left tutorial `id`'s area without doing it: the finger, caption and dimming go, and
    // the tutorial can start again the next time the area is entered.
    void LeaveTut(int id);

    static engine::Ref<TutorialController> i;  // the scene's tutorial, set at creation
    static bool Lock;                          // a tutorial holds the player's attention

    engine::Ref<engine::Transform> scalingBtn;  // the size slider's handle
    engine::Ref<engine::Transform> fingy;       // the pointing-finger image
    engine::Ref<engine::Slider> slider;         // the size slider
    engine::Ref<engine::Transform> min;         // where the finger points for tutorial 0
    engine::Ref<engine::Transform> max;         // where the finger points for tutorial 1
    engine::Ref<engine::GameObject> BackGround; // the dimming overlay
    engine::Ref<engine::Text> caption;          // the line saying what to do
    int showing = -1;                           // the tutorial on screen, -1 for none

    static constexpr float kFingerMoveTime = 1.0f;  // seconds per slide of the finger

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void HideFinger();
};
