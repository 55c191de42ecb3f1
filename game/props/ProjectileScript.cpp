/*
 * Runs a shot from its launch effects to the death of its target. Start spawns the effects, the
 * first trigger touch plays the impact and destroys the object, and OnDestroy calls Die on the
 * target. The kill therefore hangs on the projectile's destruction, whatever caused it, and not on
 * the touch itself.
 */
#include "game/props/ProjectileScript.h"

#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/ParticleEffect.h"
#include "game/state/Stats.h"

using engine::Vector3;

void ProjectileScript::Start() {
    engine::World& w = world();
    engine::Transform& self = transform();
    // The field changes from the template to the spawned child, so the impact code searches and
    // destroys the instance.
    if (projectileParticle)
        projectileParticle = &w.Instantiate(*projectileParticle, self.position(), self.rotation(), &self);
    if (muzzleParticle) {
        engine::GameObject& muzzle = w.Instantiate(*muzzleParticle, self.position(), self.rotation());
        w.Destroy(&muzzle, MuzzleLifetime);
    }
    // Taken once at launch; the impact effect appears here even if the target has moved since.
    if (target) targetPos = target->position();
}

void ProjectileScript::Update() {
    if (targetDied_ || !target) return;
    // Latched: a target seen dead during the flight is spared by OnDestroy even if it is alive
    // again by then.
    if (auto* s = target->gameObject().GetComponent<Stats>(); s && s->dead) targetDied_ = true;
}

void ProjectileScript::Linger(engine::Transform& effect, float seconds) {
    // Detached first, so that the effect does not go with its parent.
    effect.SetParent(nullptr);
    world().Destroy(&effect.gameObject(), seconds);
}

void ProjectileScript::OnTriggerEnter(engine::Collider&) {
    // Several contacts can arrive in the step of the first touch: one impact only.
    if (impacted_) return;
    impacted_ = true;
    engine::World& w = world();
    engine::Transform& self = transform();
    if (impactParticle) {
        engine::GameObject& impact =
            w.Instantiate(*impactParticle, targetPos + Vector3{0, ImpactRaise, 0},
                          engine::Quaternion::FromToRotation(Vector3::up(), impactNormal));
        w.Destroy(&impact, ImpactLifetime);
    }
    if (projectileParticle) {
        for (const auto& trail : trailParticles) {
            if (!trail) continue;
            // A trail detached here is no longer a child, so the loop further down does not meet
            // it.
            if (engine::Transform* t = self.Find(projectileParticle->name() + "/" + trail->name()))
                Linger(*t, TrailLinger);
        }
        w.Destroy(projectileParticle.get(), TrailLinger);
    }
    // The children are still searched after this call, so the code relies on the object not being
    // removed at once.
    w.Destroy(&gameObject());
    // The flight effects fade on their own instead of vanishing with the bullet; the first trail
    // goes with it.
    bool keptTrail = false;
    for (engine::ParticleEffect* effect : gameObject().GetComponentsInChildren<engine::ParticleEffect>(true)) {
        if (&effect->gameObject() == &gameObject()) continue;
        if (!keptTrail && effect->gameObject().name().find("Trail") != std::string::npos) {
            keptTrail = true;
            continue;
        }
        Linger(effect->transform(), EffectLinger);
    }
}

void ProjectileScript::OnDestroy() {
    // A character switched off (or a scene going away) is not shot.
    if (targetDied_ || !target || !target->gameObject().activeInHierarchy()) return;
    stats = target->gameObject().GetComponent<Stats>();
    // The `dead` check keeps Die from running again on a target that something else has already
    // killed.
    if (stats && !stats->dead) stats->Die();
}

FOAM_REFLECT(ProjectileScript, impactParticle, projectileParticle, muzzleParticle, trailParticles, target, targetPos,
             impactNormal, noAttack, stats)
