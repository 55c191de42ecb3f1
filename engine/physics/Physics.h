// engine/physics/Physics.h — the static facade over a world's physics queries.
//
//     RaycastHit hit;
//     if (Physics::SphereCast(world(), foot, 0.3f, Vector3::down(), hit, 1.0f)) ...
//
// Each call forwards to PhysicsWorld::Of(world); see PhysicsWorld.h for the rules.
#pragma once

#include <vector>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Holds no state: every query looks up the world's PhysicsWorld again, so nothing here has to be
// created or kept. The trigger argument defaults to UseGlobal throughout, while the default layer
// mask differs between the calls.
struct Physics {
    static constexpr int32_t AllLayers = PhysicsLayers::AllLayers;
    static constexpr int32_t DefaultRaycastLayers = PhysicsLayers::DefaultRaycastLayers;
    static constexpr int32_t IgnoreRaycastLayer = PhysicsLayers::IgnoreRaycastLayer;

    static bool Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Of(world).Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
    // Chosen when no RaycastHit is passed. The fourth argument is then the distance, so
    // Raycast(world, origin, direction, 5.0f) only asks whether something lies within 5 units.
    static bool Raycast(World& world, Vector3 origin, Vector3 direction, float maxDistance = Mathf::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Of(world).Raycast(origin, direction, maxDistance, layerMask, triggers);
    }
    static bool SphereCast(World& world, Vector3 origin, float radius, Vector3 direction, RaycastHit& hit,
                           float maxDistance = Mathf::Infinity, int32_t layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Of(world).SphereCast(origin, radius, direction, hit, maxDistance, layerMask, triggers);
    }
    // The default mask is DefaultRaycastLayers, while OverlapSphere defaults to AllLayers. With
    // default arguments the two can therefore disagree about the same sphere; pass the mask when
    // their answers must match.
    static bool CheckSphere(World& world, Vector3 position, float radius, int32_t layerMask = DefaultRaycastLayers,
                            QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Of(world).CheckSphere(position, radius, layerMask, triggers);
    }
    static int OverlapSphere(World& world, Vector3 position, float radius, std::vector<Collider*>& results,
                             int32_t layerMask = AllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Of(world).OverlapSphere(position, radius, results, layerMask, triggers);
    }
    // Takes half extents, unlike BoxCollider::size, which is the full size: a region 2 units wide
    // on each axis is passed as (1, 1, 1).
    static int OverlapBox(World& world, Vector3 center, Vector3 halfExtents, Quaternion orientation,
                          std::vector<Collider*>& results, int32_t layerMask = AllLayers,
                          QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
        return PhysicsWorld::Of(world).OverlapBox(center, halfExtents, orientation, results, layerMask, triggers);
    }
    // Needs no World, because the answer depends only on the collider and the pose given.
    static Vector3 ClosestPoint(Vector3 point, const Collider& collider, Vector3 position, Quaternion rotation) {
        return PhysicsWorld::ClosestPoint(point, collider, position, rotation);
    }
    // Call this when a query must see transforms or shape fields changed since the last step.
    static void SyncTransforms(World& world) { PhysicsWorld::Of(world).SyncTransforms(); }
};

}  // namespace engine
