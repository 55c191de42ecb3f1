// engine/physics/PhysicsBackend.h — the Bullet side of PhysicsWorld (module-internal; the only
// header of the module that includes Bullet, never included by a public header).
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ColliderGeometry.h"
#include "engine/physics/Collision.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

class World;
struct BodyProxy;

// User index of a Bullet object: what its user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2 };

// One registered collider. Standalone colliders (static, triggers, movers) own a collision object;
// solid colliders of a rigid body are children of the body's compound shape instead.
struct ColliderProxy {
    Collider* collider = nullptr;
    CharacterController* controller = nullptr;  // set for movers
    uint32_t id = 0;                            // unique per registration; orders contact pairs
    size_t slot = 0;                            // index in PhysicsBackend::colliders

    Collider::Shape shape;   // as built
    Vector3 builtScale;
    bool isTrigger = false;  // as built
    int layer = 0;           // as built
    uint32_t lastChange = 0; // transform changeCount at the last placement

    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    std::vector<float> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btCollisionObject> object;  // standalone only
    bool inWorld = false;

    BodyProxy* body = nullptr;  // simulated body this collider moves with
    int childIndex = -1;        // index in the body's compound, -1 when standalone
    bool dirty = false;         // queued to be (re)built at the next flush
    uint32_t stamp = 0;         // query de-duplication
};

struct BodyProxy {
    Rigidbody* rb = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderProxy*> children;  // compound child i
    std::vector<ColliderProxy*> triggers;  // standalone colliders placed with the body
    bool inWorld = false;
    bool dirty = false;  // queued for a rebuild

    // Field values as applied to the Bullet body.
    bool kinematic = false;
    float mass = 1;
    bool useGravity = true;
    float drag = 0, angularDrag = 0;
    int32_t constraints = 0;
    int layer = 0;
    uint32_t lastChange = 0;

    bool hasMovePosition = false, hasMoveRotation = false;
    // The move was asked for with the transform already set to it (the transform's change count
    // then): the step moves the body there with a velocity instead of teleporting it. A later write
    // to the transform before the step is a teleport and drops the move.
    bool moveWithTransform = false;
    uint32_t moveChange = 0;
    Vector3 movePosition;
    Quaternion moveRotation;
};

