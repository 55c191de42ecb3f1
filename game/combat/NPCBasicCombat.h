// game/combat/NPCBasicCombat.h — a brawl fighter's health, punches, hit reaction and death.
//
// A fighter (tagged "Enemy", next to NPCBasicMovement, a rigid body, a capsule and an animator) fights
// whichever opponent is nearest: another living fighter or the player, the player only when strictly
// nearer. Within PunchRange it stops and punches its combo with random pauses; farther (or stunned) it
// walks into the opponent. Its clips call DashToEnemy, Attack(knockback) and ExitAttack by name. At 0
// health it goes limp and, PostMortemDelay seconds later, is removed at once and the arena recounts.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AttackSO.h"

namespace engine {
class Collider;
struct Collision;
}
class NPCBasicMovement;

class NPCBasicCombat final : public engine::Behaviour {
public:
    static constexpr float PunchRange = 1.5f;      // world units, inclusive
    static constexpr float WalkSpeed = 5;          // world units/s while pushing into the opponent
    static constexpr float KnockbackScale = 1.5f;  // velocity = knockback × this
    static constexpr float PostMortemDelay = 3;    // seconds from death to removal
    static constexpr float MinPauseAfterCombo = 1.5f, MaxPauseAfterCombo = 2;  // seconds, re-drawn

    void TakeDamage(engine::Transform* ObjectDmg, float forceKnockBack, float _reduceHp);
    void FindClosestEnemy();
    void Dead();
    void EndCombo();
    // Animation events of the punch clips.
    void DashToEnemy();
    void Attack(float forceKnockBack);
    void ExitAttack();
    void Step() {}
    void StrongAttack() {}
    // Slides along what it bumps into: the velocity loses its part along the first contact's normal.
    void OnCollisionEnter(engine::Collision& collision) override;

    std::vector<std::shared_ptr<const AttackSO>> punch;  // the combo
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<NPCBasicMovement> _movement;
    engine::Ref<engine::Transform> closetTarget;  // the opponent being fought
    engine::Ref<engine::Animator> anim;
    int32_t currentPunch = 0;
    float timeDelayAttack = 1;  // seconds between punches, at least
    float tempTimeAttack = 0;   // time of the last punch or combo end
    float radius = 8;           // world units in which opponents are noticed
    engine::LayerMask targetMask;  // fighters' and player's layers
    std::vector<engine::Collider*> rangeChecks;  // the last range check; valid for the frame only
    engine::Vector3 addForce;   // knockback of the next physics step
    int32_t limitTimeGetHit = 2;
    int32_t currentTimeGetHit = 0;
    float delayAfterGetTooMuchHit = 1.5f;
    float tempDelayAfterGetHit = 0;
    bool isGotHit = false;
    float originDamage = 10;    // one whole punch
    float originHp = 60;
    float speed = 1;            // animation speed at start
    float hp = 60;
    float damage = 0;           // one hit of the current punch
    bool isAttacking = false;
    float distanceToEnemy = 0;  // of the opponent last chosen

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    float Now() const;
    void StartPunch();
    std::vector<engine::Collider*> hits_;       // scratch of Attack
    std::vector<engine::GameObject*> enemies_;  // scratch of the opponent lookups
};
