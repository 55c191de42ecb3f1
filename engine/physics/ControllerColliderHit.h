// engine/physics/ControllerColliderHit.h — the data handed to OnControllerColliderHit.
//
// Delivered to the components of the character mover's object once per collider hit during a Move,
// after the move has been applied. Valid only during the callback.
#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class CharacterController;
class GameObject;

struct ControllerColliderHit {
    CharacterController* controller = nullptr;
    Collider* collider = nullptr;     // the collider that was hit
    Rigidbody* rigidbody = nullptr;   // its rigid body, or nullptr
    GameObject* gameObject = nullptr; // its object
    Transform* transform = nullptr;
    Vector3 point;          // world contact point
    Vector3 normal;         // world surface normal at the contact, facing the mover
    Vector3 moveDirection;  // unit direction of the motion that made the contact
    float moveLength = 0;   // length of that motion, world units
};

}  // namespace engine
