// game/props/ProjectileScript.h — a turret's bullet: its effects, and the kill when it goes.
//
// When it first starts the bullet puts its flight effect on itself, flashes the muzzle effect for
// 1.5 s and notes where the target stood. The first touch of its trigger volume with anything shows
// the impact effect at that spot (0.3 above it, turned to `impactNormal`), lets the trails and
// effects linger a few seconds on their own and destroys the bullet. However the bullet goes (a
// touch, a timed destroy, the end of the scene), a target that still exists, has Stats and is alive
// dies then, unless the target died while the bullet was on its way: a character shot down and back
// at its checkpoint is not killed again by the rest of the volley that was already in the air.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class Stats;

class ProjectileScript final : public engine::Behaviour {
public:
    static constexpr float MuzzleLifetime = 1.5f;      // seconds
    static constexpr float TrailLinger = 3.0f;         // seconds after the impact
    static constexpr float ImpactLifetime = 5.0f;
    static constexpr float EffectLinger = 2.0f;
    static constexpr float ImpactRaise = 0.3f;         // [Units: wu] above the target's spot

    // Effect templates; the flight effect is replaced by its instance once made.
    engine::Ref<engine::GameObject> impactParticle;
    engine::Ref<engine::GameObject> projectileParticle;
    engine::Ref<engine::GameObject> muzzleParticle;
    std::vector<engine::Ref<engine::GameObject>> trailParticles;  // children of the flight effect, by name
    engine::Ref<engine::Transform> target;   // set by the turret before the bullet's first frame
    engine::Vector3 targetPos;
    engine::Vector3 impactNormal{0, 1, 0};
    bool noAttack = false;                   // kept for the scene; the bullet always attacks
    engine::Ref<Stats> stats;                // scratch

    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Linger(engine::Transform& effect, float seconds);
    bool impacted_ = false;
    bool targetDied_ = false;  // the target was seen dead since the bullet was fired
};
