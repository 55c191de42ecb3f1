/*
 * Walks a fighter to its opponent in one of two modes, picked each frame by distance. Update looks
 * for a target only when none is held, so the fighter keeps its opponent until the reference
 * empties. Beyond HandOverDistance the path agent steers and the body is kinematic; within it the
 * agent is off and physics moves the body, so one of them drives at a time.
 */
#include "game/combat/NPCBasicMovement.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/combat/HitReaction.h"
#include "game/combat/NPCBasicCombat.h"

using namespace engine;

void NPCBasicMovement::Awake() {
    if (!agent) agent = GetComponent<NavMeshAgent>();
    if (!anim) anim = GetComponent<Animator>();
    if (!rb) rb = GetComponent<Rigidbody>();
    if (!combat) combat = GetComponent<NPCBasicCombat>();
}

void NPCBasicMovement::Start() { Awake(); }  // components added after this one are there by now

void NPCBasicMovement::Update() {
    if (anim) anim->speed = 1;
    // Tested before the mode is chosen, so a fighter without health does not get its agent
    // switched back on.
    if (!combat || combat->hp <= 0) return;
    if (!target) {
        FindClosestEnemy();
        return;
    }
    Vector3 goal = target->position();
    if (Vector3::Distance(transform().position(), goal) <= HandOverDistance) {
        // Close by, physics and NPCBasicCombat's push take over from the path agent.
        turn_.Kill();  // the last turn still running gives way to this frame's one
        turn_ = TweenSystem::Of(world()).LookAt(transform(), goal, TurnTime);
        if (rb) rb->isKinematic = false;
        if (agent) agent->SetEnabled(false);
        return;
    }
    // Setting out waits for the walking state: a frame that has to switch to it leaves the agent
    // and the body as they were.
    if (anim && !anim->GetCurrentAnimatorStateInfo(0).IsName("Movement")) {
        anim->Play("Movement");
        return;
    }
    if (agent) {
        agent->SetEnabled(true);
        agent->SetDestination(goal);
    }
    if (rb) rb->isKinematic = true;
    if (anim && agent) anim->SetFloat("Speed", agent->speed);
}

void NPCBasicMovement::FindClosestEnemy() {
    std::vector<GameObject*>& enemies = enemies_;
    world().FindGameObjectsWithTag("Enemy", enemies);
    if (enemies.empty()) return;
    target = HitReaction::NearestOpponent(gameObject(), enemies, world().FindWithTag("Player"), distanceToEnemy);
}

void NPCBasicMovement::InitPosition(Vector3 position) {
    if (agent) agent->Warp(position);
}

FOAM_REFLECT(NPCBasicMovement, agent, target, rb, anim, combat, distanceToEnemy)
FOAM_METHODS(NPCBasicMovement, FindClosestEnemy, InitPosition)
