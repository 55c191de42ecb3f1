// Shared fixture of the physics tests: a world stepped at the 0.02 s physics step, one step per frame.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine::test {

// Writes every contact callback it gets as "Kind:otherName".
class ContactLog final : public Behaviour {
public:
    // Lines stay in callback order and are not cleared here, so counts cover the whole test.
    std::vector<std::string> lines;
    // An enter without contact points adds nothing, so indices need not match the enters in
    // `lines`. Check for empty before reading the first one.
    std::vector<Vector3> firstNormals;  // of collision enters
    // Controller hits are kept here and not in `lines`, so Count does not see them.
    std::vector<ControllerColliderHit> hits;
    bool zeroHitBodies = false;

    // Compares whole lines: "TriggerEnter:Ball" does not count "TriggerEnter:Ball2".
    int Count(const std::string& line) const {
        int n = 0;
        for (auto& l : lines) n += l == line;
        return n;
    }
    void OnTriggerEnter(Collider& o) override { lines.push_back("TriggerEnter:" + o.name()); }
    void OnTriggerStay(Collider& o) override { lines.push_back("TriggerStay:" + o.name()); }
    void OnTriggerExit(Collider& o) override { lines.push_back("TriggerExit:" + o.name()); }
    void OnCollisionEnter(Collision& c) override {
        lines.push_back("CollisionEnter:" + c.collider->name());
        if (c.contactCount > 0) firstNormals.push_back(c.GetContact(0).normal);
    }
    void OnCollisionStay(Collision& c) override { lines.push_back("CollisionStay:" + c.collider->name()); }
    void OnCollisionExit(Collision& c) override { lines.push_back("CollisionExit:" + c.collider->name()); }
    void OnControllerColliderHit(ControllerColliderHit& h) override {
        hits.push_back(h);
        // Opt-in, because it changes the simulation from inside the callback. The body is tested
        // first since a hit may have none.
        if (zeroHitBodies && h.rigidbody) {
            h.rigidbody->SetVelocity(Vector3::zero());
            h.rigidbody->SetAngularVelocity(Vector3::zero());
        }
    }
};

// GoogleTest builds a new fixture for each test, so objects and layer changes made in one world do
// not reach the next test.
class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    World world;
    // Must stay below `world`: members are initialised in declaration order, and this one needs a
    // finished world.
    PhysicsWorld& physics = PhysicsWorld::Of(world);

    // `size` is the full extent and `position` the centre: height 1 at y = -0.5 puts the top at y
    // = 0. No Rigidbody is added; tests that want a moving box add one themselves.
    GameObject& Box(const std::string& name, Vector3 position, Vector3 size, int layer = 0, bool trigger = false,
                    Quaternion rotation = Quaternion::identity()) {
        GameObject& g = world.CreateGameObject(name);
        g.SetLayer(layer);
        g.transform().SetPositionAndRotation(position, rotation);
        auto& c = g.AddComponent<BoxCollider>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return g;
    }
    GameObject& Ball(const std::string& name, Vector3 position, float radius, bool dynamic = true) {
        GameObject& g = world.CreateGameObject(name);
        g.transform().SetPosition(position);
        g.AddComponent<SphereCollider>().SetRadius(radius);
        // Without a Rigidbody the ball is only a collider and does not fall.
        if (dynamic) g.AddComponent<Rigidbody>();
        return g;
    }
    // A mover whose feet are at the transform position (capsule of height 2, radius 0.5).
    CharacterController& Mover(const std::string& name, Vector3 feet) {
        GameObject& g = world.CreateGameObject(name);
        g.transform().SetPosition(feet);
        auto& cc = g.AddComponent<CharacterController>();
        // Half the height of 2, so the capsule spans from 0 to 2 above the transform.
        cc.SetCenter({0, 1, 0});
        return cc;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Step(kStep);
    }
    // Moves the mover once per frame by velocity * step (plus a steady push down).
    void Walk(CharacterController& cc, Vector3 velocity, int frames, float push = -2.0f) {
        for (int i = 0; i < frames; ++i) {
            // Move takes a displacement, not a velocity. With velocity {3, 0, 0} and the default
            // push, each frame asks for 0.06 along x and 0.04 down, so 50 frames cover 3 units.
            // The push does not build up like gravity.
            cc.Move((velocity + Vector3(0, push, 0)) * kStep);
            world.Step(kStep);
        }
    }
};

}  // namespace engine::test
