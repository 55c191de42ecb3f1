#include "game/ui/UIManager.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "game/economy/GameManager.h"
#include "game/state/Stats.h"
#include "game/ui/WinPanel.h"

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
    if (pausePanel) pausePanel->SetActive(false);
    // Losing the window's focus (or going to the background) pauses; coming back leaves the panel up.
    Input::Of(world()).onPauseChanged.AddListener([this](bool lost) { if (lost) Pause(); }, this);
}

void UIManager::OnDestroy() {
    Input::Of(world()).onPauseChanged.RemoveListenersOf(this);
    if (paused) world().time().timeScale = timeScaleBeforePause_;
}

void UIManager::Update() {
    if (Input::Of(world()).GetKeyDown(KeyCode::Escape)) TogglePause();
}

void UIManager::TogglePause() {
    if (paused) Resume();
    else Pause();
}

void UIManager::Pause() {
    if (paused || !pausePanel) return;
    paused = true;
    timeScaleBeforePause_ = world().time().timeScale;
    world().time().timeScale = 0;
    pausePanel->SetActive(true);
    if (GameManager* gm = GameManager::instance.get(); gm && &gm->world() == &world()) gm->SavePlayTime();
}

void UIManager::Resume() {
    if (!paused) return;
    paused = false;
    world().time().timeScale = timeScaleBeforePause_;
    if (pausePanel) pausePanel->SetActive(false);
}

void UIManager::BackToStart() {
    Resume();
    // From the finish the win panel's own way back also closes the panel and starts the clock again;
    // a bare reset would leave the character at the start under a panel with the clock stopped.
    if (WinPanel* win = WinPanel::Of(world()); win && win->finished) {
        win->PlayAgain();
        return;
    }
    if (GameObject* player = world().FindWithTag("Player"))
        if (auto* stats = player->GetComponent<Stats>()) stats->ResetGame();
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
             tipText, tipPlate, pausePanel, paused)
FOAM_METHODS(UIManager, HideTipText, ResetTimeInter, NoNetworkNoti, CheckIfInterBtnAvailable, Exit,
             MoreGameBtn, TogglePause, Pause, Resume, BackToStart)