inline bool IsFiniteVector(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Separation between an upright capsule (centre `c`, segment of half length `halfSegment` along
// world y, `radius`; a sphere when the segment is 0) and a box (with the edges Bullet rounds by its
// margin), sphere or capsule placed at `pose`.
// False for other shapes and for tilted boxes or capsules the segment is not parallel to. On
// success `closest` is the nearest point of the shape and `normal` points from it towards `c`;
// `sep` is negative when they overlap (by the depth to push out along `normal`).
bool UprightSeparation(const btCollisionShape& shape, const btTransform& pose, const btVector3& c, float halfSegment,
                       float radius, float& sep, btVector3& closest, btVector3& normal);

// An upright capsule moved from `from` along the unit `direction`.
struct UprightCast {
    btVector3 from, direction;
    float halfSegment = 0, radius = 0;
    float tolerance = 1e-4f;          // a hit is this close
    bool hitTouchingAtStart = false;  // a shape touched at the start and moved into is hit at 0
};
// Sweeps the cast against one shape by conservative advancement on the exact distance; lowers
// `best` (the distance travelled) and sets `point` / `normal` when it hits nearer. False when the
// shape is not one UprightSeparation measures (the caller falls back to Bullet's convex cast).
bool UprightSweep(const btCollisionShape& shape, const btTransform& pose, const UprightCast& cast, float& best,
                  btVector3& point, btVector3& normal);

// The normal of the face of `box` (at `pose`) that a ray from `from` to `to` enters first; false
// when it misses or starts inside.
bool RayBoxNormal(const btBoxShape& box, const btTransform& pose, const btVector3& from, const btVector3& to,
                  btVector3& normal);

// Which colliders a query reports.
struct QueryFilter {
    int32_t layerMask = -1;
    bool hitTriggers = true;
    // Mover sweeps: everything solid that collides with the mover's layer, except the mover's own
    // object tree.
    const ColliderProxy* mover = nullptr;
    int moverLayer = 0;
};

// Collision dispatch that asks the backend which pairs matter.
class FoamDispatcher final : public btCollisionDispatcher {
public:
    FoamDispatcher(btCollisionConfiguration* config, struct PhysicsBackend& backend)
        : btCollisionDispatcher(config), backend_(backend) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

private:
    PhysicsBackend& backend_;
};

class FoamPairFilter final : public btOverlapFilterCallback {
public:
    explicit FoamPairFilter(PhysicsBackend& backend) : backend_(backend) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;

private:
    PhysicsBackend& backend_;
};

// Bullet's two-tree broadphase with a third tree of its own for static solid colliders. Those only
// ever pair with dynamic bodies and with triggers that move with a body, so they are left out of
// the trees every moved mover and agent is tested against; once per step the bodies and their
// triggers look them up instead. Queries (rays, boxes) see all three trees.
class FoamBroadphase final : public btDbvtBroadphase {
public:
    explicit FoamBroadphase(struct PhysicsBackend& backend) : backend_(backend) {}
    ~FoamBroadphase() override;
    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax, btDispatcher* dispatcher) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;
    void OptimizeAll();  // rebalances every tree (after a scene load)

    btDbvt statics;

private:
    static constexpr int kStaticStage = -1;
    void PairWithStatics(btBroadphaseProxy* proxy);
    PhysicsBackend& backend_;
    btAlignedObjectArray<const btDbvtNode*> rayStack_;
};

struct PhysicsBackend {
    PhysicsBackend(World& world, const PhysicsSettings& settings);
    ~PhysicsBackend();

    // ---- registration ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool deliver);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void Flush();  // builds what registration left pending
    void MarkAllDirty();  // rebuild everything (pairs included) at the next flush
    void SyncAll();
    void SyncBodyProps(BodyProxy& b);
    // Sleeping dynamic bodies wake when pushed, moved, changed, or when what they rest on moves.
    static void Wake(BodyProxy& b);
    void WakeBodiesTouching(const btCollisionObject& obj);  // by bounds, `obj` as placed now

    // ---- stepping ----
    void Simulate(float dt);

    // ---- queries ----
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& f, RaycastHit* hit);
    bool SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, const QueryFilter& f,
                    RaycastHit* hit);
    int Overlap(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                std::vector<Collider*>* results, bool stopAtFirst);
    bool HitsTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? settings.queriesHitTriggers : q == QueryTriggerInteraction::Collide;
    }

    // ---- character mover ----
    int MoveController(CharacterController& cc, Vector3 motion);

    // ---- helpers ----
    ColliderProxy* Resolve(const btCollisionObject* obj, int childIndex) const;
    bool PairEligible(const btCollisionObject* a, const btCollisionObject* b) const;
    bool ObjectMayPass(const btCollisionObject* obj, const QueryFilter& f) const;
    bool ProxyPasses(const ColliderProxy& p, const QueryFilter& f) const;
    void CollectAabb(const btVector3& mn, const btVector3& mx, std::vector<btCollisionObject*>& out);

    World& world;
    PhysicsSettings settings;

    btDefaultCollisionConfiguration config;
    FoamDispatcher dispatcher{&config, *this};
    FoamBroadphase broadphase{*this};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    FoamPairFilter pairFilter{*this};

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<ColliderProxy*> dirtyColliders;
    std::vector<BodyProxy*> dirtyBodies;
    std::vector<Transform*> changedTransforms;  // scratch of SyncAll
    std::vector<ColliderProxy*> changedColliders;
    bool anyDirty = false;
    uint32_t nextId = 1;
    uint32_t queryStamp = 0;

    // ---- contact pairs of the last step, sorted by key ----
    struct Pair {
        uint64_t key = 0;
        ColliderProxy* a = nullptr;  // lower id
        ColliderProxy* b = nullptr;
        bool trigger = false;
        float minDistance = 0;
        uint32_t pointBegin = 0, pointCount = 0;  // in `points`, seen from a
    };
    enum class EventType : uint8_t { Enter, Stay, Exit };
    struct Event {
        EventType type = EventType::Enter;
        bool trigger = false;
        Ref<Collider> a, b;
        uint32_t pointBegin = 0, pointCount = 0;
    };
    std::vector<Pair> pairs, nextPairs;
    std::vector<ContactPoint> points;
    std::vector<ContactPoint> flipped;
    std::vector<Event> events;
    void BuildContacts();
    void DispatchEvents();
    void EndContacts(ColliderProxy& p, bool deliver);
    void Deliver(EventType type, bool trigger, Collider& self, Collider& other, const ContactPoint* pts, int count);

    // ---- scratch for queries and moves ----
    std::vector<const btDbvtNode*> dbvtStack;
    std::vector<btCollisionObject*> candidates;
    std::vector<btCollisionObject*> moverCandidates;
    btCollisionObject queryObject;
    struct MoverHit {
        ColliderProxy* proxy = nullptr;
        Vector3 point, normal, direction;
        float length = 0;
    };
    std::vector<MoverHit> moverHits[2];
    struct PendingHit {
        Ref<Collider> collider;
        Vector3 point, normal, direction;
        float length = 0;
    };
    std::vector<PendingHit> pendingHits;
    int moveDepth = 0;
    bool simulating = false;

private:
    void BuildCollider(ColliderProxy& p);
    void DetachCollider(ColliderProxy& p);
    void RebuildBody(BodyProxy& b);
    void ApplyBodyProps(BodyProxy& b);
    void RemoveBodyFromWorld(BodyProxy& b);
    void AddBodyToWorld(BodyProxy& b);
    void PlaceStandalone(ColliderProxy& p);
    btTransform ShapePose(const ColliderProxy& p) const;  // world pose of the built shape
    btTransform BodyPose(const BodyProxy& b) const;
    std::unique_ptr<btCollisionShape> MakeShape(ColliderProxy& p);
    void MarkDirty(ColliderProxy& p);
    void MarkDirty(BodyProxy& b);
    void WriteBack(BodyProxy& b);
};

}  // namespace engine
