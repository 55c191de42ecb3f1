// game/ui/ReviveUI.h — the 5-second countdown of the loser panel's revive offer.
//
// Sits on the countdown object inside the revive offer (its parent object). Each enable restarts the
// clock at 5 s with a full ring; every frame the ring empties and the label shows the whole seconds
// left ("4s" on the first frame, "0s" during the last second). When the time is up BackToHome is
// shown and the offer hidden, and `isFrist` is set for good: the offer runs out once per scene load.
#pragma once

#include "engine/core/Component.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class ReviveUI final : public engine::Behaviour {
public:
    void Iiiii() {}

    static constexpr float kDuration = 5.0f;  // seconds of the offer

    engine::Ref<engine::Image> fill;        // the ring, filled with the share of time left
    engine::Ref<engine::Text> timeTxt;      // "4s" … "0s"
    float time = 5;                         // seconds left
    engine::Ref<engine::GameObject> BackToHome;
    bool isFrist = false;                   // the offer has run out (never cleared)

protected:
    void OnEnable() override;
    void Update() override;
};
