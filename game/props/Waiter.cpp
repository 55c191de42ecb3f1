/*
 * Reacts to bodies of any tag, and calls SetActive only when waiter2's own flag would change.
 */
#include "game/props/Waiter.h"

#include "engine/core/Reflect.h"

void Waiter::OnTriggerEnter(engine::Collider& /*other*/) {
    if (waiter2 && !waiter2->activeSelf()) waiter2->SetActive(true);
}

void Waiter::OnTriggerExit(engine::Collider& /*other*/) {
    if (waiter2 && waiter2->activeSelf()) waiter2->SetActive(false);
}

FOAM_REFLECT(Waiter, waiter1, waiter2)
