// The character mover's Move: collide-and-slide with swept capsules.
//
// Every displacement is a convex sweep from where the capsule is to where it wants to be, so no
// speed can carry it through a surface however thin; it stops `skinWidth` short of what it meets.
// A move runs in three passes: up (jump, or the step-up), sideways with up to four slides along
// what it hits, and down (gravity, and taking back the step-up). Steep surfaces (steeper than
// `slopeLimit`) act as walls sideways and slide the capsule off them downwards. Climbing is tried
// only when the plain move was blocked: the same move again from `stepOffset` higher, kept if it
// got further and landed on walkable ground no higher than `stepOffset` above the start. Standing
// still on a slope sweeps straight down and meets the slope at once, so nothing drifts.
#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsBackend.h"

namespace engine {

namespace {

struct Sweep {
    bool hit = false;
    float distance = 0;
    Vector3 point, normal;
    ColliderProxy* proxy = nullptr;
};

struct MoverSweepCallback final : btCollisionWorld::ClosestConvexResultCallback {
    MoverSweepCallback(const PhysicsBackend& b, const QueryFilter& f, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), backend(b), filter(f) {}
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderProxy* p = backend.Resolve(r.m_hitCollisionObject, child);
        if (!p || !backend.ProxyPasses(*p, filter)) return m_closestHitFraction;
        hitProxy = p;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    const PhysicsBackend& backend;
    const QueryFilter& filter;
    ColliderProxy* hitProxy = nullptr;
};

struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
    PenetrationCallback(const PhysicsBackend& b, const QueryFilter& f, const btCollisionObject* self)
        : backend(b), filter(f), mover(self) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        float d = cp.getDistance();
        if (d > -1e-4f) return 0;
        bool moverFirst = w0->getCollisionObject() == mover;
        ColliderProxy* p = backend.Resolve(moverFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                           moverFirst ? index1 : index0);
        if (!p || !backend.ProxyPasses(*p, filter)) return 0;
        Vector3 n = FromBt(cp.m_normalWorldOnB);  // from body 1 towards body 0
        if (!moverFirst) n = -n;
        Add(n * (-d));
        return 0;
    }
    // Keeps the largest push along each axis rather than the sum, so two contacts that agree do not
    // push twice as far.
    void Add(Vector3 push) {
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(push[i]) > std::fabs(total[i])) total[i] = push[i];
        }
        any = true;
    }
    const PhysicsBackend& backend;
    const QueryFilter& filter;
    const btCollisionObject* mover;
    Vector3 total;
    bool any = false;
};

bool AabbOverlap(const btVector3& mn1, const btVector3& mx1, const btVector3& mn2, const btVector3& mx2) {
    return mn1.x() <= mx2.x() && mx1.x() >= mn2.x() && mn1.y() <= mx2.y() && mx1.y() >= mn2.y() &&
           mn1.z() <= mx2.z() && mx1.z() >= mn2.z();
}

// Whether `obj` may have ground a step could land on higher than `low` and no higher than `high`.
// An upright box has a single walkable face, its top, known exactly; any other shape counts when its
// bounds reach into the band.
bool MayHoldStep(const btCollisionObject& obj, float low, float high) {
    const btCollisionShape* shape = obj.getCollisionShape();
    const btTransform& pose = obj.getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE && std::fabs(pose.getBasis()[1][1]) > 0.9999f) {
        float top = pose.getOrigin().y() + static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin().y();
        return top > low && top <= high;
    }
    const btBroadphaseProxy* h = obj.getBroadphaseHandle();
    return !h || (h->m_aabbMax.y() > low && h->m_aabbMin.y() <= high);
}

// Whether every child of a body's compound is a shape the exact sweeps measure.
bool ExactChildren(const btCollisionObject& obj) {
    auto* body = static_cast<const BodyProxy*>(obj.getUserPointer());
    const btCompoundShape& compound = *body->compound;
    if (compound.getNumChildShapes() > static_cast<int>(body->children.size())) return false;
    btTransform pose;
    for (int i = 0; i < compound.getNumChildShapes(); ++i) {
        float sep;
        btVector3 q, n;
        pose = obj.getWorldTransform() * compound.getChildTransform(i);
        if (!UprightSeparation(*compound.getChildShape(i), pose, pose.getOrigin(), 1.0f, 0.0f, sep, q, n)) return false;
    }
    return true;
}

