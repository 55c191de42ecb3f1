// game/combat/PlayerCombat.h — the player's punches in the brawl arena: a combo of AttackSO punches,
// aiming at the nearest "Enemy", a short dash, a box-shaped hit in front of the character, and the
// reaction to a fighter's hit (stun with a limit, knockback, hit effect).
//
// The punch clips call DashToEnemy, Attack(knockback), Step and StrongAttack by name; the on-screen
// punch button and the keypad's 5 call OnPressedPunchButton.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/AttackSO.h"

namespace engine {
class Collider;
}
class ControlPlayer;

class PlayerCombat final : public engine::Behaviour {
public:
    static constexpr float ChainFraction = 0.75f;  // of the running state's length before the next punch
    static constexpr float ComboExitTime = 0.9f;   // normalized time after which the combo may end
    static constexpr float ComboEndDelay = 1;      // seconds after ComboExitTime without a new punch
    static constexpr float KnockbackScale = 15;    // knockback × physics step × this = one displacement
    static constexpr int32_t BrawlMiniGame = 4;    // Stats.playing in the brawl arena's section

    void OnPressedPunchButton();
    // A fighter's punch lands: `ObjectDmg` is the attacker; `forceKnockBack` its strength, `_reduceHp` the damage.
    void TakeDamage(engine::Transform* ObjectDmg, float forceKnockBack, float _reduceHp);
    void EndCombo();
    // Animation events of the punch clips.
    void DashToEnemy();
    void Attack(float forceKnockBack);
    void Step() {}
    void StrongAttack() {}

    std::vector<std::shared_ptr<const AttackSO>> punch;  // the combo, in order
    engine::Ref<engine::Animator> anim;
    engine::Ref<engine::CharacterController> _control;
    engine::Ref<ControlPlayer> playerControl;
    engine::Ref<engine::Transform> target;  // the fighter aimed at
    float atkRange = 0.75f;                 // depth half-extent of the hit box
    int32_t currentPunch = 0;               // index of the next punch
    float timeDelayAttack = 0.25f;          // seconds between two accepted presses, at least
    float tempTimeAttack = 0;               // time of the last accepted punch or combo end
    int32_t limitTimeGetHit = 2;            // hits in a row that stun
    int32_t currentTimeGetHit = 0;
    float delayAfterGetTooMuchHit = 1.5f;   // seconds after the last stun before the counter may reset
    float tempDelayAfterGetHit = 0;         // time of the last stun
    bool isGotHit = false;                  // stunned: presses are refused
    float radius = 6;                       // world units around the character where fighters are noticed
    engine::LayerMask targetMask;           // the fighters' layers
    std::vector<engine::Collider*> rangeChecks;  // the last range check; valid for the frame only
    std::vector<engine::Collider*> colliders;
    engine::Vector3 addForce;               // knockback of the next physics step
    float originDamage = 30;                // one whole punch
    float originHp = 100;
    float speed = 1;
    float hp = 100;                         // combat health; nothing else reads it
    float damage = 0;                       // one hit of the current punch
    // The HUD's punch button: shown while the player is in the brawl section (empty: none).
    engine::Ref<engine::GameObject> punchButton;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    float Now() const;
    void ShowPunchButton();
    std::vector<engine::Collider*> hits_;       // scratch of Attack
    std::vector<engine::GameObject*> enemies_;  // scratch of the opponent lookups
};
