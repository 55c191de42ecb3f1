/*
 * Prepares the glass bridge and releases the bots waiting for it. Awake draws one holding position
 * per row and stamps the result on the panels, which then act on it without asking the manager.
 * Independently, the first Game2 event sets `start` and gives the waiting bots their target.
 */
#include "game/minigames/bridge/BridgeGameManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/bots/BotController.h"
#include "game/minigames/bridge/GlassPanel.h"

using Framework::EventDispatcher;
using Framework::EventID;

void BridgeGameManager::Awake() { DrawPanels(); }

void BridgeGameManager::Start() {
    // Picking weights per row group; kept with the bridge for tuning, the bots draw evenly.
    rates1 = {34, 33, 33};
    rates2 = {40, 30, 30};
    rates3 = {30, 40, 30};
    rates4 = {30, 30, 40};
    rates5 = {50, 25, 25};
}

void BridgeGameManager::OnEnable() {
    EventDispatcher::Instance(world()).RegisterListener(EventID::Game2, {this, &BridgeGameManager::SetUp});
}

void BridgeGameManager::OnDisable() {
    if (!EventDispatcher::HasInstance(world())) return;
    EventDispatcher::Instance(world()).RemoveListener(EventID::Game2, {this, &BridgeGameManager::SetUp});
}

void BridgeGameManager::SetUp(const Framework::EventParam&) {
    // Later Game2 posts are ignored, so bots added to the list after the first one need a direct
    // SendContestants call.
    if (start) return;
    start = true;
    engine::Log("Game 2 started");
    SendContestants();
}

void BridgeGameManager::SendContestants() {
    // Without an entry the list is kept, so a later call can still send the bots; after a
    // successful send it is emptied and nobody is redirected twice.
    if (!entry) return;
    for (auto& bot : contestants)
        if (bot) bot->target = entry;
    contestants.clear();
}

void BridgeGameManager::DrawPanels() {
    // -1 stays for a row whose reference is empty, keeping answers aligned with bridgseCollection
    // by index.
    answers.assign(bridgseCollection.size(), -1);
    for (size_t r = 0; r < bridgseCollection.size(); ++r) {
        engine::Transform* row = bridgseCollection[r].get();
        if (!row) continue;
        int holds = world().random().Range(0, PanelsPerRow);
        answers[r] = holds;
        for (int i = 0; i < PanelsPerRow && i < row->childCount(); ++i) {
            auto* panel = row->GetChild(i).gameObject().GetComponent<GlassPanel>();
            if (!panel) continue;
            // Rows count from 1 here but from 0 in `answers`. If r = 2 draws 1, its panels get row
            // 3, and indices 0 and 2 are fragile. `broken` is not touched, so a new draw does not
            // mend a panel.
            panel->row = static_cast<int32_t>(r + 1);
            panel->index = i;
            panel->fragile = i != holds;
        }
    }
}

// Goes depth first through the children; an object without any ends the recursion.
void BridgeGameManager::SetGameLayerRecursive(engine::GameObject& object, int layer) {
    object.SetLayer(layer);
    engine::Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) {
        engine::GameObject& child = t.GetChild(i).gameObject();
        child.SetLayer(layer);
        SetGameLayerRecursive(child, layer);
    }
}

FOAM_REFLECT(BridgeGameManager, bridgseCollection, rooms, answers, rates1, rates2, rates3, rates4, rates5, map, start,
             contestants, entry)
FOAM_METHODS(BridgeGameManager, DrawPanels, SendContestants)
