// engine/physics/PhysicsWorld.h — the physics service of a World (Bullet inside).
//
// Created on first use by PhysicsWorld::Of(world); colliders, rigid bodies and character movers
// register with it while enabled. Each fixed step it syncs collider placement from transforms
// (only those whose Transform::changeCount() moved), applies queued forces and kinematic targets,
// advances the simulation by the fixed step, writes dynamic bodies back to their transforms, and
// then delivers the contact callbacks of that step:
//   OnTriggerEnter/Stay/Exit(Collider& other) and OnCollisionEnter/Stay/Exit(Collision&)
// to every component of both objects (and of the rigid body's object when that is another one),
// for pairs where at least one side has a rigid body or is a character mover. Trigger pairs need
// one side to be a trigger; collision pairs need one side to be a dynamic body. Layers that the
// collision matrix separates never touch. Removing a collider (disable, deactivate, destroy), also
// inside a callback, ends its contacts at once with exit callbacks to the other side (and to its own
// object while that stays active).
//
// Queries: the layer mask selects layers (bit i = layer i); the trigger rule decides whether
// trigger colliders are reported (UseGlobal: the project setting). Results use caller-owned
// buffers, so steady use does not allocate. Queries see collider placement as of the last step or
// SyncTransforms().
#pragma once

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;
struct PhysicsBackend;

class PhysicsWorld final : public WorldService {
public:
    // The world's physics service, created (with the project settings loaded) on first use.
    static PhysicsWorld& Of(World& world);

    // Loads "<asset root>/settings/physics.json" from the world's resources.
    explicit PhysicsWorld(World& world);
    PhysicsWorld(World& world, const PhysicsSettings& settings);
    ~PhysicsWorld() override;

    const PhysicsSettings& settings() const;
    Vector3 gravity() const;
    void SetGravity(Vector3 gravity);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool value);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);

    // ---- queries (directions need not be unit length; a zero direction hits nothing) ----
    bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                 int32_t layerMask = PhysicsLayers::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                 int32_t layerMask = PhysicsLayers::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Sweeps a sphere; a collider that already overlaps the sphere at `origin` is not reported.
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                    float maxDistance = Mathf::Infinity, int32_t layerMask = PhysicsLayers::DefaultRaycastLayers,
                    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    bool CheckSphere(Vector3 position, float radius, int32_t layerMask = PhysicsLayers::DefaultRaycastLayers,
                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Clears `results` and fills it with every collider overlapping the sphere; returns the count.
    int OverlapSphere(Vector3 position, float radius, std::vector<Collider*>& results,
                      int32_t layerMask = PhysicsLayers::AllLayers,
                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Same for a box of `halfExtents` turned by `orientation`.
    int OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::vector<Collider*>& results,
                   int32_t layerMask = PhysicsLayers::AllLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The point of `collider`, placed at position/rotation, closest to `point`.
    static Vector3 ClosestPoint(Vector3 point, const Collider& collider, Vector3 position, Quaternion rotation);

    // Brings every collider and body up to date with its transform now (the step does it anyway).
    void SyncTransforms();
    // One simulation step of `dt` seconds with its contact callbacks (FixedStep calls this).
    void Simulate(float dt);

    int colliderCount() const;  // registered colliders, movers included
    int bodyCount() const;

    void FixedStep(World& world, float dt) override;
    int order() const override { return -100; }  // before other fixed-step services

private:
    friend class Collider;
    friend class Rigidbody;
    friend class CharacterController;
    friend struct RaycastHit;
    // Registration and per-component operations, called by the components.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void SyncBody(const Rigidbody& body);
    void SetBodyVelocity(Rigidbody& body, Vector3 linear, Vector3 angularDegrees);
    Vector3 BodyVelocity(const Rigidbody& body, bool angular) const;
    void QueueForce(Rigidbody& body, Vector3 value, ForceMode mode, bool torque);
    void QueueMove(Rigidbody& body, const Vector3* position, const Quaternion* rotation);
    bool BodyPose(const Rigidbody& body, Vector3& position, Quaternion& rotation) const;
    bool BodySleeping(const Rigidbody& body) const;
    void SetBodySleeping(Rigidbody& body, bool sleeping);
    int MoveController(CharacterController& controller, Vector3 motion);

    std::unique_ptr<PhysicsBackend> backend_;
};

}  // namespace engine
