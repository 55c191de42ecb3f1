/*
 * Decides what happens when a contestant touches a panel: a fragile one breaks and announces it, a
 * holding one marks the bot as having chosen right.
 */
#include "game/minigames/bridge/GlassPanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/bots/BotController.h"
#include "game/events/EventDispatcherExtension.h"
#include "game/state/Stats.h"

// Glass switched off by other means also counts as broken.
bool GlassPanel::LooksBroken() const { return broken || (glass && !glass->activeSelf()); }

bool GlassPanel::Break() {
    if (!fragile || broken) return false;
    // Set before the event goes out, so a listener that calls Break again gets false and no second
    // post. Row 3, index 1 is posted as 31.
    broken = true;
    if (glass) glass->SetActive(false);
    if (hole) hole->SetActive(true);
    engine::Log("Glass {} broke", Identifier());
    Framework::EventDispatcherExtension::PostEvent(*this, Framework::EventID::ReChoose,
                                                   Framework::EventParam(Identifier()));
    return true;
}

void GlassPanel::Land(engine::Component& character) {
    engine::GameObject& who = character.gameObject();
    Stats* stats = who.GetComponent<Stats>();
    // Only contestants weigh on the glass; bullets, props and dead bodies on their way down do not.
    if (!stats || stats->dead) return;
    if (fragile) {
        // A bot landing here keeps its chooseRight value; only a holding panel sets it.
        Break();
        return;
    }
    if (auto* bot = who.GetComponent<BotController>()) bot->chooseRight = true;
}

void GlassPanel::OnTriggerEnter(engine::Collider& other) {
    if (broken) return;
    Land(other);
}

FOAM_REFLECT(GlassPanel, row, index, fragile, broken, glass, hole)
FOAM_METHODS(GlassPanel, Break)
