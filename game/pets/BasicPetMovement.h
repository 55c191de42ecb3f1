// game/pets/BasicPetMovement.h — the player's pet: shows the equipped model and follows its target.
//
// Sits on the pet holder, outside the player's hierarchy; each direct child is one pet model, in pet-id
// order. TogglePet(id) shows model `id` only (-1 or any id without a model: none); the holder follows
// UIManager::EquipPet while enabled and shows the saved "petUsing" whenever it is enabled.
//
// Every frame the holder closes on `targetToMove` with a critically damped spring (smoothing time
// `speed` × frame time, at most `maxSpeed` units per second) unless it is within FollowDeadZone, and
// turns towards `targetToLook` (slerp by `speedRotation` × frame time). Farther than CatchUpDistance it
// catches up (HelloBoss): a 1 s move to where the target stands, started again whenever the target has
// moved on, so a pet left behind is back within a second of its target stopping.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
}
class UIManager;

class BasicPetMovement final : public engine::Behaviour {
public:
    static constexpr float FollowDeadZone = 0.1f;    // units: closer than this the pet stays put
    static constexpr float CatchUpDistance = 20.0f;  // units: farther than this it catches up
    static constexpr float CatchUpTime = 1.0f;       // seconds
    static constexpr float FirstCatchUpDelay = 1.0f; // seconds after the first start

    void TogglePet(int id);
    // Moves the pet to where `targetToMove` is now, over CatchUpTime.
    void HelloBoss();

    engine::Ref<engine::Transform> targetToMove;
    engine::Ref<engine::Transform> targetToLook;
    float speed = 1;
    float maxSpeed = 20;
    float speedRotation = 5;
    engine::Vector3 velocity;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Subscribe();

    engine::Ref<UIManager> listeningTo_;
    engine::Tween catchUp_;
    engine::Vector3 catchUpEnd_;
    bool started_ = false;
};
