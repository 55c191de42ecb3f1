/*
 * Mirrors colliders and rigid bodies into a Bullet world, steps it and turns the results into
 * transforms, contact callbacks and query answers. Changes queue proxies as dirty, and Flush
 * builds colliders before bodies because a body's compound needs its children's shapes. Simulate
 * syncs game changes, applies requested moves, steps, writes poses back, compares contact pairs
 * with the previous step's and delivers events. Queries flush first and filter hits by proxy.
 * `colliders` and `bodies` own the proxies, while components, queues and Bullet objects hold raw
 * pointers to them, so removal has to clear those.
 */
#include "engine/physics/PhysicsBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

namespace {

// Solid pairs enter when they are this close (world units) and stay while Bullet keeps their
// manifold (its breaking distance is 0.02); triggers enter on real overlap. The gap between the
// two keeps resting contacts from flickering between exit and enter.
constexpr float kCollisionEnterDistance = 0.005f;
// A new pair 0.004 apart enters if it is solid but not if one side is a trigger, which needs a
// distance of 0 or less.
constexpr float kTriggerEnterDistance = 0.0f;
// Dynamic bodies slower than these (units/s, radians/s) for two seconds fall asleep.
constexpr float kSleepLinearSpeed = 0.05f;
// About 2.9 degrees per second. The component stores angular velocity in degrees, Bullet in
// radians.
constexpr float kSleepAngularSpeed = 0.05f;

// The first id fills the high 32 bits, so sorting by key orders by first id and then by second.
// Callers pass the lower id first, which gives each pair a single key.
uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

// Finds the collider whose surface was touched. For a body, `index` is the child's number in the
// compound, and a body with a single child needs no valid index. A null result makes
// CombineMaterials use its default friction and bounce.
const Collider* MaterialOf(const btCollisionObjectWrapper* w, int index) {
    const btCollisionObject* o = w->getCollisionObject();
    if (o->getUserIndex() == kColliderObject) return static_cast<const ColliderProxy*>(o->getUserPointer())->collider;
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        if (index >= 0 && index < static_cast<int>(b->children.size()) && b->children[static_cast<size_t>(index)])
            return b->children[static_cast<size_t>(index)]->collider;
        if (b->children.size() == 1 && b->children[0]) return b->children[0]->collider;
    }
    return nullptr;
}

// NaN has to be caught before std::clamp, which would hand it back unchanged. For friction, 50
// becomes 10 while infinity becomes the fallback 0.6.
float Finite(float v, float lo, float hi, float fallback) { return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback; }

// Each new contact point takes its friction and bounce from the two colliders that touch (the
// children of a compound each keep their own).
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                      const btCollisionObjectWrapper* w1, int, int index1) {
    const Collider* a = MaterialOf(w0, index0);
    const Collider* b = MaterialOf(w1, index1);
    float fa = a ? Finite(a->friction, 0, 10, 0.6f) : 0.6f, fb = b ? Finite(b->friction, 0, 10, 0.6f) : 0.6f;
    float ba = a ? Finite(a->bounciness, 0, 1, 0) : 0, bb = b ? Finite(b->bounciness, 0, 1, 0) : 0;
    // Frictions 0.6 and 0.2 give 0.4; bounces 0 and 0.8 give 0.8.
    cp.m_combinedFriction = 0.5f * (fa + fb);
    cp.m_combinedRestitution = std::fmax(ba, bb);
    return true;
}

float ShapeMargin(Vector3 half) {
    // A quarter of the thinnest half extent, held between 0.001 and 0.04: a half extent of 0.1
    // gives 0.025, and 1 gives 0.04.
    float m = std::fmin(half.x, std::fmin(half.y, half.z));
    return std::fmax(1e-3f, std::fmin(0.04f, m * 0.25f));
}


}  // namespace

// ---- dispatch filters ----------------------------------------------------------------------------

bool FoamDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // Bullet asks this before it runs the detailed test on a cached pair. It must agree with
    // FoamPairFilter, or pairs would be cached without being tested.
    return backend_.PairEligible(a, b);
}

bool FoamPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
    auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
    // The query object is only a probe for Overlap and must not form contacts with the scene.
    if (oa == &backend_.queryObject || ob == &backend_.queryObject) return false;
    return backend_.PairEligible(oa, ob);
}

namespace {
// One side of a possible pair, reduced to what PairEligible compares, whether it is a collider
// with its own Bullet object or a whole body.
struct SideInfo {
    const ColliderProxy* collider = nullptr;  // standalone
    const BodyProxy* body = nullptr;          // owning body (compound or attached trigger)
    const GameObject* object = nullptr;
    bool trigger = false, mover = false, dynamic = false;
    int layer = 0;
};

// Returns false for a null object or one with neither user index, which makes the pair ineligible.
bool Describe(const btCollisionObject* o, SideInfo& s) {
    if (!o) return false;
    if (o->getUserIndex() == kColliderObject) {
        auto* p = static_cast<const ColliderProxy*>(o->getUserPointer());
        s.collider = p;
        s.body = p->body;
        s.object = &p->collider->gameObject();
        // Trigger state and layer come from the proxy as it was last built, so a change on the
        // component affects pairing only after a sync.
        s.trigger = p->isTrigger;
        s.mover = p->controller != nullptr;
        s.dynamic = false;
        s.layer = p->layer;
        return true;
    }
    if (o->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        s.body = b;
        s.object = &b->rb->gameObject();
        s.dynamic = !b->kinematic;
        s.layer = b->layer;
        return true;
    }
    return false;
}
}  // namespace

bool PhysicsBackend::PairEligible(const btCollisionObject* a, const btCollisionObject* b) const {
    SideInfo sa, sb;
    if (!Describe(a, sa) || !Describe(b, sb)) return false;
    // A trigger attached to a body would otherwise report that body's own solid colliders.
    if (sa.body && sa.body == sb.body) return false;
    // Colliders on one GameObject ignore each other even without a body.
    if (sa.object == sb.object) return false;
    if (!settings.LayersCollide(sa.layer, sb.layer)) return false;
    // A trigger pair needs a body or a character mover on at least one side, so two static
    // colliders do not report each other.
    if (sa.trigger || sb.trigger) return sa.body || sb.body || sa.mover || sb.mover;
    // Solid pairs need a dynamic side. A kinematic body against a static wall gives no contact,
    // since neither could be pushed.
    return sa.dynamic || sb.dynamic;
}

// ---- construction --------------------------------------------------------------------------------

PhysicsBackend::PhysicsBackend(World& w, const PhysicsSettings& s) : world(w), settings(s) {
    dynamics.setGravity(ToBt(settings.gravity));
    // Installed before anything is added, so that every cached pair has passed PairEligible.
    dynamics.getPairCache()->setOverlapFilterCallback(&pairFilter);
    // Static colliders are kept asleep and their boxes updated only when they move.
    dynamics.setForceUpdateAllAabbs(false);
    // Moved proxies look for new pairs once per step, all together, instead of searching both trees
    // on every move: movers and agents move many times between steps.
    broadphase.m_deferedcollide = true;
    dynamics.getSolverInfo().m_numIterations = 10;
    // A plain function of the two colliders, the same for every world.
    gContactAddedCallback = CombineMaterials;
    // One shape shared by all backends, living until the program ends, so that queryObject has a
    // shape before the first overlap query supplies its own.
    static btSphereShape unitSphere(1.0f);
    queryObject.setCollisionShape(&unitSphere);
}

PhysicsBackend::~PhysicsBackend() {
    // Bodies leave the Bullet world while the compounds they point to still exist.
    for (auto& b : bodies) RemoveBodyFromWorld(*b);
    for (auto& p : colliders) {
        if (p->inWorld) dynamics.removeCollisionObject(p->object.get());
        p->inWorld = false;
        // Components can outlive the backend. Clearing proxy_ keeps their destructors and setters
        // from following a freed proxy.
        p->collider->proxy_ = nullptr;
    }
    for (auto& b : bodies) b->rb->proxy_ = nullptr;
}

// ---- registration --------------------------------------------------------------------------------

// `dirty` doubles as "queued": a proxy is in its list exactly while the flag is set.
void PhysicsBackend::MarkDirty(ColliderProxy& p) {
    if (!p.dirty) {
        p.dirty = true;
        dirtyColliders.push_back(&p);
    }
    // Raised even for a proxy that is already queued, because Flush lowers it before it builds and
    // returns early while it is low.
    anyDirty = true;
}

void PhysicsBackend::MarkDirty(BodyProxy& b) {
    if (!b.dirty) {
        b.dirty = true;
        dirtyBodies.push_back(&b);
    }
    anyDirty = true;
}

