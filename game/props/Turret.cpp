/*
 * Fires each volley as its own coroutine, with the aim kept in a local, so volleys that overlap do
 * not disturb each other. Shots leave at about 0, 0.1 and 0.2 s, and each reads the target and the
 * template afresh.
 */
#include "game/props/Turret.h"

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/props/ProjectileScript.h"

using engine::Vector3;

void Turret::Shoot(engine::Transform* target) {
    if (!target) return;
    StartCoroutine(Volley(target));
}

engine::Coroutine Turret::Volley(engine::Ref<engine::Transform> target) {
    // A target gone during the volley is aimed at where it was last seen.
    Vector3 aim = target->position();
    for (int i = 0; i < ShotsPerVolley; ++i) {
        if (target) aim = target->position();
        if (!bulletTemplate) co_return;
        engine::World& w = world();
        engine::GameObject& bullet =
            w.Instantiate(*bulletTemplate, transform().position(), engine::Quaternion::identity());
        float r1 = w.random().Range(-1.0f, 1.0f);
        float r2 = w.random().Range(-1.0f, 1.0f);
        // The offsets follow the world axes, not the line of fire: for a shot along X, r2 only
        // changes the distance and the spread is purely vertical.
        bullet.transform().LookAt(aim + Vector3::up() * r1 + Vector3::right() * r2);
        if (auto* body = bullet.GetComponent<engine::Rigidbody>())
            body->AddForce(bullet.transform().forward() * bulletSpeed);
        // Nothing is awaited since Instantiate, so the target is set before the bullet's first
        // frame.
        if (auto* projectile = bullet.GetComponent<ProjectileScript>()) {
            projectile->impactNormal = Vector3::up();
            projectile->target = target;
        }
        if (i > 0) bullet.SetLayer(ProjectileLayer);
        co_await engine::WaitForSeconds{ShotInterval};
    }
}

FOAM_REFLECT(Turret, bulletTemplate, bulletSpeed)
