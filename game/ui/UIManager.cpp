#include "game/ui/UIManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "game/economy/GameManager.h"

using namespace engine;

Ref<UIManager> UIManager::instance;
bool UIManager::ready = false;

UIManager* UIManager::Of(World& world) {
    UIManager* ui = instance.get();
    return ui && &ui->world() == &world ? ui : nullptr;
}

void UIManager::Awake() {
    HideTipText();
    instance = this;
    ResetTimeInter();
}

void UIManager::ShowTipText(const std::string& str, float timer1) {
    if (tipText) tipText->text = str;
    if (tipPlate) tipPlate->SetActive(!str.empty());
    // Earlier hides stay scheduled: a tip shown soon after another goes when the first one's time is up.
    Invoke("HideTipText", timer1);
}

void UIManager::HideTipText() {
    if (tipText) tipText->text.clear();
    if (tipPlate) tipPlate->SetActive(false);
}

void UIManager::ResetTimeInter() {
    if (interAdsCD) interAdsCD->SetActive(false);
}

void UIManager::NoNetworkNoti() {
    if (noti) world().Instantiate(*noti, uiParent.get());
}

void UIManager::Exit() {
    if (GameManager* gm = GameManager::instance.get(); gm && &gm->world() == &world()) gm->SavePlayTime();
    Application::Of(world()).Quit();
}

void UIManager::MoreGameBtn(const std::string& url) { Application::Of(world()).OpenURL("market://details?id=" + url); }

FOAM_REFLECT(UIManager, uiParent, squidGameUI, fightingUI, playBtn, mainControl, noti, loser, timeBeforeInter,
             delayInter, delayInterBtn, delayInterAfk, interAdsCD, jumpBtn, smashBtn, countEnemy, SomeThingHolder,
             tipText, tipPlate)
FOAM_METHODS(UIManager, HideTipText, ResetTimeInter, NoNetworkNoti, CheckIfInterBtnAvailable, Exit,
             MoreGameBtn)
