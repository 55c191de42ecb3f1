// engine/physics/Collision.h — the data handed to OnCollisionEnter/Stay/Exit.
//
// A Collision and its contact points live only during the callback that receives it; copy what you
// need. Exit callbacks carry no contact points.
#pragma once

#include "engine/physics/PhysicsTypes.h"

namespace engine {

class GameObject;

struct Collision {
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's rigid body, or nullptr
    GameObject* gameObject = nullptr;  // the other collider's object
    Transform* transform = nullptr;
    Vector3 relativeVelocity;        // other body's velocity minus ours at the time of the step, units/s
    const ContactPoint* contacts = nullptr;
    int contactCount = 0;

    // The i-th contact point (0 <= i < contactCount); a default point when out of range.
    ContactPoint GetContact(int i) const {
        return i >= 0 && i < contactCount ? contacts[i] : ContactPoint{};
    }
};

}  // namespace engine
