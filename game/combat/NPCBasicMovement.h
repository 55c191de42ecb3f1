// game/combat/NPCBasicMovement.h — how a brawl fighter gets to its opponent: by path finding while far,
// by physics (and NPCBasicCombat's push) once within HandOverDistance.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"

class NPCBasicCombat;

class NPCBasicMovement final : public engine::Behaviour {
public:
    static constexpr float HandOverDistance = 5;  // world units
    static constexpr float TurnTime = 0.1f;       // seconds of the turn towards the opponent

    void FindClosestEnemy();
    void InitPosition(engine::Vector3 target);  // warps the path agent there, for scene setup

    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Transform> target;  // the opponent walked to
    engine::Ref<engine::Rigidbody> rb;
    engine::Ref<engine::Animator> anim;
    engine::Ref<NPCBasicCombat> combat;
    float distanceToEnemy = 0;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::Tween turn_;
    std::vector<engine::GameObject*> enemies_;  // scratch of FindClosestEnemy
};