// Contacts tilted further than about 75° from up are beside the capsule, not under it.
constexpr float kEdgeContactMinUp = 0.26f;

struct Attempt {
    Vector3 pos;
    int flags = CollisionNone;
    bool blockedSide = false;
    bool landed = false;
    float progress = 0;  // along the horizontal motion
    float groundY = -Mathf::Infinity;  // height of the ground contact the move ended on
};

struct MoveContext {
    PhysicsBackend& backend;
    const btConvexShape& shape;
    const QueryFilter& filter;
    std::vector<btCollisionObject*>& candidates;
    float skin = 0.08f;
    float cosSlope = 0.707f;
    float halfSegment = 0, radius = 0;  // of the mover's capsule

    Sweep Cast(Vector3 from, Vector3 dir, float dist) const {
        Sweep s;
        btTransform a, b;
        a.setIdentity();
        b.setIdentity();
        a.setOrigin(ToBt(from));
        b.setOrigin(ToBt(from + dir * dist));
        btVector3 mn1, mx1, mn2, mx2;
        shape.getAabb(a, mn1, mx1);
        shape.getAabb(b, mn2, mx2);
        mn1.setMin(mn2);
        mx1.setMax(mx2);
        // Boxes, spheres and upright capsules are swept exactly; anything else through Bullet's cast.
        UprightCast cast;
        cast.from = a.getOrigin();
        cast.direction = ToBt(dir);
        cast.halfSegment = halfSegment;
        cast.radius = radius;
        cast.tolerance = 1e-3f;
        cast.hitTouchingAtStart = true;
        float best = dist;
        btVector3 bestPoint, bestNormal;
        MoverSweepCallback cb(backend, filter, a.getOrigin(), b.getOrigin());
        for (btCollisionObject* obj : candidates) {
            const btBroadphaseProxy* h = obj->getBroadphaseHandle();
            if (!h || !AabbOverlap(mn1, mx1, h->m_aabbMin, h->m_aabbMax)) continue;
            if (obj->getUserIndex() == kColliderObject) {
                float before = best;
                if (UprightSweep(*obj->getCollisionShape(), obj->getWorldTransform(), cast, best, bestPoint, bestNormal)) {
                    if (best < before) s.proxy = static_cast<ColliderProxy*>(obj->getUserPointer());
                    continue;
                }
            } else if (obj->getUserIndex() == kBodyObject && ExactChildren(*obj)) {
                auto* body = static_cast<BodyProxy*>(obj->getUserPointer());
                for (int i = 0; i < body->compound->getNumChildShapes(); ++i) {
                    ColliderProxy* p = body->children[static_cast<size_t>(i)];
                    if (!p || !backend.ProxyPasses(*p, filter)) continue;
                    float before = best;
                    UprightSweep(*body->compound->getChildShape(i), obj->getWorldTransform() * body->compound->getChildTransform(i),
                                 cast, best, bestPoint, bestNormal);
                    if (best < before) s.proxy = p;
                }
                continue;
            }
            cb.m_closestHitFraction = best / dist;
            cb.hitProxy = nullptr;
            btCollisionWorld::objectQuerySingle(&shape, a, b, obj, obj->getCollisionShape(), obj->getWorldTransform(), cb, 0);
            if (cb.hitProxy && cb.m_closestHitFraction * dist < best) {
                best = cb.m_closestHitFraction * dist;
                bestPoint = cb.m_hitPointWorld;
                bestNormal = cb.m_hitNormalWorld;
                s.proxy = cb.hitProxy;
            }
        }
        if (!s.proxy) return s;
        s.hit = true;
        s.distance = best;
        s.point = FromBt(bestPoint);
        Vector3 n = FromBt(bestNormal).normalized();
        s.normal = Vector3::Dot(n, dir) > 0 ? -n : n;
        return s;
    }

