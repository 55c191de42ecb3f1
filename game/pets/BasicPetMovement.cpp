#include "game/pets/BasicPetMovement.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "game/state/SavedKeys.h"
#include "game/ui/UIManager.h"

using namespace engine;

namespace {
// The catch-up keeps running while its end point is this close to the target.
constexpr float kCatchUpEndTolerance = 0.01f;
}  // namespace

void BasicPetMovement::Start() {
    started_ = true;
    Subscribe();
    Invoke("HelloBoss", FirstCatchUpDelay);
}

void BasicPetMovement::OnEnable() {
    TogglePet(SavedKeys::Get(world(), SavedKeys::PetUsing));
    // Listening again on every enable: a pet disabled once would otherwise miss every later equip.
    if (started_) Subscribe();
}

void BasicPetMovement::OnDisable() {
    if (listeningTo_) listeningTo_->EquipPet.RemoveListenersOf(this);
    listeningTo_ = nullptr;
}

void BasicPetMovement::Subscribe() {
    UIManager* ui = UIManager::Of(world());
    if (!ui || listeningTo_.get() == ui) return;
    ui->EquipPet.AddListener([this](int id) { TogglePet(id); }, this);
    listeningTo_ = ui;
}

void BasicPetMovement::TogglePet(int id) {
    Transform& holder = transform();
    for (int i = 0; i < holder.childCount(); ++i) holder.GetChild(i).gameObject().SetActive(i == id);
}

void BasicPetMovement::HelloBoss() {
    if (!targetToMove) return;
    // One catch-up at a time: stacked moves would fight over the position.
    if (catchUp_.IsActive()) catchUp_.Kill();
    catchUpEnd_ = targetToMove->position();
    catchUp_ = TweenSystem::Of(world()).MoveTo(transform(), catchUpEnd_, CatchUpTime);
}

void BasicPetMovement::Update() {
    float dt = world().time().deltaTime;
    Transform& self = transform();
    if (targetToMove) {
        Vector3 goal = targetToMove->position();
        float distance = Vector3::Distance(self.position(), goal);
        if (distance > FollowDeadZone)
            self.SetPosition(Vector3::SmoothDamp(self.position(), goal, velocity, speed * dt, dt, maxSpeed));
        // Restarting a catch-up that already heads for the target would only stretch it past its second.
        if (distance > CatchUpDistance &&
            !(catchUp_.IsActive() && Vector3::Distance(catchUpEnd_, goal) < kCatchUpEndTolerance))
            HelloBoss();
    }
    if (targetToLook) {
        Vector3 towards = targetToLook->position() - self.position();
        if (towards.sqrMagnitude() > 1e-10f)
            self.SetRotation(Quaternion::Slerp(self.rotation(), Quaternion::LookRotation(towards), speedRotation * dt));
    }
}

FOAM_REFLECT(BasicPetMovement, targetToMove, targetToLook, speed, maxSpeed, speedRotation, velocity)
FOAM_METHODS(BasicPetMovement, TogglePet, HelloBoss)
