/*
 * Runs a countdown that hides three doors for a moment when it ends. The trigger only sets isCD
 * through Enter; Update does the timing and calls SwitchDoors.
 */
#include "game/minigames/puzzle/WhichDoor.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Text.h"

void WhichDoor::Enter(engine::Component& body) {
    if (body.gameObject().tag() != "Player" || isCD) return;
    isCD = true;
}

void WhichDoor::OnTriggerEnter(engine::Collider& other) { Enter(other); }

void WhichDoor::Update() {
    if (!isCD) {
        // Refilled while idle, so every countdown starts from the full 10 s.
        cd = Countdown;
        if (CDTxt) CDTxt->text = "";
        return;
    }
    if (cd > 0) {
        cd -= world().time().deltaTime;
        // The cast cuts off the fraction: 9.98 shows "9s", and the last second shows "0s".
        if (CDTxt) CDTxt->text = std::to_string(static_cast<int>(cd)) + "s";
        return;
    }
    isCD = false;
    SwitchDoors();
}

void WhichDoor::SwitchDoors() {
    engine::World* w = &world();
    auto& tweens = engine::TweenSystem::Of(*w);
    for (engine::Transform* t : {&transform(), WrongDoor1.get(), WrongDoor2.get()}) {
        if (!t) continue;
        // Read before shrinking, so each door returns at its own size. The doors are back after 2
        // s and a new countdown takes 10, so this does not pick up the zero size.
        const engine::Vector3 size = t->localScale();
        tweens.ScaleTo(*t, engine::Vector3::zero(), 0).OnComplete([t = engine::Ref<engine::Transform>(t), size, w] {
            if (t) engine::TweenSystem::Of(*w).ScaleTo(*t, size, 0).SetDelay(SwitchBack);
        });
    }
}

FOAM_REFLECT(WhichDoor, CDTxt, WrongDoor1, WrongDoor2, isCD, cd)