    // The normal of the face that was hit, from a short ray against the hit collider alone. The
    // capsule's rounded bottom touches the edge of a step with a tilted normal although the faces
    // there are flat: sideways, a ray along the motion just below the contact finds the step's
    // front face (a wall, climbed by the step-up); downwards, a ray just past the contact, away
    // from the capsule's axis, finds the top the capsule rests on.
    Vector3 FaceNormal(const Sweep& s, Vector3 from, Vector3 to, Vector3 fallback) const {
        const btCollisionObject* obj = s.proxy->object ? s.proxy->object.get()
                                                       : (s.proxy->body ? s.proxy->body->body.get() : nullptr);
        if (!obj) return fallback;
        btVector3 a = ToBt(from), b = ToBt(to);
        const btCollisionShape* hitShape = obj->getCollisionShape();
        if (hitShape->getShapeType() == BOX_SHAPE_PROXYTYPE && std::fabs(obj->getWorldTransform().getBasis()[1][1]) > 0.9999f) {
            // An upright box: its top or bottom face as it is; a side face (a wall) keeps the
            // horizontal part of the contact's own normal, so that a vertical edge met at an angle
            // slides the capsule round it rather than along one face into the corner.
            btVector3 n;
            if (!RayBoxNormal(*static_cast<const btBoxShape*>(hitShape), obj->getWorldTransform(), a, b, n)) return fallback;
            Vector3 face = FromBt(n);
            if (std::fabs(face.y) > 0.5f) return face;
            Vector3 flat(s.normal.x, 0, s.normal.z);
            return flat.sqrMagnitude() > 1e-8f ? flat.normalized() : face;
        }
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        btTransform ra, rb;
        ra.setIdentity();
        rb.setIdentity();
        ra.setOrigin(a);
        rb.setOrigin(b);
        btCollisionWorld::rayTestSingle(ra, rb, const_cast<btCollisionObject*>(obj), obj->getCollisionShape(),
                                        obj->getWorldTransform(), cb);
        if (!cb.hasHit()) return fallback;
        Vector3 n = FromBt(cb.m_hitNormalWorld).normalized();
        return Vector3::Dot(n, to - from) > 0 ? -n : n;
    }
    Vector3 SideFaceNormal(const Sweep& s, Vector3 dir) const {
        Vector3 below = s.point - Vector3(0, 0.005f, 0);
        return FaceNormal(s, below - dir * 0.05f, below + dir * 0.05f, s.normal);
    }
    Vector3 GroundFaceNormal(const Sweep& s, Vector3 capsuleCenter) const {
        Vector3 out = s.point - capsuleCenter;
        out.y = 0;
        if (out.sqrMagnitude() < 1e-10f) return s.normal;
        Vector3 from = s.point + out.normalized() * 0.01f + Vector3(0, 0.05f, 0);
        return FaceNormal(s, from, from - Vector3(0, 0.1f, 0), s.normal);
    }

    void Record(std::vector<PhysicsBackend::MoverHit>& hits, const Sweep& s, Vector3 dir, float len) const {
        for (const auto& h : hits)
            if (h.proxy == s.proxy) return;
        hits.push_back({s.proxy, s.point, s.normal, dir, len});
    }

