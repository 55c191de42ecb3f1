// game/ads/CDInter.h — the countdown before an interstitial: a label counting whole seconds down from
// 5 ("4s" … "0s", then below zero if it stays up) and a fill draining over 5 seconds.
#pragma once

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

class CDInter final : public engine::Behaviour {
public:
    static constexpr float CountSeconds = 5;

    engine::Ref<engine::Text> CDText;  // the label on child 0
    engine::Ref<engine::Image> fill;   // the image on child 1
    float temp = 0;                    // seconds left

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Tween fillTween_;
};
