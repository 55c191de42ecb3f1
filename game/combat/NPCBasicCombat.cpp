/*
 * Drives a fighter that walks to its nearest opponent and punches in combos. Each Update acts on
 * the target found in the frame before, then searches again for the next one. StartPunch selects
 * the punch and its damage per hit, Attack deals that damage to what stands in front, and
 * ExitAttack and EndCombo close the combo. TakeDamage stores a knockback for FixedUpdate to apply
 * and, when hp runs out, schedules Dead. `tempTimeAttack` and `timeDelayAttack` together time the
 * next punch.
 */
#include "game/combat/NPCBasicCombat.h"

#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenSystem.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/combat/FightManager.h"
#include "game/combat/HitReaction.h"
#include "game/combat/NPCBasicMovement.h"
#include "game/combat/PlayerCombat.h"

using namespace engine;

float NPCBasicCombat::Now() const { return world().time().time; }

void NPCBasicCombat::Awake() {
    if (!rb) rb = GetComponent<Rigidbody>();
    if (!_movement) _movement = GetComponent<NPCBasicMovement>();
    if (!anim) anim = GetComponent<Animator>();
}

void NPCBasicCombat::Start() {
    Awake();  // components added after this one (as code does) are there by now
    hp = originHp;
    if (anim) anim->speed = speed;
}

void NPCBasicCombat::Update() {
    AnimatorStateInfo state;
    if (anim) state = anim->GetCurrentAnimatorStateInfo(0);
    bool moving = anim && state.IsName("Movement");
    if (hp > 0 && closetTarget && rb) {
        float d = Vector3::Distance(transform().position(), closetTarget->position());
        // `isGotHit` is cleared only once the animator is back in "Movement", so a stunned fighter
        // cannot punch before its reaction has ended.
        if (d <= PunchRange && !isGotHit) {
            float since = Now() - tempTimeAttack;
            if (since > timeDelayAttack) {
                // A pending EndCombo would set `currentPunch` back to 0 in the middle of the
                // combo.
                CancelInvoke("EndCombo");
                rb->SetVelocity({});
                // Drawn anew each frame: 0.8 s after the last punch a draw of 0.78 strikes and one
                // of 0.9 waits. From 1 s on, every draw passes.
                float pause = world().random().Range(0.75f, 1.0f);
                if (since >= pause) StartPunch();
            } else if (moving) {
                isGotHit = false;
                rb->SetVelocity({});
            }
        } else if (moving) {
            isGotHit = false;
            Vector3 push = transform().forward() * WalkSpeed;
            // The vertical velocity is kept so that walking does not cancel a fall.
            rb->SetVelocity({push.x, rb->velocity().y, push.z});
        }
    }

    if (anim && rb) anim->SetFloat("Speed", rb->velocity().magnitude());
    // The sphere only decides whether there is a target at all; which one is chosen comes from the
    // tag search in FindClosestEnemy.
    Physics::OverlapSphere(world(), transform().position(), radius, rangeChecks, targetMask.value);
    if (rangeChecks.empty())
        closetTarget = nullptr;
    else
        FindClosestEnemy();
}

void NPCBasicCombat::StartPunch() {
    if (currentPunch < 0 || currentPunch >= static_cast<int32_t>(punch.size())) {
        currentPunch = 0;  // an empty combo (or one shortened in the scene) punches nothing
        return;
    }
    const std::shared_ptr<const AttackSO>& attack = punch[static_cast<size_t>(currentPunch)];
    if (!attack) return;
    if (anim) {
        // The controller is swapped before the trigger is set, since the trigger is meant for the
        // new controller's "Attack" state.
        anim->runtimeAnimatorController = attack->animOveride;
        anim->SetTrigger("Attack");
    }
    // Attack deals this amount per call: an `originDamage` of 10 over 2 hits gives 5 each.
    damage = originDamage / static_cast<float>(attack->totalHit);
    ++currentPunch;
    tempTimeAttack = Now();
    // Wraps at the end of the list: with three punches the index runs 0, 1, 2, 0.
    if (currentPunch == static_cast<int32_t>(punch.size())) currentPunch = 0;
}

void NPCBasicCombat::FindClosestEnemy() {
    std::vector<GameObject*>& enemies = enemies_;
    world().FindGameObjectsWithTag("Enemy", enemies);
    if (enemies.empty()) return;
    Transform* best = HitReaction::NearestOpponent(gameObject(), enemies, world().FindWithTag("Player"), distanceToEnemy,
                                                   [](GameObject& g) {
                                                       auto* other = g.GetComponent<NPCBasicCombat>();
                                                       return other && other->hp > 0;
                                                   });
    closetTarget = best;
    if (_movement) _movement->target = best;
}

// Past the exit time of an attack clip, EndCombo is scheduled rather than called, which leaves
// Update a moment to cancel it by starting the next punch.
void NPCBasicCombat::ExitAttack() {
    if (!anim) return;
    AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
    if (state.normalizedTime > PlayerCombat::ComboExitTime && state.IsTag("Attack"))
        Invoke("EndCombo", PlayerCombat::ComboEndDelay);
}

// Restarting the clock along with a new delay makes the first punch of the next combo wait the
// whole pause.
void NPCBasicCombat::EndCombo() {
    timeDelayAttack = world().random().Range(MinPauseAfterCombo, MaxPauseAfterCombo);
    currentPunch = 0;
    tempTimeAttack = Now();
}