    // `minSide`: the sideways part is lengthened to at least this (the step-up: a slow walker would
    // otherwise never get its capsule over the edge it is held `skin` away from).
    Attempt Run(Vector3 start, Vector3 motion, float stepUp, float minSide,
                std::vector<PhysicsBackend::MoverHit>& hits) const {
        Attempt r;
        hits.clear();
        Vector3 pos = start;
        const Vector3 up = Vector3::up();

        // Up: the jump part of the motion plus the step-up being tried.
        float rise = std::fmax(motion.y, 0.0f);
        float upTotal = rise + stepUp;
        float stepUsed = 0;
        if (upTotal > 1e-6f) {
            Sweep s = Cast(pos, up, upTotal + skin);
            float travel = upTotal;
            if (s.hit) {
                travel = Mathf::Clamp(s.distance - skin, 0.0f, upTotal);
                if (s.distance - skin < rise + 1e-5f) r.flags |= CollisionAbove;
                Record(hits, s, up, upTotal);
            }
            pos.y += travel;
            stepUsed = std::fmax(0.0f, travel - rise);
        }

        // Sideways, sliding along what blocks.
        Vector3 horizontal(motion.x, 0, motion.z);
        float sideLength = horizontal.magnitude();
        if (sideLength > 1e-6f && sideLength < minSide) horizontal *= minSide / sideLength;
        Vector3 remaining = horizontal;
        for (int iter = 0; iter < 4; ++iter) {
            float len = remaining.magnitude();
            if (len < 1e-6f) break;
            Vector3 dir = remaining / len;
            Sweep s = Cast(pos, dir, len + skin);
            if (!s.hit) {
                pos += remaining;
                break;
            }
            // Stop `skin` away from the surface measured along its normal, not along the motion.
            float facing = std::fmax(-Vector3::Dot(dir, s.normal), 0.5f);
            float travel = Mathf::Clamp(s.distance - skin / facing, 0.0f, len);
            pos += dir * travel;
            Record(hits, s, horizontal.normalized(), horizontal.magnitude());
            Vector3 n = SideFaceNormal(s, dir);
            if (n.y < cosSlope) {
                // Too steep to walk: a wall for this pass, whatever its tilt.
                r.flags |= CollisionSides;
                r.blockedSide = true;
                Vector3 flat(n.x, 0, n.z);
                if (flat.sqrMagnitude() < 1e-8f) flat = Vector3(s.normal.x, 0, s.normal.z);
                if (flat.sqrMagnitude() > 1e-8f) n = flat.normalized();
            }
            Vector3 rest = dir * (len - travel);
            rest -= n * Vector3::Dot(rest, n);
            if (Vector3::Dot(rest, horizontal) <= 1e-7f) break;  // no progress left, or turning back
            remaining = rest;
        }

        // Down: gravity and the step-up taken back; a short probe beyond finds ground we rest on.
        float down = std::fmax(-motion.y, 0.0f) + stepUsed;
        float probe = motion.y <= 0 ? skin : 0.0f;
        Vector3 dvec(0, -down, 0);
        for (int iter = 0; iter < 3 && (down > 1e-6f || probe > 0); ++iter) {
            float len = dvec.magnitude();
            Vector3 dir = len > 1e-6f ? dvec / len : Vector3::down();
            float extra = iter == 0 ? probe : 0.0f;
            Sweep s = Cast(pos, dir, len + skin + extra);
            if (!s.hit) {
                pos += dvec;
                break;
            }
            float travel = Mathf::Clamp(s.distance - skin, 0.0f, len);
            pos += dir * travel;
            Record(hits, s, Vector3::down(), down);
            if (s.normal.y > 1e-3f) r.flags |= CollisionBelow;
            else r.flags |= CollisionSides;
            // Ground when the contact itself is walkable, or when the capsule rests on the edge of
            // walkable ground (the contact well below its middle, the face under it flat enough).
            bool ground = s.normal.y >= cosSlope || (s.normal.y >= kEdgeContactMinUp && GroundFaceNormal(s, pos).y >= cosSlope);
            if (ground) {
                r.landed = true;
                r.groundY = s.point.y;
                // Closer than the skin to flat ground (after landing on an edge and walking on):
                // rise back to the skin gap, so resting contacts keep the same clearance.
                if (s.normal.y >= cosSlope && s.distance < skin - 1e-4f) {
                    Sweep above = Cast(pos, Vector3::up(), skin - s.distance + skin);
                    float lift = skin - s.distance;
                    if (above.hit) lift = std::fmin(lift, std::fmax(0.0f, above.distance - skin));
                    pos.y += lift;
                }
                break;
            }
            // Steep: slide off it.
            Vector3 rest = dir * (len - travel);
            rest -= s.normal * Vector3::Dot(rest, s.normal);
            if (rest.sqrMagnitude() < 1e-12f) break;
            dvec = rest;
            probe = 0;
        }

        r.pos = pos;
        Vector3 hdir = horizontal.normalized();
        r.progress = Vector3::Dot(pos - start, hdir);
        return r;
    }
};

}  // namespace