void PhysicsBackend::MarkAllDirty() {
    for (auto& p : colliders) MarkDirty(*p);
    for (auto& b : bodies) MarkDirty(*b);
}

// Only registers and queues the collider; its Bullet shape and object are made by the next Flush.
// Adding it a second time does nothing.
void PhysicsBackend::AddCollider(Collider& c) {
    if (c.proxy_) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->controller = dynamic_cast<CharacterController*>(&c);
    // Ids only grow and stay with the collider, unlike slots, which are reassigned on removal.
    // Contact pairs and overlap results are ordered by id.
    p->id = nextId++;
    p->slot = colliders.size();
    c.proxy_ = p.get();
    // Taken before the move below empties `p`; the proxy itself stays at the same address.
    ColliderProxy& ref = *p;
    colliders.push_back(std::move(p));
    // Balanced by RemovePhysicsUser in RemoveCollider.
    c.transform().AddPhysicsUser();
    MarkDirty(ref);
}

void PhysicsBackend::Wake(BodyProxy& b) {
    // Kinematic bodies are kept awake by ApplyBodyProps, so only a sleeping dynamic one needs
    // activating.
    if (!b.kinematic && b.body->getActivationState() == ISLAND_SLEEPING) b.body->activate(true);
}

void PhysicsBackend::WakeBodiesTouching(const btCollisionObject& obj) {
    const btBroadphaseProxy* h = obj.getBroadphaseHandle();
    // No broadphase handle means that the object is not in the world, so callers must wake
    // neighbours before removing it. The test compares bounding boxes, so a body that is merely
    // close may wake too.
    if (!h) return;
    for (auto& b : bodies) {
        if (b->kinematic || !b->inWorld || b->body->getActivationState() != ISLAND_SLEEPING) continue;
        const btBroadphaseProxy* bh = b->body->getBroadphaseHandle();
        if (bh && TestAabbAgainstAabb2(h->m_aabbMin, h->m_aabbMax, bh->m_aabbMin, bh->m_aabbMax)) Wake(*b);
    }
}

void PhysicsBackend::DetachCollider(ColliderProxy& p) {
    if (p.inWorld) {
        // What rested on it falls.
        if (!p.isTrigger) WakeBodiesTouching(*p.object);
        dynamics.removeCollisionObject(p.object.get());
        p.inWorld = false;
    }
    // A solid member is a numbered child of the body's compound, while a trigger member has its
    // own Bullet object and is only listed in `triggers`.
    if (BodyProxy* b = p.body) {
        if (p.childIndex >= 0) {
            // The compound still points at this shape: take the body out until it is rebuilt.
            RemoveBodyFromWorld(*b);
            // The entry is nulled and not erased, so the remaining children keep the indices the
            // compound knows them by until RebuildBody renumbers them.
            for (auto& c : b->children)
                if (c == &p) c = nullptr;
            MarkDirty(*b);
        }
        b->triggers.erase(std::remove(b->triggers.begin(), b->triggers.end(), &p), b->triggers.end());
    }
    p.body = nullptr;
    p.childIndex = -1;
}

void PhysicsBackend::RemoveCollider(Collider& c, bool deliver) {
    ColliderProxy* p = c.proxy_;
    if (!p) return;
    // Tells whether the collider survived its exit callbacks. Without delivery no callback runs,
    // so an empty guard is then no reason to stop.
    Ref<Collider> guard(&c);
    // Contacts end while the proxy is still registered, since Deliver reads the body through it.
    EndContacts(*p, deliver);
    // An exit callback may have removed this collider already, or destroyed it outright.
    if (!guard && deliver) return;
    p = c.proxy_;
    if (!p) return;
    DetachCollider(*p);
    // The queue holds raw pointers and would otherwise lead Flush to the freed proxy.
    dirtyColliders.erase(std::remove(dirtyColliders.begin(), dirtyColliders.end(), p), dirtyColliders.end());
    // Recorded hits lose only their proxy pointer; the entries stay, so the lists keep their
    // length and order.
    for (auto& h : moverHits[0])
        if (h.proxy == p) h.proxy = nullptr;
    for (auto& h : moverHits[1])
        if (h.proxy == p) h.proxy = nullptr;
    c.proxy_ = nullptr;
    // From a destructor the transform may be gone already; its object is going with it.
    if (c.alive()) c.transform().RemovePhysicsUser();
    // The last proxy fills the gap, which avoids shifting the others. Removing slot 1 of 5 moves
    // slot 4 into slot 1 and corrects its number. The proxy being removed is freed here, so `p`
    // must not be used afterwards.
    size_t slot = p->slot;
    if (slot + 1 != colliders.size()) {
        colliders[slot] = std::move(colliders.back());
        colliders[slot]->slot = slot;
    }
    colliders.pop_back();
}

void PhysicsBackend::AddBody(Rigidbody& rb) {
    if (rb.proxy_) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = &rb;
    b->slot = bodies.size();
    // Mass 1 and the empty compound are placeholders until the queued RebuildBody sets the real
    // ones.
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr);
    b->compound = std::make_unique<btCompoundShape>(false, 0);
    info.m_collisionShape = b->compound.get();
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kBodyObject);
    b->body->setUserPointer(b.get());
    // The component's stored velocities carry over, so a body that was removed resumes its motion.
    // 180 degrees per second becomes about 3.14 radians.
    b->body->setLinearVelocity(ToBt(rb.velocity_));
    b->body->setAngularVelocity(ToBt(rb.angularVelocity_ * Mathf::Deg2Rad));
    rb.proxy_ = b.get();
    BodyProxy& ref = *b;
    bodies.push_back(std::move(b));
    // Colliders already registered below this body now belong to it (only the body's own object
    // tree can hold them).
    for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true)) {
        ColliderProxy* p = c->proxy_;
        if (!p || p->controller || p->body == &ref) continue;
        // A nested Rigidbody may own some of the colliders found, so only those whose nearest body
        // is this one move over. They may have been static or part of an outer body, and detaching
        // them makes that body rebuild as well.
        if (c->attachedRigidbody() == &rb) {
            DetachCollider(*p);
            MarkDirty(*p);
        }
    }
    MarkDirty(ref);
}

void PhysicsBackend::RemoveBody(Rigidbody& rb) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    // Saved on the component because the Bullet body is about to be destroyed; AddBody reads them
    // back.
    rb.velocity_ = FromBt(b->body->getLinearVelocity());
    rb.angularVelocity_ = FromBt(b->body->getAngularVelocity()) * Mathf::Rad2Deg;
    RemoveBodyFromWorld(*b);
    // Its colliders become static (or join another body) at the next flush.
    for (ColliderProxy* c : b->children)
        if (c) {
            // Cut the link now, because BuildCollider detaches first and would otherwise follow
            // the pointer to the freed body.
            c->body = nullptr;
            c->childIndex = -1;
            MarkDirty(*c);
        }
    for (ColliderProxy* c : b->triggers) {
        // Attached triggers have their own Bullet object, so each is taken out here and built
        // again without this body.
        if (c->inWorld) {
            dynamics.removeCollisionObject(c->object.get());
            c->inWorld = false;
        }
        c->body = nullptr;
        MarkDirty(*c);
    }
    b->children.clear();
    b->triggers.clear();
    // As in RemoveCollider, the queue must not keep a pointer to a freed proxy.
    dirtyBodies.erase(std::remove(dirtyBodies.begin(), dirtyBodies.end(), b), dirtyBodies.end());
    rb.proxy_ = nullptr;
    size_t slot = b->slot;
    if (slot + 1 != bodies.size()) {
        bodies[slot] = std::move(bodies.back());
        bodies[slot]->slot = slot;
    }
    bodies.pop_back();
}

void PhysicsBackend::Flush() {
    if (!anyDirty) return;
    // Lowered before the work so that anything marked during a build raises it again.
    anyDirty = false;
    // Counted before the loops, because the lists are empty when the rebalancing test at the end
    // needs the number.
    size_t built = dirtyColliders.size();
    // Building may mark more work (a collider joining a body); loop until settled.
    for (int round = 0; round < 4; ++round) {
        // Index loops: building can queue more (a collider joining a body queues the body).
        for (size_t i = 0; i < dirtyColliders.size(); ++i)
            if (dirtyColliders[i]->dirty) BuildCollider(*dirtyColliders[i]);
        // The index loop has already visited entries appended while it ran, so the whole list can
        // be dropped.
        dirtyColliders.clear();
        for (size_t i = 0; i < dirtyBodies.size(); ++i)
            if (dirtyBodies[i]->dirty) RebuildBody(*dirtyBodies[i]);
        dirtyBodies.clear();
        if (dirtyColliders.empty() && dirtyBodies.empty()) break;
    }
    // If four rounds were not enough, the flag stays up and the next Flush carries on.
    anyDirty = !dirtyColliders.empty() || !dirtyBodies.empty();
    // A scene load inserts thousands of boxes one by one; rebalance the broadphase trees once so
    // queries do not pay for the insertion order until the steps have refined them.
    if (built >= 64) broadphase.OptimizeAll();
}