// Only turns the fighter, without moving it. The goal is levelled to the fighter's own height to
// keep it upright, and a zero offset is skipped because it gives no direction to face.
void NPCBasicCombat::DashToEnemy() {
    if (!closetTarget) return;
    Vector3 here = transform().position();
    Vector3 goal = closetTarget->position();
    goal.y = here.y;
    if ((goal - here).sqrMagnitude() > 0) transform().SetRotation(Quaternion::LookRotation(goal - here, Vector3::up()));
}

void NPCBasicCombat::Attack(float forceKnockBack) {
    Transform& self = transform();
    Vector3 forward = self.forward();
    // Half a unit ahead and one unit up: a fighter at the origin facing +z gets its box centred on
    // (0, 1, 0.5).
    Vector3 centre = self.position() + forward * 0.5f + Vector3::up();
    Physics::OverlapBox(world(), centre, {1, 1.5f, 0.5f}, Quaternion::LookRotation(forward, Vector3::up()), hits_,
                        targetMask.value);
    // The fighter's own capsule counts for the sound (it hears its own swing land) but takes no damage.
    GlobalAudioPlayer::PlaySFXAtPosition(hits_.empty() ? "MissedPunch" : "Punch", self.position() + Vector3::up());
    for (Collider* c : hits_) {
        GameObject& other = c->gameObject();
        if (&other == &gameObject()) continue;
        if (auto* fighter = other.GetComponent<NPCBasicCombat>()) fighter->TakeDamage(&self, forceKnockBack, damage);
        if (auto* player = other.GetComponent<PlayerCombat>()) player->TakeDamage(&self, forceKnockBack, damage);
    }
}

void NPCBasicCombat::TakeDamage(Transform* ObjectDmg, float forceKnockBack, float _reduceHp) {
    // Hits on a dead fighter are dropped, so the death steps below run once.
    if (hp <= 0 || !ObjectDmg) return;
    TweenSystem::Of(world()).KillTweensOf(&transform());
    // A hit past the stun limit still costs hp and pushes back; it just skips the "GotHit"
    // reaction.
    if (HitReaction::CountStun(limitTimeGetHit, currentTimeGetHit, delayAfterGetTooMuchHit, tempDelayAfterGetHit,
                               Now())) {
        if (anim) anim->Play("GotHit", 0, 0);
        isGotHit = true;
    }
    // `tempTimeAttack` is not touched, so this new delay counts from the fighter's last punch, not
    // from the hit.
    timeDelayAttack = world().random().Range(MinPauseAfterCombo, MaxPauseAfterCombo);
    Vector3 here = transform().position();
    Vector3 attacker = ObjectDmg->position();
    HitReaction::SpawnHitEffect(world(), here, attacker);
    addForce = HitReaction::KnockbackDirection(here, attacker) * forceKnockBack;
    hp -= _reduceHp;
    if (hp > 0) return;
    // With the body kinematic and the capsule off, the fallen fighter is neither pushed around nor
    // in the way until Dead removes it.
    if (rb) rb->isKinematic = true;
    if (auto* capsule = GetComponent<CapsuleCollider>()) capsule->SetEnabled(false);
    if (anim) anim->Play("Dead", 0, 0);
    Invoke("Dead", PostMortemDelay);
}

void NPCBasicCombat::FixedUpdate() {
    // Zero means no knockback is waiting. Clearing it after use makes a hit push for one physics
    // step; of two hits between steps, the later one counts.
    if (addForce == Vector3{}) return;
    if (rb) rb->SetVelocity(addForce * KnockbackScale);
    addForce = {};
}

void NPCBasicCombat::OnCollisionEnter(Collision& collision) {
    if (!rb || collision.contactCount < 1) return;
    Vector3 normal = collision.GetContact(0).normal;
    // Keeps a zero normal out of the division below.
    if (normal.sqrMagnitude() < std::numeric_limits<float>::denorm_min()) return;
    // Dividing by the squared length lets the normal have any length: v (3, 0, 4) against normal
    // (0, 0, -2) gives a factor of -8 / 4 = -2 and leaves (3, 0, 0).
    Vector3 v = rb->velocity();
    // Slide along what was bumped into instead of bouncing off it.
    rb->SetVelocity(v - normal * (Vector3::Dot(v, normal) / normal.sqrMagnitude()));
}

void NPCBasicCombat::Dead() {
    // The world is fetched first because this component goes with its object; no member may be
    // used after the destruction.
    World& w = world();
    // Removed at once, not at the end of the frame, so the recount below already misses this fighter.
    w.DestroyImmediate(&gameObject());
    if (FightManager::i) FightManager::i->CheckBotLeft();
}

// Invoke and CancelInvoke refer to Dead and EndCombo by name, so renaming either means changing
// the strings above too.
FOAM_REFLECT(NPCBasicCombat, punch, rb, _movement, closetTarget, anim, currentPunch, timeDelayAttack, tempTimeAttack,
             radius, targetMask, addForce, limitTimeGetHit, currentTimeGetHit, delayAfterGetTooMuchHit,
             tempDelayAfterGetHit, isGotHit, originDamage, originHp, speed, hp, damage, isAttacking, distanceToEnemy)
FOAM_METHODS(NPCBasicCombat, Dead, EndCombo, DashToEnemy, Attack, ExitAttack, Step, StrongAttack, FindClosestEnemy)
