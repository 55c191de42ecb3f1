#include "game/props/ConveyorBelt_script.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

using namespace engine;

void ConveyorBelt_script::OnCollisionEnter(Collision& collision) {
    if (collision.gameObject) onBelt.emplace_back(collision.gameObject);
}

void ConveyorBelt_script::OnCollisionExit(Collision& collision) {
    // One touch ends: the first entry of that object goes, a second touch keeps it on the belt.
    auto it = std::find_if(onBelt.begin(), onBelt.end(),
                           [&](const Ref<GameObject>& o) { return o.get() == collision.gameObject; });
    if (it != onBelt.end()) onBelt.erase(it);
}

void ConveyorBelt_script::Update() {
    // Entries of destroyed objects read as empty; they go with the list's next clean-up.
    std::erase_if(onBelt, [](const Ref<GameObject>& o) { return !o; });
    const Vector3 velocity = direction * speed;
    for (const Ref<GameObject>& o : onBelt) {
        if (auto* body = o->GetComponent<Rigidbody>()) body->SetVelocity(velocity);
    }
}

FOAM_REFLECT(ConveyorBelt_script, speed, direction, onBelt)
