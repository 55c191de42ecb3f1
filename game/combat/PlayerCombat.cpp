/*
 * Turns punch presses into a combo and carries hits both ways. An accepted press swaps in the next
 * punch's animator controller and sets the damage per hit; the clip's events then close in on the
 * target that Update chose and hand that damage to the fighters in the hit box. Incoming hits
 * lower health at once but leave their push in addForce for FixedUpdate. EndCombo, scheduled by
 * Update, starts the combo over.
 */
#include "game/combat/PlayerCombat.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/tween/TweenSystem.h"
#include "game/combat/HitReaction.h"
#include "game/combat/NPCBasicCombat.h"
#include "game/player/ControlPlayer.h"
#include "game/state/Stats.h"

using namespace engine;

float PlayerCombat::Now() const { return world().time().time; }

void PlayerCombat::Start() {
    if (!_control) _control = GetComponent<CharacterController>();
    if (!anim) anim = GetComponent<Animator>();
    if (!playerControl) playerControl = GetComponent<ControlPlayer>();
}

void PlayerCombat::Update() {
    if (Input::Of(world()).GetKeyDown(KeyCode::Keypad5)) OnPressedPunchButton();

    // Near the end of a punch the combo ends a second later, unless a new punch is accepted first
    // (every frame past the mark schedules again; an accepted press cancels them all).
    AnimatorStateInfo state;
    if (anim) state = anim->GetCurrentAnimatorStateInfo(0);
    if (anim && state.normalizedTime > ComboExitTime && state.IsTag("Attack")) Invoke("EndCombo", ComboEndDelay);

    Vector3 here = transform().position();
    Physics::OverlapSphere(world(), here, radius, rangeChecks, targetMask.value);
    // The sphere only tells whether there is anyone to aim at; which fighter it is comes from the
    // tag list below.
    if (rangeChecks.empty()) {
        target = nullptr;
    } else {
        Transform* nearest = nullptr;
        float best = std::numeric_limits<float>::infinity();
        world().FindGameObjectsWithTag("Enemy", enemies_);
        for (GameObject* enemy : enemies_) {
            // Squared distances sort the same way as real ones and save the square root.
            float d = (enemy->transform().position() - here).sqrMagnitude();
            if (d < best) {
                best = d;
                nearest = &enemy->transform();
            }
        }
        if (nearest) target = nearest;
    }

    // The stun lasts until the animator is back in its walking state, not for a fixed time.
    if (anim && state.IsName("Movement")) isGotHit = false;
    ShowPunchButton();
}

void PlayerCombat::ShowPunchButton() {
    if (!punchButton) return;
    Stats* stats = GetComponent<Stats>();
    bool inBrawl = stats && stats->playing == BrawlMiniGame;
    if (punchButton->activeSelf() != inBrawl) punchButton->SetActive(inBrawl);
}

void PlayerCombat::OnPressedPunchButton() {
    // With no controller (a test rig), the character mover tells whether the feet are down.
    bool grounded = playerControl ? playerControl->Grounded() : (!_control || _control->isGrounded());
    if (isGotHit || !grounded || currentPunch >= static_cast<int32_t>(punch.size())) return;
    float since = Now() - tempTimeAttack;
    if (!(since > timeDelayAttack)) return;
    CancelInvoke("EndCombo");
    float length = anim ? anim->GetCurrentAnimatorStateInfo(0).length : 0;
    // The second gate follows the running state: with a length of 0.8 s the next punch has to wait
    // 0.6 s, even though timeDelayAttack is over after 0.25 s.
    if (since < ChainFraction * length) return;

    const std::shared_ptr<const AttackSO>& attack = punch[static_cast<size_t>(currentPunch)];
    if (!attack) return;  // a hole in the combo's list: refused rather than played with a stale controller
    if (anim) {
        anim->runtimeAnimatorController = attack->animOveride;
        anim->SetTrigger("Attack");
    }
    // The punch's damage is shared among its hits: 30 over 3 hits gives 10 for each Attack call.
    damage = originDamage / static_cast<float>(attack->totalHit);
    ++currentPunch;
    tempTimeAttack = Now();
    // Wraps after the last punch, so the index stays inside the list: with three punches it goes
    // 0, 1, 2, 0.
    if (currentPunch == static_cast<int32_t>(punch.size())) currentPunch = 0;
}

