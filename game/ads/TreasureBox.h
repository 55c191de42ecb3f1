// game/ads/TreasureBox.h — adverts on a timer: the box advert first after `boxFirstTime` seconds and
// then every `boxRepeatTime`, the black interstitial after `adFirstTime` and every `adRepeatTime`
// (each only when switched on). Its children are one box panel per orientation, re-picked after every
// host command message; the panel is shown by ShowBoxHanler (a button or animation calls it).
#pragma once

#include "engine/core/Component.h"

class TreasureBox final : public engine::Behaviour {
public:
    static engine::Ref<TreasureBox> Instance;

    void ShowBoxHanler();
    void RepeatBox();
    void RepeatAd();
    void SetOrientation();

    bool boxEnabled = false;
    int boxFirstTime = 180;   // seconds
    int boxRepeatTime = 120;  // seconds
    engine::Ref<engine::GameObject> boxPanel;
    bool adEnabled = false;
    int adFirstTime = 45;     // seconds
    int adRepeatTime = 45;    // seconds

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};
