/*
 * Calls the win panel's Finish each time a collider tagged Player enters; with no panel assigned,
 * nothing happens.
 */
#include "game/ui/FinishLine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/ui/WinPanel.h"

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (!winPanel || other.gameObject().tag() != "Player") return;
    winPanel->Finish();
}

FOAM_REFLECT(FinishLine, winPanel)