int PhysicsBackend::MoveController(CharacterController& cc, Vector3 motion) {
    Flush();
    ColliderProxy* p = cc.proxy_;
    if (!p) return cc.collisionFlags_;
    Transform& t = cc.transform();
    Collider::Shape shape = cc.shape();
    Vector3 scale = t.lossyScale();
    if (!(shape == p->shape) || !(scale == p->builtScale) || cc.gameObject().layer() != p->layer) {
        MarkDirty(*p);
        Flush();
        p = cc.proxy_;
    }
    if (!p || !p->object || !p->btShape) return cc.collisionFlags_;
    if (!IsFiniteVector(motion)) {
        LogWarning("CharacterController on '{}': Move({}, {}, {}) is not finite and was ignored",
                   World::PathOf(cc.gameObject()), motion.x, motion.y, motion.z);
        return cc.collisionFlags_;
    }
    if (motion.magnitude() < std::fmax(cc.minMoveDistance, 0.0f)) return cc.collisionFlags_;

    WorldCapsule cap = WorldCapsuleOf(shape, {t.position(), t.rotation(), scale});
    Vector3 offset = cap.center - t.position();
    const auto& convex = static_cast<const btConvexShape&>(*p->btShape);

    QueryFilter filter;
    filter.mover = p;
    filter.moverLayer = p->layer;
    MoveContext ctx{*this, convex, filter, moverCandidates};
    if (convex.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        const auto& capsule = static_cast<const btCapsuleShape&>(convex);
        ctx.halfSegment = capsule.getHalfHeight();
        ctx.radius = capsule.getRadius();
    }
    ctx.skin = std::fmax(std::isfinite(cc.skinWidth) ? cc.skinWidth : 0.08f, 1e-3f);
    float slope = Mathf::Clamp(std::isfinite(cc.slopeLimit) ? cc.slopeLimit : 45.0f, 0.0f, 90.0f);
    ctx.cosSlope = std::cos(slope * Mathf::Deg2Rad) - 1e-4f;
    float stepOffset = Mathf::Clamp(std::isfinite(cc.stepOffset) ? cc.stepOffset : 0.0f, 0.0f,
                                    2.0f * (cap.halfSegment + cap.radius));

    // Everything the move could touch, gathered once.
    Vector3 start = cap.center;
    {
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin(ToBt(start));
        btVector3 mn, mx;
        convex.getAabb(pose, mn, mx);
        float reach = motion.magnitude() + stepOffset + 2.0f * ctx.skin + 0.05f;
        btVector3 grow(reach, reach, reach);
        moverCandidates.clear();
        candidates.clear();
        CollectAabb(mn - grow, mx + grow, candidates);
        for (btCollisionObject* obj : candidates)
            if (obj != p->object.get() && ObjectMayPass(obj, filter)) moverCandidates.push_back(obj);
    }

    // Out of anything that moved into the capsule since the last move.
    Vector3 pos = start;
    for (int iter = 0; iter < 4 && !moverCandidates.empty(); ++iter) {
        btTransform pose;
        pose.setIdentity();
        pose.setOrigin(ToBt(pos));
        p->object->setWorldTransform(pose);
        btVector3 mn, mx;
        convex.getAabb(pose, mn, mx);
        PenetrationCallback cb(*this, filter, p->object.get());
        for (btCollisionObject* obj : moverCandidates) {
            const btBroadphaseProxy* h = obj->getBroadphaseHandle();
            if (!h || !AabbOverlap(mn, mx, h->m_aabbMin, h->m_aabbMax)) continue;
            if (obj->getUserIndex() == kColliderObject) {
                float sep;
                btVector3 q, n;
                if (UprightSeparation(*obj->getCollisionShape(), obj->getWorldTransform(), pose.getOrigin(), ctx.halfSegment,
                                      ctx.radius, sep, q, n)) {
                    if (sep < -1e-4f) cb.Add(FromBt(n) * -sep);
                    continue;
                }
            } else if (obj->getUserIndex() == kBodyObject && ExactChildren(*obj)) {
                auto* body = static_cast<BodyProxy*>(obj->getUserPointer());
                for (int i = 0; i < body->compound->getNumChildShapes(); ++i) {
                    ColliderProxy* child = body->children[static_cast<size_t>(i)];
                    if (!child || !ProxyPasses(*child, filter)) continue;
                    float sep;
                    btVector3 q, n;
                    UprightSeparation(*body->compound->getChildShape(i),
                                      obj->getWorldTransform() * body->compound->getChildTransform(i), pose.getOrigin(),
                                      ctx.halfSegment, ctx.radius, sep, q, n);
                    if (sep < -1e-4f) cb.Add(FromBt(n) * -sep);
                }
                continue;
            }
            dynamics.contactPairTest(p->object.get(), obj, cb);
        }
        if (!cb.any) break;
        pos += cb.total;
    }

    Attempt a = ctx.Run(pos, motion, 0, 0, moverHits[0]);
    int chosen = 0;
    Vector3 horizontal(motion.x, 0, motion.z);
    if (a.blockedSide && stepOffset > 0 && motion.y <= 1e-6f && horizontal.sqrMagnitude() > 1e-12f) {
        // A real step: it got further, onto ground higher than before but no higher than
        // stepOffset above the feet (an edge the capsule hangs on counts at the edge's height).
        float ground = a.landed ? a.groundY : pos.y - cap.halfSegment - cap.radius - ctx.skin;
        auto isStep = [&](const Attempt& b) {
            return b.landed && b.groundY <= ground + stepOffset + 1e-3f && b.groundY > a.groundY + 1e-3f &&
                   b.progress > a.progress + 1e-4f;
        };
        // The step-up passes cost twice the plain move, and a mover walking into a wall asks for them
        // every frame. A step lands on ground above the plain move's and within reach; when nothing
        // around has such ground (a little slack for contact-point noise) they cannot succeed.
        bool stepPossible = !a.landed;
        for (size_t i = 0; !stepPossible && i < moverCandidates.size(); ++i)
            stepPossible = MayHoldStep(*moverCandidates[i], a.groundY + 2e-3f, ground + stepOffset + 0.01f);
        if (stepPossible) {
            // First with the motion as asked; a move too short to reach over the edge tries again
            // lengthened by a little more than the skin.
            Attempt b = ctx.Run(pos, motion, stepOffset, 0, moverHits[1]);
            if (!isStep(b)) b = ctx.Run(pos, motion, stepOffset, 2.0f * ctx.skin, moverHits[1]);
            if (isStep(b)) {
                a = b;
                chosen = 1;
            }
        }
    }


    // Apply.
    t.SetPosition(a.pos - offset);
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(ToBt(a.pos));
    p->object->setWorldTransform(pose);
    dynamics.updateSingleAabb(p->object.get());
    p->lastChange = t.changeCount();
    cc.collisionFlags_ = a.flags;
    cc.grounded_ = (a.flags & CollisionBelow) != 0;
    float dt = world.time().deltaTime;
    cc.velocity_ = dt > 0 ? (a.pos - start) / dt : Vector3::zero();

    // A sleeping body the mover ran into or stands on wakes up.
    for (const MoverHit& h : moverHits[chosen])
        if (h.proxy && h.proxy->body) Wake(*h.proxy->body);

    // Hit callbacks, after the move is in place; they may move, disable or destroy anything.
    ++moveDepth;
    std::vector<PendingHit> nested;
    std::vector<PendingHit>& out = moveDepth == 1 ? pendingHits : nested;
    out.clear();
    for (const MoverHit& h : moverHits[chosen])
        if (h.proxy) out.push_back({Ref<Collider>(h.proxy->collider), h.point, h.normal, h.direction, h.length});
    Ref<CharacterController> self(&cc);
    for (size_t i = 0; i < out.size() && self; ++i) {
        Collider* other = out[i].collider.get();
        if (!other) continue;
        ControllerColliderHit hit;
        hit.controller = &cc;
        hit.collider = other;
        // A registered collider's body is the one it was built into (looking it up walks the parents).
        const ColliderProxy* op = other->proxy_;
        hit.rigidbody = op && !op->dirty ? (op->body ? op->body->rb : nullptr) : other->attachedRigidbody();
        hit.gameObject = &other->gameObject();
        hit.transform = &other->transform();
        hit.point = out[i].point;
        hit.normal = out[i].normal;
        hit.moveDirection = out[i].direction;
        hit.moveLength = out[i].length;
        GameObject& g = cc.gameObject();
        Ref<GameObject> alive(&g);
        const auto& comps = g.components();
        for (size_t k = 0; alive && self && k < comps.size(); ++k) {
            if (!out[i].collider) break;
            comps[k]->OnControllerColliderHit(hit);
        }
    }
    out.clear();
    --moveDepth;
    return self ? cc.collisionFlags_ : a.flags;
}

}  // namespace engine