// Builds the Bullet shape around its own origin with the scale baked in; ShapePose supplies the
// position and rotation. Returns null when a mesh cannot be used, and the collider then stays
// registered but has no Bullet object.
std::unique_ptr<btCollisionShape> PhysicsBackend::MakeShape(ColliderProxy& p) {
    using Kind = Collider::Shape::Kind;
    const Collider::Shape& s = p.shape;
    Vector3 scale = AbsVec(p.builtScale);
    Collider& c = *p.collider;
    switch (s.kind) {
        case Kind::Box: {
            Vector3 half = AbsVec(Vector3::Scale(s.size, scale)) * 0.5f;
            // A box flattened to nothing on one axis keeps a small thickness.
            half = Vector3::Max(half, Vector3(1e-4f, 1e-4f, 1e-4f));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // Bullet's box keeps its outer size when the margin changes, so no gap appears around
            // it.
            box->setMargin(ShapeMargin(half));
            return box;
        }
        case Kind::Sphere:
        case Kind::Capsule: {
            // Only the radius and segment length are taken from this, so a placement at the origin
            // is enough.
            WorldCapsule cap = WorldCapsuleOf(s, {Vector3::zero(), Quaternion::identity(), p.builtScale});
            float r = std::fmax(cap.radius, 1e-4f);
            if (s.kind == Kind::Sphere) return std::make_unique<btSphereShape>(r);
            // Bullet's capsule height leaves out the caps: total height 2 with radius 0.5 is
            // passed as a segment of 1.
            float seg = 2.0f * cap.halfSegment;
            int axis = s.upright ? 1 : std::clamp(s.direction, 0, 2);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, seg);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, seg);
            return std::make_unique<btCapsuleShape>(r, seg);
        }
        case Kind::Mesh:
        case Kind::ConvexMesh: {
            const auto* verts = s.vertices;
            const auto* idx = s.indices;
            size_t nv = verts ? verts->size() : 0;
            // A convex hull needs only vertices, while a triangle mesh also needs at least one
            // whole triangle.
            if (nv == 0 || (s.kind == Kind::Mesh && (!idx || idx->size() < 3))) {
                LogError("MeshCollider on '{}': the mesh has no triangles; the collider is ignored",
                         World::PathOf(c.gameObject()));
                return nullptr;
            }
            p.meshVertices.clear();
            p.meshVertices.reserve(nv * 3);
            for (const Vector3& v : *verts) {
                // The signed scale is used here, so a negative scale mirrors the mesh.
                Vector3 w = Vector3::Scale(v, p.builtScale);
                // One bad vertex rejects the whole mesh, while a bad index further down costs only
                // its own triangle.
                if (!IsFiniteVector(w)) {
                    LogError("MeshCollider on '{}': a vertex is not a finite number; the collider is ignored",
                             World::PathOf(c.gameObject()));
                    return nullptr;
                }
                p.meshVertices.push_back(w.x);
                p.meshVertices.push_back(w.y);
                p.meshVertices.push_back(w.z);
            }
            if (s.kind == Kind::ConvexMesh) {
                // Bullet copies the hull's points, so the hull does not depend on the proxy's
                // arrays.
                auto hull = std::make_unique<btConvexHullShape>(p.meshVertices.data(), static_cast<int>(nv),
                                                                static_cast<int>(3 * sizeof(float)));
                hull->setMargin(0.01f);
                return hull;
            }
            if (idx->size() % 3 != 0)
                LogWarning("MeshCollider on '{}': {} indices is not a multiple of 3; the last {} are ignored",
                           World::PathOf(c.gameObject()), idx->size(), idx->size() % 3);
            p.meshIndices.clear();
            // Stops before an incomplete triple: 8 indices give two triangles, and the last 2 are
            // unused.
            for (size_t i = 0; i + 2 < idx->size(); i += 3) {
                int a = (*idx)[i], b = (*idx)[i + 1], d = (*idx)[i + 2];
                int n = static_cast<int>(nv);
                if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
                    LogError("MeshCollider on '{}': triangle {} uses a vertex index outside 0..{}; it is skipped",
                             World::PathOf(c.gameObject()), i / 3, n - 1);
                    continue;
                }
                p.meshIndices.push_back(a);
                p.meshIndices.push_back(b);
                p.meshIndices.push_back(d);
            }
            if (p.meshIndices.empty()) {
                LogError("MeshCollider on '{}': no valid triangle; the collider is ignored", World::PathOf(c.gameObject()));
                return nullptr;
            }
            // Bullet keeps pointers into meshVertices and meshIndices without copying them. Both
            // vectors and the interface live in the proxy so that they last as long as the shape,
            // and they must not be altered while it is in use.
            p.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(p.meshIndices.size() / 3), p.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
                static_cast<int>(nv), p.meshVertices.data(), static_cast<int>(3 * sizeof(float)));
            return std::make_unique<btBvhTriangleMeshShape>(p.meshInterface.get(), true);
        }
    }
    return nullptr;
}

btTransform PhysicsBackend::ShapePose(const ColliderProxy& p) const {
    const Transform& t = p.collider->transform();
    Vector3 pos = t.position();
    Quaternion rot = t.rotation();
    Vector3 scale = t.lossyScale();
    using Kind = Collider::Shape::Kind;
    const Collider::Shape& s = p.shape;
    btTransform tr;
    // The rotation is left out for both the offset and the orientation, matching WorldCapsuleOf.
    if (s.upright) {
        tr.setIdentity();
        tr.setOrigin(ToBt(pos + Vector3::Scale(s.center, scale)));
        return tr;
    }
    Vector3 origin = pos;
    // Mesh vertices already carry their offsets, so a mesh sits at the object's origin and
    // `center` is not used.
    if (s.kind != Kind::Mesh && s.kind != Kind::ConvexMesh) origin = pos + rot * Vector3::Scale(s.center, scale);
    tr.setRotation(ToBt(rot));
    tr.setOrigin(ToBt(origin));
    return tr;
}

btTransform PhysicsBackend::BodyPose(const BodyProxy& b) const {
    // The pose leaves out scale, which is baked into the children's shapes and offsets.
    const Transform& t = b.rb->transform();
    btTransform tr;
    tr.setRotation(ToBt(t.rotation()));
    tr.setOrigin(ToBt(t.position()));
    return tr;
}

void PhysicsBackend::PlaceStandalone(ColliderProxy& p) {
    // A solid child of a body has no Bullet object of its own and moves with the compound.
    if (!p.object) return;
    p.object->setWorldTransform(ShapePose(p));
    // Forced box updates are switched off for the world, so a moved object has to refresh its own
    // or the broadphase would keep looking for it at the old place.
    if (p.inWorld) dynamics.updateSingleAabb(p.object.get());
}

