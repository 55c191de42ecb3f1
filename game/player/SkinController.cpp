/*
 * Shows the models of one skin id and follows later equip events. Start subscribes and applies the
 * saved skin; disabling drops the listener, and the next enable subscribes again without
 * reapplying the saved skin.
 */
#include "game/player/SkinController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "game/state/SavedKeys.h"
#include "game/ui/UIManager.h"

using namespace engine;

namespace {

void ShowOnly(Transform* holder, int id) {
    if (!holder) return;
    for (int i = 0; i < holder->childCount(); ++i) holder->GetChild(i).gameObject().SetActive(i == id);
}

}  // namespace

void SkinController::Start() {
    started_ = true;
    Subscribe();
    ChangeSkin(SavedKeys::Get(world(), SavedKeys::SkinUsing));
}

// Listening again on every enable: a controller disabled once would otherwise miss every later equip.
void SkinController::OnEnable() {
    // Until Start has run, the first subscription is left to it.
    if (started_) Subscribe();
}

void SkinController::OnDisable() {
    if (listeningTo_) listeningTo_->EquipClothes.RemoveListenersOf(this);
    listeningTo_ = nullptr;
}

void SkinController::Subscribe() {
    UIManager* ui = UIManager::Of(world());
    // Start and OnEnable both come here, so this check prevents a second listener on the same
    // manager.
    if (!ui || listeningTo_.get() == ui) return;
    ui->EquipClothes.AddListener([this](int id) { ChangeSkin(id); }, this);
    listeningTo_ = ui;
}

void SkinController::ChangeSkin(int id) {
    ShowOnly(ao.get(), id);
    ShowOnly(quan.get(), id);
}

FOAM_REFLECT(SkinController, toc, ao, quan)
FOAM_METHODS(SkinController, ChangeSkin)
