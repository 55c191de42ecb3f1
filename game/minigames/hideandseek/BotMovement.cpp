/*
 * Drives a bot's cycle with a few flags and the spot index rdm. Each Update calls MoveProp, which
 * reserves a spot, sends the agent there and, once near, calls Hiding; a delayed PropTrueForm then
 * leads to Runing, which resets the flags so that the next Update chooses again. GotHit cuts in
 * from outside, runs the same return at once and sets isDead, which ends the cycle.
 */
#include "game/minigames/hideandseek/BotMovement.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "game/audio/GlobalAudioPlayer.h"
#include "game/minigames/hideandseek/HideNSeek.h"

using namespace engine;

const int32_t BotMovement::AnimMoveSpeed = Animator::StringToHash("Speed");

void BotMovement::Start() {
    mainCam = Camera::main(world());
    col = GetComponent<CapsuleCollider>();
    agent = GetComponent<NavMeshAgent>();
    anim = GetComponent<Animator>();
}

void BotMovement::Update() {
    if (isDead) {
        if (agent) agent->isStopped = true;
        return;
    }
    MoveProp();
}

void BotMovement::LateUpdate() {
    if (anim && agent) anim->SetFloat(AnimMoveSpeed, agent->velocity().magnitude());
}

void BotMovement::MoveProp() {
    // isMoving stays true through the hiding time as well, so no second spot is reserved until
    // Runing clears it.
    if (moveAble && !isMoving) {
        std::vector<GameObject*> free = world().FindGameObjectsWithTag("HidePos");
        // Every free spot is taken or holds an obstacle: wait here and look again next frame.
        if (free.empty()) return;
        targets.assign(free.begin(), free.end());
        // The index relies on Range leaving out its upper bound: 3 free spots give 0, 1 or 2.
        rdm = world().random().Range(0, static_cast<int>(targets.size()));
        target = targets[static_cast<size_t>(rdm)];
        // Retagged at once, so a bot that searches later in the same frame no longer finds this
        // spot.
        target->SetTag("Hiden");
        isMoving = true;
    }
    if (!target) {
        isMoving = false;
        return;
    }
    Vector3 spot = target->transform().position();
    if (agent) agent->SetDestination(spot);
    // isHiding lets this fire once per stay. The bot remains within 2 units all the while, and
    // without the flag every frame would schedule another return.
    if (Vector3::Distance(transform().position(), spot) < HideDistance && !isHiding && isMoving) {
        isHiding = true;
        Hiding();
    }
}

void BotMovement::Hiding() {
    float seconds = world().random().Range(MinHideSeconds, MaxHideSeconds);
    PropHenshin();
    Invoke("PropTrueForm", seconds);
}

void BotMovement::PlayHideEffect() {
    if (!HideEff) return;
    // The puff belongs to the map, so it goes with it and outlives the bot that made it.
    world().Instantiate(*HideEff, transform().position() + Vector3{0, EffectHeight, 0}, Quaternion::identity(),
                        transform().parent());
}

void BotMovement::PropHenshin() {
    PlayHideEffect();
    Transform& t = transform();
    if (t.childCount() > 0) t.GetChild(0).gameObject().SetActive(false);
    if (t.childCount() > 1) {
        Transform& props = t.GetChild(1);
        props.gameObject().SetActive(true);
        int count = props.childCount();
        if (count > 0) {
            int shown = world().random().Range(0, count);
            // Sets every prop, not just the drawn one, so the prop of the previous stay goes off.
            for (int i = 0; i < count; ++i) props.GetChild(i).gameObject().SetActive(i == shown);
        }
    }
}

void BotMovement::PropTrueForm() {
    PlayHideEffect();
    Transform& t = transform();
    if (t.childCount() > 0) t.GetChild(0).gameObject().SetActive(true);
    if (t.childCount() > 1) t.GetChild(1).gameObject().SetActive(false);
    Runing();
}

void BotMovement::Runing() {
    // targets is refilled only when a new spot is chosen, so rdm still points at the reserved one
    // here. Before the first choice the list is empty and nothing is retagged.
    if (rdm >= 0 && static_cast<size_t>(rdm) < targets.size() && targets[static_cast<size_t>(rdm)])
        targets[static_cast<size_t>(rdm)]->SetTag("HidePos");
    isMoving = false;
    moveAble = true;
    isHiding = false;
}

void BotMovement::GotHit() {
    // Further blows in the 3 s before removal must not count the same bot twice.
    if (isDead) return;
    // The pending return to its body would free the spot a second time, after another bot may
    // already have reserved it.
    CancelInvoke("PropTrueForm");
    // Needed for a bot caught on its way too, since it already holds a reserved spot.
    PropTrueForm();
    if (col) col->SetEnabled(false);
    isDead = true;
    if (anim) anim->SetTrigger("Dead");
    GlobalAudioPlayer::PlaySFXAtPosition("Dead", transform().position());
    Transform* holder = transform().parent();
    Transform* mapRoot = holder ? holder->parent() : nullptr;
    if (HideNSeek* game = mapRoot ? mapRoot->gameObject().GetComponent<HideNSeek>() : nullptr) game->UpdateEnemyLeft();
    Invoke("GoodBye", RemoveDelay);
}

void BotMovement::GoodBye() { world().Destroy(&gameObject()); }

FOAM_REFLECT(BotMovement, HideEff, moveAble, isMoving, isHiding, isDead, target, rdm, mainCam, col, agent, anim)
FOAM_METHODS(BotMovement, GotHit, MoveProp, Hiding, PropHenshin, PropTrueForm, Runing, GoodBye, EffFootStep, OnLand)