void PlayerCombat::EndCombo() {
    currentPunch = 0;
    // Restarting the clock makes the first punch of the next combo wait timeDelayAttack too.
    tempTimeAttack = Now();
}

void PlayerCombat::DashToEnemy() {
    if (!target) return;
    Transform& self = transform();
    Vector3 here = self.position();
    Vector3 goal = target->position();
    // Taking the target's height out keeps the character upright and the dash level.
    goal.y = here.y;
    Vector3 offset = goal - here;
    // A zero offset has no direction to look in, so the present rotation stays.
    if (offset.sqrMagnitude() > 0) self.SetRotation(Quaternion::LookRotation(offset, Vector3::up()));
    float d = offset.magnitude();
    TweenSystem& tweens = TweenSystem::Of(world());
    // The dash stops one unit short of the target: from 3 units away it covers 2. Already within
    // one unit, the character steps one unit forward, more slowly.
    if (d > 1) {
        Vector3 dir = Vector3::Normalize(offset);
        tweens.MoveTo(self, here + dir * (d - 1), 0.1f);
    } else {
        tweens.MoveTo(self, here + self.forward(), 0.5f);
    }
}

void PlayerCombat::Attack(float forceKnockBack) {
    Transform& self = transform();
    Vector3 forward = self.forward();
    // The box sits half a unit ahead and one unit up. With half-extents 1, 1.5 and 0.75 it reaches
    // from 0.25 behind the character to 1.25 ahead.
    Vector3 centre = self.position() + forward * 0.5f + Vector3::up();
    Physics::OverlapBox(world(), centre, {1, 1.5f, atkRange}, Quaternion::LookRotation(forward, Vector3::up()), hits_,
                        targetMask.value);
    if (anim) anim->SetBool("disableTransition", true);
    for (Collider* c : hits_) {
        // Only fighters are meant to be on the target layers; anything else there is passed over.
        if (auto* fighter = c->gameObject().GetComponent<NPCBasicCombat>())
            fighter->TakeDamage(&self, forceKnockBack, damage);
    }
}

void PlayerCombat::TakeDamage(Transform* ObjectDmg, float forceKnockBack, float _reduceHp) {
    if (!ObjectDmg) return;
    if (HitReaction::CountStun(limitTimeGetHit, currentTimeGetHit, delayAfterGetTooMuchHit, tempDelayAfterGetHit,
                               Now())) {
        // Starting at time 0 replays the clip from its beginning even if it is already running.
        if (anim) anim->Play("GotHit", 0, 0);
        isGotHit = true;
    }
    Vector3 here = transform().position();
    Vector3 attacker = ObjectDmg->position();
    HitReaction::SpawnHitEffect(world(), here, attacker);
    // Applies with or without a stun. A newer hit replaces a push that is still waiting, while
    // health loses the damage of both.
    addForce = HitReaction::KnockbackDirection(here, attacker) * forceKnockBack;
    hp -= _reduceHp;
}

void PlayerCombat::FixedUpdate() {
    if (addForce == Vector3{}) return;
    if (_control) _control->Move(addForce * world().time().fixedDeltaTime * KnockbackScale);
    // Cleared after one step, so a hit pushes once: a knockback of 2 at a 0.02 s step moves the
    // character 0.6 units.
    addForce = {};
}

FOAM_REFLECT(PlayerCombat, punch, anim, _control, playerControl, target, atkRange, currentPunch, timeDelayAttack,
             tempTimeAttack, limitTimeGetHit, currentTimeGetHit, delayAfterGetTooMuchHit, tempDelayAfterGetHit,
             isGotHit, radius, targetMask, addForce, originDamage, originHp, speed, hp, damage, punchButton)
FOAM_METHODS(PlayerCombat, OnPressedPunchButton, EndCombo, DashToEnemy, Attack, Step, StrongAttack)
