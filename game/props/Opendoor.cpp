/*
 * Turns trigger enter and exit into animator triggers.
 */
#include "game/props/Opendoor.h"

#include "engine/core/Reflect.h"

void Opendoor::Start() {
    // An animator assigned beforehand stays when the object has none.
    if (auto* own = GetComponent<engine::Animator>()) anim = own;
}

void Opendoor::OnTriggerEnter(engine::Collider& /*other*/) {
    if (anim) anim->SetTrigger("Open");
}

void Opendoor::OnTriggerExit(engine::Collider& /*other*/) {
    if (anim) anim->SetTrigger("Close");
}

FOAM_REFLECT(Opendoor, anim)