void PhysicsBackend::BuildCollider(ColliderProxy& p) {
    p.dirty = false;
    // The object leaves the world, and is destroyed next, before the shape it points to is
    // replaced.
    DetachCollider(p);
    p.object.reset();
    Collider& c = *p.collider;
    Transform& t = c.transform();
    // These cached values are what SyncAll later compares with the component to decide between a
    // rebuild and a simple move.
    p.shape = c.shape();
    p.builtScale = t.lossyScale();
    // A character mover is solid whatever its isTrigger field says.
    p.isTrigger = p.controller ? false : c.isTrigger();
    p.layer = c.gameObject().layer();
    p.lastChange = t.changeCount();
    p.btShape = MakeShape(p);
    // The cached values are already stored, so an unusable mesh is not tried again until something
    // about it changes.
    if (!p.btShape) return;

    Rigidbody* rb = p.controller ? nullptr : c.attachedRigidbody();
    // The Rigidbody may not be registered yet. The collider is then built on its own, and AddBody
    // takes it over later.
    BodyProxy* b = rb ? rb->proxy_ : nullptr;
    if (b && !p.isTrigger) {
        if (p.shape.kind == Collider::Shape::Kind::Mesh && !rb->isKinematic)
            LogWarning("MeshCollider on '{}' belongs to a dynamic body; use `convex` for moving meshes",
                       World::PathOf(c.gameObject()));
        // A solid child gets no Bullet object. Its body leaves the world and is queued, and the
        // same Flush rebuilds the compound with this shape in it; childIndex stays -1 until then.
        p.body = b;
        b->children.push_back(&p);
        RemoveBodyFromWorld(*b);
        MarkDirty(*b);
        return;
    }
    p.object = std::make_unique<btCollisionObject>();
    p.object->setCollisionShape(p.btShape.get());
    p.object->setUserIndex(kColliderObject);
    p.object->setUserPointer(&p);
    // The custom material flag makes Bullet call CombineMaterials for new contact points.
    int flags = p.object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Movers and triggers attached to a body change place during play, so they count as kinematic;
    // everything else built here is static.
    flags |= (p.controller || b) ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (p.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    p.object->setCollisionFlags(flags);
    // Asleep: Bullet refreshes their boxes only when we move them.
    p.object->forceActivationState(ISLAND_SLEEPING);
    // Placed before it is added, so that it enters the broadphase with the right box.
    p.object->setWorldTransform(ShapePose(p));
    // A body found at this point means a trigger, because solid children have returned above.
    if (b) {
        p.body = b;
        b->triggers.push_back(&p);
    }
    dynamics.addCollisionObject(p.object.get());
    p.inWorld = true;
}

void PhysicsBackend::RemoveBodyFromWorld(BodyProxy& b) {
    if (!b.inWorld) return;
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsBackend::AddBodyToWorld(BodyProxy& b) {
    if (b.inWorld) return;
    dynamics.addRigidBody(b.body.get());
    b.inWorld = true;
}

// Copies the component's settings into Bullet. Callers take the body out of the world first and
// put it back afterwards, so Bullet files it again under its new mode.
void PhysicsBackend::ApplyBodyProps(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    b.kinematic = rb.isKinematic;
    // The raw values are cached, not the corrected ones used below, because SyncBodyProps compares
    // them with the component's fields.
    b.mass = rb.mass;
    b.useGravity = rb.useGravity;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.constraints = rb.constraints;
    b.layer = rb.gameObject().layer();

    // Bullet treats a mass of 0 as immovable, so a dynamic body gets at least 0.0001, and a mass
    // that is not finite becomes 1.
    float mass = std::isfinite(rb.mass) ? std::fmax(rb.mass, 1e-4f) : 1.0f;
    // Both mode flags are cleared first, or a body that turns dynamic would keep its kinematic or
    // static flag.
    int flags = (body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT & ~btCollisionObject::CF_STATIC_OBJECT) |
                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (b.kinematic) {
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(0, btVector3(0, 0, 0));
    } else {
        body.setCollisionFlags(flags);
        btVector3 inertia(0, 0, 0);
        // Without shapes the inertia stays 0, which Bullet reads as a body that cannot be spun.
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
        body.setMassProps(mass, inertia);
    }
    // The world-space inertia is derived from the values just set and has to be refreshed after
    // them.
    body.updateInertiaTensor();
    // Kinematic bodies stay awake so that moving they wake what they touch; dynamic ones sleep
    // at rest (and every change of their fields wakes them).
    if (b.kinematic) {
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
        body.setSleepingThresholds(kSleepLinearSpeed, kSleepAngularSpeed);
    }
    if (!b.kinematic && b.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(ToBt(settings.gravity));
    } else {
        // Adding a body to the world makes Bullet assign it the world's gravity unless this flag
        // is set, so zeroing the gravity alone would not survive AddBodyToWorld.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    // Damping as an exponential decay per second: v *= exp(-drag * dt).
    float lin = 1.0f - std::exp(-std::fmax(0.0f, std::isfinite(rb.drag) ? rb.drag : 0.0f));
    float ang = 1.0f - std::exp(-std::fmax(0.0f, std::isfinite(rb.angularDrag) ? rb.angularDrag : 0.0f));
    // Bullet multiplies velocity by (1 - damping)^dt, so 1 - exp(-drag) yields the decay wanted.
    // Drag 1 gives damping 0.632, and a step of 0.02 s keeps 0.98 of the speed. Negative or
    // non-finite drag counts as 0.
    body.setDamping(lin, ang);
    int32_t k = rb.constraints;
    // A factor of 0 cancels motion on that axis: FreezePositionY alone gives (1, 0, 1).
    body.setLinearFactor(btVector3((k & FreezePositionX) ? 0 : 1, (k & FreezePositionY) ? 0 : 1, (k & FreezePositionZ) ? 0 : 1));
    body.setAngularFactor(btVector3((k & FreezeRotationX) ? 0 : 1, (k & FreezeRotationY) ? 0 : 1, (k & FreezeRotationZ) ? 0 : 1));
    if (!b.kinematic && b.compound->getNumChildShapes() > 0) {
        btVector3 center;
        btScalar radius;
        b.compound->getBoundingSphere(center, radius);
        // A body that moves more than half its bounding radius in one step is swept, so that it
        // does not pass through thin geometry. With radius 1, a move of 0.6 is swept by a sphere
        // of 0.4, while a move of 0.3 is not.
        body.setCcdMotionThreshold(radius * 0.5f);
        body.setCcdSweptSphereRadius(radius * 0.4f);
    } else {
        // A threshold of 0 turns the sweep off.
        body.setCcdMotionThreshold(0);
    }
    if (b.kinematic) {
        // Bullet derives a kinematic body's velocity from its poses, so an old dynamic velocity
        // must not linger.
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
}

void PhysicsBackend::RebuildBody(BodyProxy& b) {
    b.dirty = false;
    RemoveBodyFromWorld(b);
    // Emptied entries are dropped here, together with the compound that was numbered by them. The
    // loop below then gives each child the same index in `children` and in the new compound, which
    // contacts and queries rely on.
    b.children.erase(std::remove(b.children.begin(), b.children.end(), nullptr), b.children.end());
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
    btTransform bodyPose = BodyPose(b);
    btTransform inv = bodyPose.inverse();
    for (size_t i = 0; i < b.children.size(); ++i) {
        ColliderProxy* c = b.children[i];
        c->childIndex = static_cast<int>(i);
        // A child is stored relative to its body: with the body at x = 10 and the child at x = 12,
        // both unrotated, the offset is 2.
        compound->addChildShape(inv * ShapePose(*c), c->btShape.get());
        c->lastChange = c->collider->transform().changeCount();
    }
    // The body switches to the new compound before the next line destroys the old one.
    b.body->setCollisionShape(compound.get());
    b.compound = std::move(compound);
    // A dynamic body keeps its motion across the rebuild; a kinematic one keeps the zero
    // velocities ApplyBodyProps gives it.
    btVector3 lin = b.body->getLinearVelocity(), ang = b.body->getAngularVelocity();
    ApplyBodyProps(b);
    if (!b.kinematic) {
        b.body->setLinearVelocity(lin);
        b.body->setAngularVelocity(ang);
    }
    // Setting both poses keeps the jump from being read as movement during the next step.
    b.body->setWorldTransform(bodyPose);
    b.body->setInterpolationWorldTransform(bodyPose);
    // Records the transform state used here, so that SyncAll does not take it for a teleport.
    b.lastChange = b.rb->transform().changeCount();
    AddBodyToWorld(b);
    for (ColliderProxy* t : b.triggers) PlaceStandalone(*t);
}

void PhysicsBackend::SyncBodyProps(BodyProxy& b) {
    const Rigidbody& rb = *b.rb;
    // The component's fields are compared directly on every sync, so assigning one needs no
    // notification.
    if (b.kinematic != rb.isKinematic || b.mass != rb.mass || b.useGravity != rb.useGravity || b.drag != rb.drag ||
        b.angularDrag != rb.angularDrag || b.constraints != rb.constraints || b.layer != rb.gameObject().layer()) {
        bool wasIn = b.inWorld;
        btVector3 lin = b.body->getLinearVelocity(), ang = b.body->getAngularVelocity();
        bool wasKinematic = b.kinematic;
        RemoveBodyFromWorld(b);
        ApplyBodyProps(b);
        // Only a body that is dynamic before and after the change gets its old velocity back; one
        // turning kinematic stays at zero.
        if (!b.kinematic && !wasKinematic) {
            b.body->setLinearVelocity(lin);
            b.body->setAngularVelocity(ang);
        }
        // A body that turns kinematic starts from where it is, without an impulse from the switch.
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        if (wasIn) AddBodyToWorld(b);
        Wake(b);
    }
}

void PhysicsBackend::SyncAll() {
    // Pending builds come first, so that the comparisons below have current cached values and new
    // bodies exist.
    Flush();
    for (auto& bp : bodies) {
        BodyProxy& b = *bp;
        // Bodies are handled before colliders, because a child's offset is computed from its
        // body's updated pose.
        SyncBodyProps(b);
        Transform& t = b.rb->transform();
        uint32_t cc = t.changeCount();
        // A kinematic body whose transform was set to the pose it is also asked to move to (a script or
        // a navmesh agent drives both): a move with a velocity, not a teleport, unless the transform
        // was written again since.
        if (cc != b.lastChange && b.kinematic && b.hasMovePosition && b.moveWithTransform) {
            // With lastChange 7, a count of 8 equal to moveChange is the write that belongs to the
            // move and is accepted. A count of 9 means another write followed, so the pending move
            // is dropped and the code below teleports the body.
            if (cc == b.moveChange) b.lastChange = cc;
            else b.hasMovePosition = b.hasMoveRotation = false;
        }
        if (cc != b.lastChange) {
            // Moved by the game: a teleport.
            btTransform pose = BodyPose(b);
            b.body->setWorldTransform(pose);
            b.body->setInterpolationWorldTransform(pose);
            if (b.inWorld) dynamics.updateSingleAabb(b.body.get());
            Wake(b);
            b.lastChange = cc;
        }
    }
    // Only colliders on objects listed since the last sync can have changed (placement, layer or
    // shape fields); they are visited in registration-slot order so that the result does not depend
    // on the order the game touched them in.
    world.TakePhysicsChanges(changedTransforms);
    changedColliders.clear();
    for (Transform* t : changedTransforms) {
        if (!t) continue;
        for (const auto& comp : t->gameObject().components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->proxy_) changedColliders.push_back(c->proxy_);
    }
    std::sort(changedColliders.begin(), changedColliders.end(),
              [](const ColliderProxy* a, const ColliderProxy* b) { return a->slot < b->slot; });
    // An object listed twice contributes its colliders twice. The sort has put equal entries side
    // by side, as std::unique requires.
    changedColliders.erase(std::unique(changedColliders.begin(), changedColliders.end()), changedColliders.end());
    for (ColliderProxy* pp : changedColliders) {
        ColliderProxy& p = *pp;
        Collider& c = *p.collider;
        Transform& t = c.transform();
        // The shape comparison covers sizes, offset and mesh revision. The trigger test skips
        // movers, whose cached value is false whatever the field says.
        bool rebuild = (!p.controller && c.isTrigger() != p.isTrigger) || c.gameObject().layer() != p.layer ||
                       !(c.shape() == p.shape);
        uint32_t cc = t.changeCount();
        if (!rebuild && cc != p.lastChange) {
            // Scale is baked into the Bullet shape, so a changed scale needs a rebuild where a
            // plain move does not.
            if (!(t.lossyScale() == p.builtScale)) rebuild = true;
        }
        if (rebuild) {
            // A layer change also refreshes the pairs the broadphase had cached for it.
            MarkDirty(p);
            continue;
        }
        if (cc == p.lastChange) continue;
        p.lastChange = cc;
        if (p.childIndex >= 0 && p.body) {
            BodyProxy& b = *p.body;
            // On the body's own object the child's offset from the body never changes (a new scale
            // rebuilds it): the body's placement above has moved it already.
            if (&c.transform() == &b.rb->transform()) continue;
            // A collider on a child object has moved relative to its body. Its offset is
            // recomputed from the body's current pose, and then the body's broadphase box is
            // refreshed to cover it.
            btTransform inv = b.body->getWorldTransform().inverse();
            b.compound->updateChildTransform(p.childIndex, inv * ShapePose(p), true);
            if (b.inWorld) dynamics.updateSingleAabb(b.body.get());
        } else {
            PlaceStandalone(p);
            // A static or trigger collider moved by the game wakes what it now touches.
            if (p.inWorld && !p.isTrigger && !p.controller && !p.body) WakeBodiesTouching(*p.object);
        }
    }
    // Builds what the comparisons above have queued, so that the step runs on finished shapes.
    Flush();
}

// ---- stepping ------------------------------------------------------------------------------------

void PhysicsBackend::WriteBack(BodyProxy& b) {
    Transform& t = b.rb->transform();
    const btTransform& tr = b.body->getWorldTransform();
    // A kinematic move to where its transform already is leaves the transform as it is.
    if (!(b.kinematic && b.moveWithTransform && t.changeCount() == b.moveChange))
        t.SetPositionAndRotation(FromBt(tr.getOrigin()), FromBt(tr.getRotation()));
    // Read after the write, so the next SyncAll does not mistake the simulation's own update for a
    // move by the game.
    b.lastChange = t.changeCount();
    // Moving the body's transform carries its child objects along, so their counters are brought
    // up to date as well.
    for (ColliderProxy* c : b.children)
        if (c) c->lastChange = c->collider->transform().changeCount();
    for (ColliderProxy* c : b.triggers) {
        // Attached triggers are separate Bullet objects and must be moved after their body.
        PlaceStandalone(*c);
        c->lastChange = c->collider->transform().changeCount();
    }
}

void PhysicsBackend::Simulate(float dt) {
    // Written this way so that NaN is rejected along with zero and negative steps.
    if (!(dt > 0)) return;
    if (simulating) {
        LogWarning("physics: a step was requested from inside a contact callback and was ignored");
        return;
    }
    simulating = true;
    SyncAll();
    for (auto& bp : bodies) {
        BodyProxy& b = *bp;
        if (!b.hasMovePosition && !b.hasMoveRotation) continue;
        // Starts from the current pose, so a request for position alone keeps the rotation, and
        // the reverse.
        btTransform target = b.body->getWorldTransform();
        if (b.hasMovePosition) target.setOrigin(ToBt(b.movePosition));
        if (b.hasMoveRotation) target.setRotation(ToBt(b.moveRotation.normalized()));
        // Kinematic: Bullet derives the body's velocity from the previous pose, so it pushes.
        Wake(b);
        b.body->setWorldTransform(target);
        // A dynamic body simply jumps, so its interpolation pose follows. A kinematic body keeps
        // the old one as the start of the move: 0.1 units in a step of 0.02 s gives 5 units/s.
        if (!b.kinematic) b.body->setInterpolationWorldTransform(target);
        if (b.inWorld) dynamics.updateSingleAabb(b.body.get());
    }
    // Zero substeps makes Bullet take a single step of exactly dt, with no leftover time carried
    // over.
    dynamics.stepSimulation(dt, 0, dt);
    for (auto& bp : bodies) {
        BodyProxy& b = *bp;
        bool moved = b.hasMovePosition || b.hasMoveRotation;
        // A move request lasts for one step. `moved` remembers it, because a kinematic body is
        // written back only when it was asked to move.
        b.hasMovePosition = b.hasMoveRotation = false;
        if (b.inWorld && ((!b.kinematic && b.body->isActive()) || moved)) WriteBack(b);  // a sleeping body has not moved
        // Cleared after WriteBack, which still needs it.
        b.moveWithTransform = false;
    }
    // Contacts come after all the write-backs, so callbacks see the final transforms of the step.
    BuildContacts();
    DispatchEvents();
    // Lowered only after the callbacks, which is what blocks a nested step from rebuilding the
    // lists they run on.
    simulating = false;
}

// ---- contacts ------------------------------------------------------------------------------------

ColliderProxy* PhysicsBackend::Resolve(const btCollisionObject* obj, int childIndex) const {
    if (!obj) return nullptr;
    if (obj->getUserIndex() == kColliderObject) return static_cast<ColliderProxy*>(obj->getUserPointer());
    if (obj->getUserIndex() == kBodyObject) {
        auto* b = static_cast<BodyProxy*>(obj->getUserPointer());
        // Can be null for a child that was detached and whose body has not been rebuilt yet.
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) return b->children[static_cast<size_t>(childIndex)];
        // With a single child the answer is clear even when Bullet gives no usable index.
        if (b->children.size() == 1) return b->children[0];
    }
    return nullptr;
}

void PhysicsBackend::BuildContacts() {
    nextPairs.clear();
    points.clear();
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int count = m->getNumContacts();
        // Bullet keeps manifolds for pairs that are near but have no contact points; those do not
        // count as touching.
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // A manifold holds at most 4 points, possibly for different child colliders of a compound.
        ColliderProxy* pa[4];
        ColliderProxy* pb[4];
        for (int j = 0; j < count && j < 4; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            pa[j] = Resolve(o0, pt.m_index0);
            pb[j] = Resolve(o1, pt.m_index1);
        }
        bool done[4] = {false, false, false, false};
        for (int j = 0; j < count && j < 4; ++j) {
            if (done[j] || !pa[j] || !pb[j] || pa[j] == pb[j]) continue;
            Pair pair;
            // The collider with the lower id becomes `a`, so a pair has the same key whichever way
            // round Bullet lists it: ids 9 and 4 are stored as 4 and 9.
            bool swap = pa[j]->id > pb[j]->id;
            pair.a = swap ? pb[j] : pa[j];
            pair.b = swap ? pa[j] : pb[j];
            pair.key = PairKey(pair.a->id, pair.b->id);
            pair.trigger = pair.a->isTrigger || pair.b->isTrigger;
            pair.pointBegin = static_cast<uint32_t>(points.size());
            pair.minDistance = Mathf::Infinity;
            // Gathers the manifold's remaining points for the same two colliders. If points 0 and
            // 2 belong to child X and 1 to child Y, the first pass takes 0 and 2, and Y forms its
            // own pair. A pair's points therefore lie together in `points`.
            for (int k = j; k < count && k < 4; ++k) {
                if (done[k] || pa[k] != pa[j] || pb[k] != pb[j]) continue;
                done[k] = true;
                const btManifoldPoint& pt = m->getContactPoint(k);
                ContactPoint cp;
                cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                // Bullet's normal points from body 1 towards body 0; ours from the other towards `a`.
                Vector3 normal = FromBt(pt.m_normalWorldOnB);
                cp.normal = swap ? -normal : normal;
                // Negative while the two shapes penetrate.
                cp.separation = pt.getDistance();
                cp.thisCollider = pair.a->collider;
                cp.otherCollider = pair.b->collider;
                // The closest point decides whether a new pair is near enough to enter.
                pair.minDistance = std::fmin(pair.minDistance, cp.separation);
                points.push_back(cp);
            }
            pair.pointCount = static_cast<uint32_t>(points.size()) - pair.pointBegin;
            nextPairs.push_back(pair);
        }
    }
    std::sort(nextPairs.begin(), nextPairs.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });

    // Merge with the previous step's pairs: new ones enter (when close enough), kept ones stay,
    // missing ones exit.
    events.clear();
    // Both lists are sorted by key, so one pass is enough; `w` writes the kept pairs and `ip`
    // reads the old ones. Old pairs 1, 2, 4 against new pairs 2, 3, 4 give exit 1, stay 2, enter 3
    // and stay 4.
    size_t w = 0, ip = 0;
    for (size_t i = 0; i < nextPairs.size(); ++i) {
        Pair& cur = nextPairs[i];
        // Compared with the last pair kept, so a first manifold that was too far apart does not
        // block a closer second one.
        if (w > 0 && nextPairs[w - 1].key == cur.key) continue;  // duplicate manifold
        while (ip < pairs.size() && pairs[ip].key < cur.key) {
            const Pair& old = pairs[ip++];
            events.push_back({EventType::Exit, old.trigger, Ref<Collider>(old.a->collider), Ref<Collider>(old.b->collider), 0, 0});
        }
        bool existed = ip < pairs.size() && pairs[ip].key == cur.key;
        if (existed) ++ip;
        // A pair that is refused is not stored, so it can still enter in a later step. At a
        // distance of 0.01 a new solid pair waits, while one that already existed stays.
        if (!existed && cur.minDistance > (cur.trigger ? kTriggerEnterDistance : kCollisionEnterDistance)) continue;
        // Events hold Refs and not proxies, because callbacks delivered earlier may destroy either
        // collider.
        events.push_back({existed ? EventType::Stay : EventType::Enter, cur.trigger, Ref<Collider>(cur.a->collider),
                          Ref<Collider>(cur.b->collider), cur.pointBegin, cur.pointCount});
        nextPairs[w++] = cur;
    }
    while (ip < pairs.size()) {
        const Pair& old = pairs[ip++];
        events.push_back({EventType::Exit, old.trigger, Ref<Collider>(old.a->collider), Ref<Collider>(old.b->collider), 0, 0});
    }
    // Drops the refused pairs and duplicates; the swap makes the rest the base for the next step's
    // comparison.
    nextPairs.resize(w);
    pairs.swap(nextPairs);
}

void PhysicsBackend::Deliver(EventType type, bool trigger, Collider& self, Collider& other, const ContactPoint* pts,
                             int count) {
    // Callbacks go to the collider's own object and then to its body's object, if that is a
    // different one.
    GameObject* targets[2] = {&self.gameObject(), nullptr};
    // A registered collider uses the body it was simulated with; otherwise the hierarchy is
    // searched.
    Rigidbody* rb = self.proxy_ && self.proxy_->body ? self.proxy_->body->rb : self.attachedRigidbody();
    if (rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
    Ref<Collider> otherRef(&other);
    for (GameObject* g : targets) {
        if (!g) continue;
        Ref<GameObject> alive(g);
        const auto& comps = g->components();
        // The size is read again on each turn because a callback may add or remove components.
        // `alive` is tested first, since the other conditions touch the object.
        for (size_t i = 0; alive && g->activeInHierarchy() && otherRef && i < comps.size(); ++i) {
            Component* c = comps[i].get();
            if (trigger) {
                switch (type) {
                    case EventType::Enter: c->OnTriggerEnter(other); break;
                    case EventType::Stay: c->OnTriggerStay(other); break;
                    case EventType::Exit: c->OnTriggerExit(other); break;
                }
            } else {
                // Filled in again for each component, so that it reflects changes made by the
                // callbacks before it.
                Collision col;
                col.collider = &other;
                col.rigidbody = other.proxy_ && other.proxy_->body ? other.proxy_->body->rb : other.attachedRigidbody();
                col.gameObject = &other.gameObject();
                col.transform = &other.transform();
                // A side without a registered body counts as standing still.
                Vector3 vOther = col.rigidbody && col.rigidbody->proxy_
                                     ? FromBt(col.rigidbody->proxy_->body->getLinearVelocity())
                                     : Vector3::zero();
                Vector3 vSelf = rb && rb->proxy_ ? FromBt(rb->proxy_->body->getLinearVelocity()) : Vector3::zero();
                // If the other body moves at 3 and this one at 1 along the same axis, the result
                // is 2.
                col.relativeVelocity = vOther - vSelf;
                col.contacts = pts;
                col.contactCount = count;
                switch (type) {
                    case EventType::Enter: c->OnCollisionEnter(col); break;
                    case EventType::Stay: c->OnCollisionStay(col); break;
                    case EventType::Exit: c->OnCollisionExit(col); break;
                }
            }
        }
        // Once either side is gone, the body's object is not told either.
        if (!alive || !otherRef) return;
    }
}

void PhysicsBackend::DispatchEvents() {
    // Callbacks may add, remove or destroy colliders: every event re-checks both sides. The event
    // and point lists are only rebuilt by the next step, which cannot start inside a callback.
    for (size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        // An enter or stay is dropped when a side was unregistered in the meantime, while an exit
        // is still delivered.
        if (e.type != EventType::Exit && (!a->proxy_ || !b->proxy_)) continue;
        const ContactPoint* pts = e.pointCount ? points.data() + e.pointBegin : nullptr;
        Deliver(e.type, e.trigger, *a, *b, pts, static_cast<int>(e.pointCount));
        // The first side's callbacks may have destroyed either collider, so both are fetched
        // again.
        a = e.a.get();
        b = e.b.get();
        if (!a || !b) continue;
        if (e.type != EventType::Exit && (!a->proxy_ || !b->proxy_)) continue;
        // The second side gets its own copy with normals negated and colliders swapped, so
        // `thisCollider` is its own collider there too. The shared points stay as they are.
        flipped.clear();
        for (uint32_t k = 0; k < e.pointCount; ++k) {
            ContactPoint cp = points[e.pointBegin + k];
            cp.normal = -cp.normal;
            std::swap(cp.thisCollider, cp.otherCollider);
            flipped.push_back(cp);
        }
        Deliver(e.type, e.trigger, *b, *a, flipped.empty() ? nullptr : flipped.data(), static_cast<int>(flipped.size()));
    }
    events.clear();
}

void PhysicsBackend::EndContacts(ColliderProxy& p, bool deliver) {
    std::vector<Pair> ended;
    size_t w = 0;
    // The proxy's pairs are taken out before any callback runs, so the next BuildContacts does not
    // report the same exits again.
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].a == &p || pairs[i].b == &p) ended.push_back(pairs[i]);
        else pairs[w++] = pairs[i];
    }
    pairs.resize(w);
    if (!deliver || ended.empty()) return;
    // Callbacks may remove colliders (this one included, freeing `p`): only Refs are used from here.
    Collider* selfCollider = p.collider;
    Ref<Collider> self(selfCollider);
    std::vector<std::pair<Ref<Collider>, bool>> others;
    // The partner is whichever side of the pair is not `p`.
    for (const Pair& e : ended) others.emplace_back(Ref<Collider>((e.a == &p ? e.b : e.a)->collider), e.trigger);
    // The other sides first, so that a callback on this side that destroys it cannot cost them
    // their exits.
    for (auto& [otherRef, trigger] : others)
        if (self && otherRef) Deliver(EventType::Exit, trigger, *otherRef.get(), *selfCollider, nullptr, 0);
    // This side hears its exits only while its object is still active, which is checked again for
    // each partner.
    for (auto& [otherRef, trigger] : others)
        if (self && otherRef && selfCollider->gameObject().activeInHierarchy())
            Deliver(EventType::Exit, trigger, *selfCollider, *otherRef.get(), nullptr, 0);
}

