/*
 * Sets up the map on its first enable in a fixed order: tag the spots, draw the ones to block,
 * place the obstacles, switch on the bots. Two independent chains follow. DelayStart calls itself
 * each second until the door sinks, and UpdateEnemyLeft counts catches until it reveals the exit
 * and hands over to BackToNormal.
 */
#include "game/minigames/hideandseek/HideNSeek.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/ui/UIManager.h"

using namespace engine;

void HideNSeek::OnEnable() {
    // The map is prepared once, when it is built. Enabling it again later (after it was switched
    // off) must not take another marker child off each spot: by then that child is an obstacle.
    if (prepared_) {
        // Goes on from the cd that was left. The IsInvoking test keeps a second chain from
        // starting beside a pending one, which would count down two a second.
        if (cd > 0 && !IsInvoking("DelayStart")) Invoke("DelayStart", 1);
        return;
    }
    prepared_ = true;
    ListSpawnPos.clear();
    ListChoosenSpawnPos.clear();
    killed = 0;
    GetDataMap();
    ShowCounter(CounterText());
    if (cdTxt) cdTxt->text = std::to_string(cd);
    Invoke("DelayStart", 1);
}

void HideNSeek::OnDisable() {
    TweenSystem& tweens = TweenSystem::Of(world());
    // The portal's bob below loops without end, so it has no finish of its own and must be stopped
    // here.
    if (door) tweens.KillTweensOf(door.get());
    if (portalOut && portalOut->transform().childCount() > 1)
        tweens.KillTweensOf(&portalOut->transform().GetChild(1));
}

void HideNSeek::GetDataMap() {
    if (!SpawnPos) return;
    World& w = world();
    for (int i = 0; i < SpawnPos->childCount(); ++i) {
        Transform& spot = SpawnPos->GetChild(i);
        spot.gameObject().SetTag("HidePos");
        if (spot.childCount() > 0) w.Destroy(&spot.GetChild(0).gameObject());  // the editor's marker
        ListSpawnPos.emplace_back(&spot);
    }
    if (ListSpawnPos.size() >= 2) {
        // Whole-number division: 5 spots give 2 obstacles and leave 3 free.
        size_t obstacles = ListSpawnPos.size() / 2;
        for (size_t n = 0; n < obstacles; ++n) {
            int index = w.random().Range(0, static_cast<int>(ListSpawnPos.size()));
            // Held in its own Ref because the erase below removes the list entry. Erasing also
            // keeps a spot from being drawn twice, and the next Range follows the shorter list.
            Ref<Transform> spot = ListSpawnPos[static_cast<size_t>(index)];
            spot->gameObject().SetTag("NotAvailable");
            ListChoosenSpawnPos.push_back(spot);
            ListSpawnPos.erase(ListSpawnPos.begin() + index);
        }
    }
    SpawnObject();
}

void HideNSeek::SpawnObject() {
    World& w = world();
    std::vector<GameObject*> templates;
    // Empty entries are dropped first, so every draw below yields a real template.
    for (const auto& o : Obstacle)
        if (o) templates.push_back(o.get());
    if (!templates.empty()) {
        for (const auto& spot : ListChoosenSpawnPos) {
            if (!spot) continue;
            GameObject& pick = *templates[static_cast<size_t>(w.random().Range(0, static_cast<int>(templates.size())))];
            w.Instantiate(pick, spot->position(), pick.transform().localRotation(), spot.get());
        }
    }
    // Comes last because an active bot searches by tag in its Update; the blocked spots must be
    // marked by then.
    if (botHolder) botHolder->SetActive(true);
}

void HideNSeek::DelayStart() {
    // The door starts one step after 0 is shown: from cd = 7 the steps at 1 to 7 s count down to
    // 0, and the one at 8 s lands here.
    if (cd <= 0) {
        if (door)
            TweenSystem::Of(world())
                .LocalMoveYTo(door, door->localPosition().y - DoorDrop, 1)
                .SetEase(Ease::Linear);
        return;
    }
    --cd;
    if (cdTxt) cdTxt->text = std::to_string(cd);
    Invoke("DelayStart", 1);
}

std::string HideNSeek::CounterText() const {
    return "捕获 " + std::to_string(killed) + " / " + std::to_string(TargetToKill);
}

void HideNSeek::ShowCounter(const std::string& text) {
    if (UIManager* ui = UIManager::Of(world()); ui && ui->countEnemy) ui->countEnemy->text = text;
}

void HideNSeek::UpdateEnemyLeft() {
    // Catches past the target (a bot already hit as the last one fell) change nothing.
    if (killed >= TargetToKill) return;
    // With a target of 10, catches 1 to 9 only refresh the text. The tenth goes on to the exit,
    // and the guard above keeps that from happening twice.
    ++killed;
    if (killed < TargetToKill) {
        ShowCounter(CounterText());
        return;
    }
    UIManager* ui = UIManager::Of(world());
    // The controls are off while the escape camera shows; the BackToNormal scheduled at the end
    // restores both.
    if (ui && ui->mainControl) ui->mainControl->SetActive(false);
    if (camEscape) camEscape->SetActive(true);
    ShowCounter("");
    if (portalOut) {
        portalOut->SetActive(true);
        if (portalOut->transform().childCount() > 1) {
            Transform& bob = portalOut->transform().GetChild(1);
            TweenSystem::Of(world())
                .LocalMoveYTo(bob, bob.localPosition().y - PortalBobHeight, 1)
                .SetEase(Ease::Linear)
                .SetLoops(-1, LoopType::Yoyo);
        }
    }
    Invoke("BackToNormal", EscapeCameraSeconds);
}

void HideNSeek::BackToNormal() {
    UIManager* ui = UIManager::Of(world());
    if (ui && ui->mainControl) ui->mainControl->SetActive(true);
    if (camEscape) camEscape->SetActive(false);
}

FOAM_REFLECT(HideNSeek, Obstacle, SpawnPos, ListSpawnPos, ListChoosenSpawnPos, botHolder, door, cdTxt, cd, portalOut,
             camEscape, TargetToKill, killed)
FOAM_METHODS(HideNSeek, GetDataMap, SpawnObject, DelayStart, UpdateEnemyLeft, BackToNormal)
