// game/minigames/hideandseek/BotMovement.h — a bot of hide and seek.
//
// The bot picks a random free spot (tag "HidePos"), reserves it ("Hiden"), runs there on its path
// agent and, within 2 units, turns into one random prop of its child 1 for 10–60 s; then it turns
// back into its body (child 0), frees the spot and picks again. With no free spot it waits where it
// is and searches again on a later frame. A hammer blow (GotHit) turns it back, frees its spot,
// counts it as caught on the map's HideNSeek (the parent of its parent) and removes it 3 s later.
#pragma once

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"

class BotMovement final : public engine::Behaviour {
public:
    static constexpr float HideDistance = 2;     // world units from the spot at which it hides
    static constexpr float MinHideSeconds = 10;
    static constexpr float MaxHideSeconds = 60;
    static constexpr float EffectHeight = 1.5f;  // the puff plays this far above the bot
    static constexpr float RemoveDelay = 3;      // seconds from the catch to removal

    void GotHit();
    void MoveProp();
    void Hiding();
    void PropHenshin();   // turn into a prop
    void PropTrueForm();  // turn back into the body
    void Runing();        // free the spot and look for the next
    void GoodBye();
    void EffFootStep() {}  // footstep and landing events of the bot's animation
    void OnLand() {}

    engine::Ref<engine::GameObject> HideEff;  // puff template, played on every change of form
    bool moveAble = true;
    bool isMoving = false;
    bool isHiding = false;
    bool isDead = false;
    std::vector<engine::Ref<engine::GameObject>> targets;  // the free spots of the last search
    engine::Ref<engine::GameObject> target;
    int32_t rdm = 0;
    static const int32_t AnimMoveSpeed;  // id of the animator parameter "Speed"

    engine::Ref<engine::Camera> mainCam;
    engine::Ref<engine::CapsuleCollider> col;
    engine::Ref<engine::NavMeshAgent> agent;
    engine::Ref<engine::Animator> anim;

protected:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void PlayHideEffect();
};
