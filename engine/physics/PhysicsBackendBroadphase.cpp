// The broadphase with static solid colliders in a tree of their own (see FoamBroadphase).
#include "engine/physics/PhysicsBackend.h"

namespace engine {

namespace {

// A null user pointer, a rigid body, a kinematic object or a collider without contact response (a
// trigger) gives false and stays in Bullet's own trees. Only createProxy asks, so later flag
// changes do not move an existing proxy between trees.
bool IsStaticSolid(const void* userPtr) {
    const auto* obj = static_cast<const btCollisionObject*>(userPtr);
    // Kinematic bodies carry the static flag too (Bullet gives it to every body of no mass).
    return obj && obj->getUserIndex() == kColliderObject && obj->isStaticObject() && !obj->isKinematicObject() &&
           obj->hasContactResponse();
}

struct PairWith final : btDbvt::ICollide {
    PairWith(btOverlappingPairCache& c, btBroadphaseProxy* p) : cache(c), proxy(p) {}
    void Process(const btDbvtNode* leaf) override {
        // Bullet's default hashed cache returns the existing entry for a known pair, so repeating
        // the lookup every step adds no duplicates.
        cache.addOverlappingPair(static_cast<btBroadphaseProxy*>(leaf->data), proxy);
    }
    btOverlappingPairCache& cache;
    btBroadphaseProxy* proxy;
};

struct ReportTo final : btDbvt::ICollide {
    explicit ReportTo(btBroadphaseAabbCallback& c) : callback(c) {}
    // The result of process() is dropped, so a callback cannot end the tree walk early by
    // returning false.
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btBroadphaseProxy*>(leaf->data)); }
    btBroadphaseAabbCallback& callback;
};

}  // namespace

FoamBroadphase::~FoamBroadphase() = default;

btBroadphaseProxy* FoamBroadphase::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                               void* userPtr, int group, int mask, btDispatcher* dispatcher) {
    if (!IsStaticSolid(userPtr))
        return btDbvtBroadphase::createProxy(aabbMin, aabbMax, shapeType, userPtr, group, mask, dispatcher);
    auto* proxy = new (btAlignedAlloc(sizeof(btDbvtProxy), 16)) btDbvtProxy(aabbMin, aabbMax, userPtr, group, mask);
    // Bullet's own stages are never negative, so this value marks the owning tree, and setAabb and
    // destroyProxy branch on it.
    proxy->stage = kStaticStage;
    // Ids come from the counter the base class uses, because the shared pair cache identifies
    // pairs by them.
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = statics.insert(btDbvtVolume::FromMM(aabbMin, aabbMax), proxy);
    return proxy;
}

void FoamBroadphase::destroyProxy(btBroadphaseProxy* absProxy, btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage != kStaticStage) {
        btDbvtBroadphase::destroyProxy(absProxy, dispatcher);
        return;
    }
    statics.remove(proxy->leaf);
    // Cached pairs hold raw pointers to the proxy, so they must go before its memory is freed.
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    btAlignedFree(proxy);
    m_needcleanup = true;
}

// Moving a static creates no pairs here; calculateOverlappingPairs finds them, and only for awake
// dynamic bodies and for triggers placed with a body.
void FoamBroadphase::setAabb(btBroadphaseProxy* absProxy, const btVector3& aabbMin, const btVector3& aabbMax,
                             btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(absProxy);
    if (proxy->stage != kStaticStage) {
        btDbvtBroadphase::setAabb(absProxy, aabbMin, aabbMax, dispatcher);
        return;
    }
    proxy->m_aabbMin = aabbMin;
    proxy->m_aabbMax = aabbMax;
    btDbvtVolume volume = btDbvtVolume::FromMM(aabbMin, aabbMax);
    statics.update(proxy->leaf, volume);
    m_needcleanup = true;  // pairs it moved away from go at the next cleanups
}

void FoamBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                             const btVector3& aabbMin, const btVector3& aabbMax) {
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
    if (!statics.m_root) return;
    ReportTo report(rayCallback);
    // The node stack is reused between calls, so a ray callback must not start another rayTest on
    // this broadphase.
    statics.rayTestInternal(statics.m_root, rayFrom, rayTo, rayCallback.m_rayDirectionInverse, rayCallback.m_signs,
                            rayCallback.m_lambda_max, aabbMin, aabbMax, rayStack_, report);
}

void FoamBroadphase::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabbMin, aabbMax, callback);
    if (!statics.m_root) return;
    ReportTo report(callback);
    statics.collideTV(statics.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), report);
}

// Searches with the box last stored on the proxy, not its tree leaf, which Bullet may have
// enlarged for moving objects.
void FoamBroadphase::PairWithStatics(btBroadphaseProxy* proxy) {
    if (!proxy) return;
    PairWith pair(*m_paircache, proxy);
    statics.collideTV(statics.m_root, btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), pair);
}

void FoamBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    // Runs first because the base pass clears m_needcleanup at its end; a flag set before it would
    // not last until the next step.
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    if (!statics.m_root) return;
    bool paired = false;
    for (auto& b : backend_.bodies) {
        if (!b->inWorld) continue;
        // A sleeping body keeps its cached pairs, since cleanup removes only those whose boxes
        // separated. Triggers are looked up regardless: a kinematic body with one trigger costs
        // one search, for the trigger alone.
        if (!b->kinematic && b->body->isActive()) {
            PairWithStatics(b->body->getBroadphaseHandle());
            paired = true;
        }
        for (ColliderProxy* t : b->triggers)
            if (t->inWorld && t->object) {
                PairWithStatics(t->object->getBroadphaseHandle());
                paired = true;
            }
    }
    // Pairs whose boxes came apart are dropped a share at a time by the next steps' cleanups.
    if (paired) m_needcleanup = true;
}

void FoamBroadphase::OptimizeAll() {
    optimize();
    // Rebuilding rearranges inner nodes but keeps the leaves, so each proxy's leaf pointer stays
    // valid.
    statics.optimizeTopDown();
}

}  // namespace engine