// ---- queries -------------------------------------------------------------------------------------

bool PhysicsBackend::ProxyPasses(const ColliderProxy& p, const QueryFilter& f) const {
    // A sweep for a character mover follows the layer collision table and ignores the mask. It
    // skips the mover itself, triggers and everything below the mover's transform.
    if (f.mover) {
        if (&p == f.mover || p.isTrigger) return false;
        if (!settings.LayersCollide(p.layer, f.moverLayer)) return false;
        return !p.collider->transform().IsChildOf(f.mover->collider->transform());
    }
    // Each layer is one bit: layer 3 passes when the mask contains 8.
    if (!((f.layerMask >> p.layer) & 1)) return false;
    return f.hitTriggers || !p.isTrigger;
}

// A coarse check made before any shape is tested. It may let a body through whose touched child
// then fails ProxyPasses, but it should not turn away one that could pass.
bool PhysicsBackend::ObjectMayPass(const btCollisionObject* obj, const QueryFilter& f) const {
    if (obj == &queryObject) return false;
    if (obj->getUserIndex() == kColliderObject) return ProxyPasses(*static_cast<const ColliderProxy*>(obj->getUserPointer()), f);
    if (obj->getUserIndex() == kBodyObject) {
        auto* b = static_cast<const BodyProxy*>(obj->getUserPointer());
        if (f.mover) {
            if (!settings.LayersCollide(b->layer, f.moverLayer)) return false;
            return !b->rb->transform().IsChildOf(f.mover->collider->transform());
        }
        // A query passes the body on to the exact test only when one of its solid children is on a layer
        // the mask takes (rays of a view cone skip characters and bullets without testing their shapes).
        for (const ColliderProxy* c : b->children)
            if (c && ((f.layerMask >> c->layer) & 1)) return true;
        return false;
    }
    return false;
}

