#include "game/ui/WinPanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Text.h"
#include "engine/core/World.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/GameManager.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"

using namespace engine;

namespace {
Ref<WinPanel> current;
}

WinPanel* WinPanel::Of(World& world) {
    WinPanel* p = current.get();
    return p && &p->world() == &world ? p : nullptr;
}

void WinPanel::Awake() {
    current = this;
    if (panel) panel->SetActive(false);
}

void WinPanel::Update() {
    // The run starts with the play button; until then nothing counts.
    if (!finished && GameManager::started && startTime_ < 0) BeginRun();
}

void WinPanel::BeginRun() {
    startTime_ = world().time().time;
    GameManager* gm = GameManager::instance.get();
    startMoney_ = gm ? GameManager::money : 0;
}

void WinPanel::Finish() {
    // Only a run in progress finishes. A game launched where the last one stopped, on the finish line,
    // starts inside the finish volume before play is pressed: that is no finish.
    if (finished || !GameManager::started) return;
    finished = true;
    GameManager* gm = GameManager::instance.get();
    if (startTime_ < 0) BeginRun();
    runTime = world().time().time - startTime_;
    runCoins = std::max(0.0, GameManager::money - startMoney_);
    // The clock stops while the panel is up; the play time is saved as it stands.
    GameManager::started = false;
    if (gm) gm->SavePlayTime();
    if (timeTxt) timeTxt->text = CurrencyManager::ConvertTime2(static_cast<int>(runTime));
    if (coinsTxt) coinsTxt->text = "+" + text::Double(std::floor(runCoins));
    if (gatesBtn) gatesBtn->SetActive(static_cast<bool>(gatesPoint));
    if (panel) panel->SetActive(true);
}

void WinPanel::Close() {
    if (panel) panel->SetActive(false);
    finished = false;
    GameManager::started = true;
    BeginRun();
}

void WinPanel::PlayAgain() {
    if (!finished) return;
    // A fresh run from the start: the checkpoint goes back to the plaza, not the finish.
    if (player) player->ResetGame();
    Close();
}

void WinPanel::OnToTheGates() {
    if (!finished || !gatesPoint) return;
    if (Stats* s = player.get()) {
        const engine::Vector3 arrival = gatesPoint->position();
        // The hub becomes the checkpoint: a fall there, or the next launch, comes back to the gates
        // rather than onto the finish line (whose volume would end the run again).
        s->checkpoint = arrival;
        s->SaveCheckPoint();
        if (ControlPlayer* control = s->control.get()) {
            control->Teleport(arrival);
            control->SaveLastPosition(arrival);
        } else {
            s->transform().SetPosition(arrival);
        }
    }
    Close();
}

FOAM_REFLECT(WinPanel, panel, timeTxt, coinsTxt, gatesBtn, gatesPoint, player, finished, runTime, runCoins)
FOAM_METHODS(WinPanel, Finish, PlayAgain, OnToTheGates, BeginRun)
