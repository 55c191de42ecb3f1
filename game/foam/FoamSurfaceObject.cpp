/*
 * Turns physics callbacks and direct calls from the player code into one timestamped contact flag.
 * Enter and stay events refresh the stamp, and a trigger exit clears it at once. Collisions have
 * no exit handler here, so their contact ends by timeout. ControlPlayer reads the result through
 * PlayerInside and will not release a held key while it is true.
 */
#include "game/foam/FoamSurfaceObject.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/render/MeshFilter.h"
#include "game/player/ControlPlayer.h"

using namespace engine;

Transform* FoamSurfaceObject::VisualRoot() const {
    if (Transform* t = visualRoot.get()) return t;
    return &transform();
}

bool FoamSurfaceObject::PlayerInside() const {
    // Expiry is worked out on reading and playerInside itself stays set: a last contact at 10.0
    // counts through 10.25.
    return playerInside && world().time().time - lastPlayerContactTime <= PlayerContactGraceTime;
}

void FoamSurfaceObject::MarkPlayerContact() {
    playerInside = true;
    lastPlayerContactTime = world().time().time;
}

void FoamSurfaceObject::ForcePlayerInside(bool value) {
    if (value) {
        MarkPlayerContact();
        return;
    }
    playerInside = false;
    // Clearing the stamp along with the flag leaves no recent contact time behind.
    lastPlayerContactTime = NoContactTime;
}

void FoamSurfaceObject::Reset() {
    visualRoot = &transform();
    triggerCollider = GetComponent<Collider>();
}

void FoamSurfaceObject::Awake() {
    // Fills only empty references, so assigned ones survive, whereas Reset overwrites both.
    if (!visualRoot) visualRoot = &transform();
    if (!triggerCollider) triggerCollider = GetComponent<Collider>();
    if (!fitBoxColliderToMesh) return;
    // The cast gives null for a missing collider or another shape, which is then left unfitted.
    if (auto* box = dynamic_cast<BoxCollider*>(triggerCollider.get())) FitBoxColliderToMesh(*box);
}

void FoamSurfaceObject::FitBoxColliderToMesh(BoxCollider& boxCollider) {
    MeshFilter* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return;
    const Bounds& b = filter->mesh->bounds();
    float margin = std::max(colliderPadding, 0.0f);
    Vector3 size = b.size();
    boxCollider.SetCenter(b.center);
    // The padding is added once per axis, before the minimum: with 0.03, a size of 1 becomes 1.03,
    // and a flat 0 becomes 0.05.
    boxCollider.SetSize({std::max(size.x + margin, 0.05f), std::max(size.y + margin, 0.05f),
                         std::max(size.z + margin, 0.05f)});
}

bool FoamSurfaceObject::IsPlayerCollider(const Collider* other) {
    if (!other) return false;
    return other->GetComponentInParent<ControlPlayer>() || other->GetComponentInParent<CharacterController>();
}

bool FoamSurfaceObject::IsPlayerCollision(const Collision* collision) {
    return collision && IsPlayerCollider(collision->collider);
}

void FoamSurfaceObject::OnTriggerEnter(Collider& other) {
    if (IsPlayerCollider(&other)) MarkPlayerContact();
}

void FoamSurfaceObject::OnTriggerStay(Collider& other) {
    if (IsPlayerCollider(&other)) MarkPlayerContact();
}

void FoamSurfaceObject::OnTriggerExit(Collider& other) {
    // If another player collider is still inside, its next stay event sets the flag again.
    if (IsPlayerCollider(&other)) ForcePlayerInside(false);
}

void FoamSurfaceObject::OnCollisionEnter(Collision& collision) {
    if (IsPlayerCollision(&collision)) MarkPlayerContact();
}

void FoamSurfaceObject::OnCollisionStay(Collision& collision) {
    if (IsPlayerCollision(&collision)) MarkPlayerContact();
}

FOAM_REFLECT(FoamSurfaceObject, kind, visualRoot, triggerCollider, flattenedVisualRoot, fitBoxColliderToMesh,
             colliderPadding, playerInside, lastPlayerContactTime)
FOAM_METHODS(FoamSurfaceObject, MarkPlayerContact, ForcePlayerInside, Reset)