void PhysicsBackend::CollectAabb(const btVector3& mn, const btVector3& mx, std::vector<btCollisionObject*>& out) {
    // Gathers every object whose broadphase box meets the volume. The result is only a list of
    // candidates, as boxes can meet where shapes do not. It is appended to `out`, so callers clear
    // that first.
    btDbvtVolume volume = btDbvtVolume::FromMM(mn, mx);
    const btDbvt* trees[3] = {&broadphase.m_sets[0], &broadphase.m_sets[1], &broadphase.statics};
    for (const btDbvt* treeRef : trees) {
        const btDbvt& tree = *treeRef;
        if (!tree.m_root) continue;
        // The stack is a member, so its memory is reused from one query to the next.
        dbvtStack.clear();
        dbvtStack.push_back(tree.m_root);
        while (!dbvtStack.empty()) {
            const btDbvtNode* node = dbvtStack.back();
            dbvtStack.pop_back();
            if (!Intersect(node->volume, volume)) continue;
            if (node->isinternal()) {
                dbvtStack.push_back(node->childs[0]);
                dbvtStack.push_back(node->childs[1]);
            } else {
                auto* proxy = static_cast<btDbvtProxy*>(node->data);
                out.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            }
        }
    }
}

namespace {

// Closest-hit ray that applies the query filter twice: to the object before its shape is tested,
// and to the exact collider once a hit is known.
struct RayCallback final : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const PhysicsBackend& b, const QueryFilter& f, const btVector3& from, const btVector3& to)
        : ClosestRayResultCallback(from, to), backend(b), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return backend.ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet reports the child's number in this field, which Resolve turns into
        // a collider.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = backend.Resolve(r.m_collisionObject, child);
        // Returning the current fraction rejects the hit without shortening the ray, so colliders
        // behind it can still be found.
        if (!p || !backend.ProxyPasses(*p, filter)) return m_closestHitFraction;
        // Bullet reports only hits nearer than the current closest, so the last proxy accepted is
        // the nearest.
        hitProxy = p;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsBackend& backend;
    const QueryFilter& filter;
    ColliderProxy* hitProxy = nullptr;
};

