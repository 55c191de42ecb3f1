/*
 * Forwards the player's entry into and exit from a trigger volume to the shared
 * TutorialController, passing this volume's id.
 */
#include "game/ui/CheckTut.h"

#include "engine/core/Reflect.h"
#include "engine/physics/Collider.h"
#include "game/state/SavedKeys.h"
#include "game/ui/TutorialController.h"

using namespace engine;

void CheckTut::OnTriggerEnter(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (TutorialController::Lock || SavedKeys::GetTut(world(), id) == 1) return;
    if (TutorialController::i) TutorialController::i->ShowTut(id);
}

void CheckTut::OnTriggerExit(Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    // Lock needs no test here, because LeaveTut ignores an id that is not the one showing.
    if (TutorialController::i) TutorialController::i->LeaveTut(id);
}

FOAM_REFLECT(CheckTut, id)
