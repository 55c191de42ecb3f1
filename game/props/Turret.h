// game/props/Turret.h — fires a volley of three bullets at a target, 0.1 s apart.
//
// Each bullet is made from `bulletTemplate` at the turret, aimed at the target with a random offset
// of up to one unit up or down and left or right, and pushed once with `bulletSpeed` along its
// forward direction (a force over one physics step: the template's mass and `bulletSpeed` set the
// muzzle speed). The bullet's ProjectileScript kills the target when the bullet goes. Shots two and
// three fly on the projectile layer; the first keeps the template's.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class Turret final : public engine::Behaviour {
public:
    static constexpr int ShotsPerVolley = 3;
    static constexpr float ShotInterval = 0.1f;  // seconds
    static constexpr int ProjectileLayer = 8;

    // Starts a volley at `target`; nothing when there is no target.
    void Shoot(engine::Transform* target);

    engine::Ref<engine::GameObject> bulletTemplate;  // scene: rigid body + ProjectileScript
    float bulletSpeed = 0;                           // scene: force along the bullet's forward

private:
    engine::Coroutine Volley(engine::Ref<engine::Transform> target);
};