// Closest convex-cast hit; hits at the very start (the shape already overlapping) are skipped.
struct SweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const PhysicsBackend& b, const QueryFilter& f, const btVector3& from, const btVector3& to, float len)
        : ClosestConvexResultCallback(from, to), backend(b), filter(f), length(len) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return backend.ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), filter);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // The fraction is turned into a distance, so the limit does not depend on the sweep's
        // length: at length 10, a fraction of 0.0000005 is 0.000005 units and is skipped.
        if (skipStartOverlaps && r.m_hitFraction * length <= 1e-5f) return m_closestHitFraction;
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = backend.Resolve(r.m_hitCollisionObject, child);
        if (!p || !backend.ProxyPasses(*p, filter)) return m_closestHitFraction;
        hitProxy = p;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsBackend& backend;
    const QueryFilter& filter;
    float length;
    bool skipStartOverlaps = true;
    ColliderProxy* hitProxy = nullptr;
};

// Collects the colliders touching the query shape, each one once, for candidates without an exact
// test.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(PhysicsBackend& b, const QueryFilter& f, std::vector<Collider*>* out, bool first)
        : backend(b), filter(f), results(out), stopAtFirst(first) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points where the shapes are merely near; only touching or
        // penetrating ones count.
        if (cp.getDistance() > 0) return 0;
        // Bullet may list the two objects in either order, so the scene side and its child index
        // are looked up here.
        bool queryIsFirst = w0->getCollisionObject() == &backend.queryObject;
        const btCollisionObject* other = queryIsFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderProxy* p = backend.Resolve(other, queryIsFirst ? index1 : index0);
        // A mesh or compound can yield many points for one collider; the stamp marks it as already
        // counted in this query.
        if (!p || p->stamp == backend.queryStamp || !backend.ProxyPasses(*p, filter)) return 0;
        p->stamp = backend.queryStamp;
        ++found;
        if (results) results->push_back(p->collider);
        return 0;
    }
    PhysicsBackend& backend;
    const QueryFilter& filter;
    std::vector<Collider*>* results;
    bool stopAtFirst;
    int found = 0;
};

}  // namespace

bool PhysicsBackend::Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& f, RaycastHit* hit) {
    // Builds only queued work and does not read moved transforms; those reach queries after a
    // sync.
    Flush();
    Vector3 dir = direction.normalized();
    // A direction without length, a bad origin or a distance that is not positive, NaN included,
    // counts as a miss.
    if (dir == Vector3::zero() || !IsFiniteVector(origin) || !(maxDistance > 0)) return false;
    // The default distance is infinite, and the end point of the ray has to be finite.
    float dist = std::fmin(maxDistance, 1e6f);
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
    RayCallback cb(*this, f, from, to);
    dynamics.rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.hitProxy) return false;
    if (hit) {
        hit->collider = cb.hitProxy->collider;
        hit->point = FromBt(cb.m_hitPointWorld);
        Vector3 n = FromBt(cb.m_hitNormalWorld).normalized();
        // A surface hit from behind can report a normal along the ray; it is turned to face the
        // origin.
        hit->normal = Vector3::Dot(n, dir) > 0 ? -n : n;
        // A fraction of 0.25 on a ray of 20 is a distance of 5.
        hit->distance = cb.m_closestHitFraction * dist;
    }
    return true;
}

namespace {

// Separating-axis test of two oriented boxes (Real-Time Collision Detection, 4.4.1).
bool BoxesOverlap(const btTransform& a, const btVector3& ha, const btTransform& b, const btVector3& hb) {
    const btMatrix3x3& ba = a.getBasis();
    const btMatrix3x3& bb = b.getBasis();
    float r[3][3], absR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            r[i][j] = ba.getColumn(i).dot(bb.getColumn(j));
            // Nearly parallel edges give a cross product close to zero, and rounding could then
            // report a false gap. The small addition leans towards overlap.
            absR[i][j] = std::fabs(r[i][j]) + 1e-6f;
        }
    btVector3 d = b.getOrigin() - a.getOrigin();
    // The offset between the centres, expressed along a's axes.
    float t[3] = {d.dot(ba.getColumn(0)), d.dot(ba.getColumn(1)), d.dot(ba.getColumn(2))};
    // The boxes are apart as soon as one axis separates them. Here a's face axes are tried:
    // aligned boxes with half extents 1 and centres 2.5 apart fail, since 2.5 > 2. Exact touching
    // counts as overlap.
    for (int i = 0; i < 3; ++i) {
        float rb = hb[0] * absR[i][0] + hb[1] * absR[i][1] + hb[2] * absR[i][2];
        if (std::fabs(t[i]) > ha[i] + rb) return false;
    }
    // The same test along b's face axes.
    for (int j = 0; j < 3; ++j) {
        float ra = ha[0] * absR[0][j] + ha[1] * absR[1][j] + ha[2] * absR[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j]) return false;
    }
    // The nine edge-against-edge axes catch boxes that pass each other corner to corner, which no
    // face axis separates.
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * absR[i2][j] + ha[i2] * absR[i1][j];
            float rb = hb[j1] * absR[i][j2] + hb[j2] * absR[i][j1];
            if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb) return false;
        }
    }
    return true;
}

}  // namespace

