// game/ui/UIManager.h — the hub of the game scene's interface: the tip line, the loser panel, the shop
// events and the panels and buttons other parts switch.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/Text.h"

class UIManager final : public engine::Behaviour {
public:
    void ShowTipText(const std::string& str, float timer1);
    void HideTipText();
    void ResetTimeInter();
    void NoNetworkNoti();
    void CheckIfInterBtnAvailable() {}
    void Exit();
    void MoreGameBtn(const std::string& url);
    // The pause panel: Escape (the Android back key), a pad's Start or the window losing focus opens
    // it; the game stands still (time scale 0) until it is resumed.
    void TogglePause();
    void Pause();
    void Resume();
    // From the pause panel: a fresh run from the plaza.
    void BackToStart();

    // The scene's UI manager when it lives in `world`; nullptr otherwise (a manager of another world
    // counts as none).
    static UIManager* Of(engine::World& world);

    static engine::Ref<UIManager> instance;
    static bool ready;

    engine::Ref<engine::Transform> uiParent;
    engine::Ref<engine::GameObject> squidGameUI;
    engine::Ref<engine::GameObject> fightingUI;
    engine::Ref<engine::GameObject> playBtn;
    engine::Ref<engine::GameObject> mainControl;
    engine::Ref<engine::GameObject> noti;  // template of the no-network notice
    engine::Event<> BoughtItem;
    engine::Event<int> EquipPet;
    engine::Event<int> EquipClothes;
    engine::Ref<engine::GameObject> loser;
    float timeBeforeInter = 60;
    float delayInter = 0;
    float delayInterBtn = 25;
    float delayInterAfk = 25;
    engine::Ref<engine::GameObject> interAdsCD;
    engine::Ref<engine::GameObject> jumpBtn;
    engine::Ref<engine::GameObject> smashBtn;
    engine::Ref<engine::Text> countEnemy;
    engine::Ref<engine::Transform> SomeThingHolder;
    engine::Ref<engine::Text> tipText;
    engine::Ref<engine::GameObject> tipPlate;  // the backing behind the tip line, shown with a tip
    engine::Ref<engine::GameObject> pausePanel;
    bool paused = false;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    float timeScaleBeforePause_ = 1;
};