bool PhysicsBackend::SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, const QueryFilter& f,
                                RaycastHit* hit) {
    Flush();
    Vector3 dir = direction.normalized();
    if (dir == Vector3::zero() || !IsFiniteVector(origin) || !(maxDistance > 0) || !(radius > 0)) return false;
    float dist = std::fmin(maxDistance, 1e6f);
    // Boxes, spheres and capsules are swept by conservative advancement on their exact distance
    // (a few steps, usually one); other shapes go through Bullet's convex cast.
    btVector3 c0 = ToBt(origin), d = ToBt(dir), c1 = c0 + d * dist;
    btVector3 grow(radius, radius, radius);
    // The search volume is the box around both ends of the sweep, grown by the radius.
    btVector3 mn = c0, mx = c0;
    mn.setMin(c1);
    mx.setMax(c1);
    candidates.clear();
    CollectAabb(mn - grow, mx + grow, candidates);

    // Shrinks with each nearer hit, so later candidates only matter if they beat it.
    float best = dist;
    ColliderProxy* bestProxy = nullptr;
    btVector3 bestPoint, bestNormal;
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(c0);
    to.setOrigin(c1);
    UprightCast cast;
    cast.from = c0;
    cast.direction = d;
    cast.radius = radius;
    // Returns whether the shape has an exact sweep at all, not whether it was hit. The winning
    // proxy changes only when `best` became smaller.
    auto sweepExact = [&](const btCollisionShape& shape, const btTransform& pose, ColliderProxy* p) -> bool {
        float before = best;
        if (!UprightSweep(shape, pose, cast, best, bestPoint, bestNormal)) return false;
        if (best < before) bestProxy = p;
        return true;
    };
    for (btCollisionObject* obj : candidates) {
        if (!ObjectMayPass(obj, f)) continue;
        if (obj->getUserIndex() == kColliderObject) {
            auto* p = static_cast<ColliderProxy*>(obj->getUserPointer());
            if (sweepExact(*obj->getCollisionShape(), obj->getWorldTransform(), p)) continue;
        } else if (obj->getUserIndex() == kBodyObject) {
            auto* b = static_cast<BodyProxy*>(obj->getUserPointer());
            bool allExact = true;
            // A child that the filter rejects is skipped without forcing the fallback. `&=` does
            // not stop early, so the remaining children are still swept after an unsupported one.
            for (int i = 0; i < b->compound->getNumChildShapes() && i < static_cast<int>(b->children.size()); ++i) {
                ColliderProxy* p = b->children[static_cast<size_t>(i)];
                if (!p || !ProxyPasses(*p, f)) continue;
                btTransform pose = obj->getWorldTransform() * b->compound->getChildTransform(i);
                allExact &= sweepExact(*b->compound->getChildShape(i), pose, p);
            }
            if (allExact) continue;
        }
        // Reached by shapes without an exact sweep, and by a whole body if one of its children has
        // none. Children already swept are tested again, but replace the result only with a
        // strictly nearer hit.
        SweepCallback cb(*this, f, c0, c1, dist);
        // Starts at the best hit so far: 4 units on a sweep of 20 gives 0.2, and anything farther
        // is ignored.
        cb.m_closestHitFraction = best / dist;
        btCollisionWorld::objectQuerySingle(&sphere, from, to, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb, 0);
        if (cb.hasHit() && cb.hitProxy && cb.m_closestHitFraction * dist < best) {
            best = cb.m_closestHitFraction * dist;
            bestProxy = cb.hitProxy;
            bestPoint = cb.m_hitPointWorld;
            bestNormal = cb.m_hitNormalWorld;
        }
    }
    if (!bestProxy) return false;
    if (hit) {
        hit->collider = bestProxy->collider;
        hit->point = FromBt(bestPoint);
        Vector3 n = FromBt(bestNormal).normalized();
        hit->normal = Vector3::Dot(n, dir) > 0 ? -n : n;
        hit->distance = best;
    }
    return true;
}

int PhysicsBackend::Overlap(const btCollisionShape& shape, const btTransform& pose, const QueryFilter& f,
                            std::vector<Collider*>* results, bool stopAtFirst) {
    Flush();
    // Spheres against boxes, spheres and capsules: the exact distance, no collision algorithm.
    const bool sphereQuery = shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE;
    const float sphereRadius = sphereQuery ? static_cast<const btSphereShape&>(shape).getRadius() : 0.0f;
    // Boxes against boxes and spheres: separating axes and the box's closest point.
    const bool boxQuery = shape.getShapeType() == BOX_SHAPE_PROXYTYPE;
    const btVector3 boxHalf = boxQuery ? static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin() : btVector3();
    // Returns whether an exact test exists for this pair of shapes, and puts the answer in
    // `overlaps`. On false the caller falls back to Bullet's contact test.
    auto exactSphere = [&](const btCollisionShape& other, const btTransform& otherPose, bool& overlaps) {
        float sep;
        btVector3 q, n;
        if (sphereQuery) {
            if (!UprightSeparation(other, otherPose, pose.getOrigin(), 0, sphereRadius, sep, q, n)) return false;
            overlaps = sep <= 0;
            return true;
        }
        if (!boxQuery) return false;
        if (other.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            overlaps = BoxesOverlap(pose, boxHalf, otherPose, static_cast<const btBoxShape&>(other).getHalfExtentsWithMargin());
            return true;
        }
        if (other.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            // The roles are swapped here: the query box is the shape and the candidate's sphere is
            // measured against it, as separation is the same from both sides.
            UprightSeparation(shape, pose, otherPose.getOrigin(), 0, static_cast<const btSphereShape&>(other).getRadius(), sep, q, n);
            overlaps = sep <= 0;
            return true;
        }
        return false;
    };
    if (results) results->clear();
    // A new stamp outdates the marks of all earlier queries without visiting the proxies.
    ++queryStamp;
    queryObject.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    queryObject.setWorldTransform(pose);
    btVector3 mn, mx;
    shape.getAabb(pose, mn, mx);
    candidates.clear();
    CollectAabb(mn, mx, candidates);
    OverlapCallback cb(*this, f, results, stopAtFirst);
    // Counterpart of OverlapCallback for the exact tests. Both share the stamp and the count, so a
    // collider found by both paths is reported once.
    auto report = [&](ColliderProxy* p) {
        if (!p || p->stamp == queryStamp || !ProxyPasses(*p, f)) return;
        p->stamp = queryStamp;
        ++cb.found;
        if (results) results->push_back(p->collider);
    };
    for (btCollisionObject* obj : candidates) {
        if (!ObjectMayPass(obj, f)) continue;
        bool overlaps = false;
        if (obj->getUserIndex() == kColliderObject) {
            if (exactSphere(*obj->getCollisionShape(), obj->getWorldTransform(), overlaps)) {
                if (overlaps) report(static_cast<ColliderProxy*>(obj->getUserPointer()));
                if (stopAtFirst && cb.found > 0) break;
                continue;
            }
        } else if (obj->getUserIndex() == kBodyObject) {
            auto* b = static_cast<BodyProxy*>(obj->getUserPointer());
            bool allExact = true;
            // Every child is tested even after one lacks an exact test. The body then goes through
            // Bullet as a whole, and the stamp hides the children already reported.
            for (int i = 0; i < b->compound->getNumChildShapes() && i < static_cast<int>(b->children.size()); ++i) {
                btTransform childPose = obj->getWorldTransform() * b->compound->getChildTransform(i);
                bool childOverlaps = false;
                if (!exactSphere(*b->compound->getChildShape(i), childPose, childOverlaps)) allExact = false;
                else if (childOverlaps) report(b->children[static_cast<size_t>(i)]);
            }
            if (allExact) {
                if (stopAtFirst && cb.found > 0) break;
                continue;
            }
        }
        dynamics.contactPairTest(&queryObject, obj, cb);
        // Checked after each candidate, so an early stop can still have counted several children
        // of one body.
        if (stopAtFirst && cb.found > 0) break;
    }
    // Candidates arrive in tree order, which depends on how the broadphase was built; sorting by
    // id gives a stable order.
    if (results && results->size() > 1)
        std::sort(results->begin(), results->end(), [](Collider* a, Collider* b) { return a->proxy_->id < b->proxy_->id; });
    return cb.found;
}

}  // namespace engine
