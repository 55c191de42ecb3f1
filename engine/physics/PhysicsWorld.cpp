/*
 * Forwards the public physics interface and the component hooks to a PhysicsBackend, which owns
 * the settings, the Bullet world and the lists of bodies and colliders. On the way it checks
 * arguments, converts between engine and Bullet types and turns degrees into radians. Queries
 * build a QueryFilter from the layer mask and trigger rule, then call the backend. Operations on a
 * body go through the Rigidbody's proxy_, and a null proxy means the body is not simulated, so
 * they do nothing or fall back to values kept in the component.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/physics/PhysicsBackend.h"

namespace engine {

namespace {
PhysicsSettings LoadProjectSettings(World& world) {
    PhysicsSettings s;
    std::string path;
    // If the path cannot be joined or the file fails to load, s keeps its constructor defaults.
    // LoadFile's result is ignored because it logs its own failures.
    if (Resources::SafeJoin(world.resources().root(), "settings/physics.json", path)) s.LoadFile(path);
    return s;
}
}  // namespace

// Looks the service up before creating it, so repeated calls for one world return the same
// instance. The world takes ownership through the unique_ptr.
PhysicsWorld& PhysicsWorld::Of(World& world) {
    if (auto* existing = world.GetService<PhysicsWorld>()) return *existing;
    return world.AddService(std::make_unique<PhysicsWorld>(world));
}

PhysicsWorld::PhysicsWorld(World& world) : PhysicsWorld(world, LoadProjectSettings(world)) {}

PhysicsWorld::PhysicsWorld(World& world, const PhysicsSettings& settings)
    : backend_(std::make_unique<PhysicsBackend>(world, settings)) {
    // The world gets the layer names as well, so names from the settings file are known outside
    // physics too.
    std::vector<std::string> names(settings.layerNames.begin(), settings.layerNames.end());
    world.SetLayerNames(names);
}

// Defined here because the unique_ptr needs the complete PhysicsBackend type to delete it, and the
// header just forward-declares it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return backend_->settings; }
Vector3 PhysicsWorld::gravity() const { return backend_->settings.gravity; }

// Bullet's own setGravity passes the new value to bodies that are awake, so the loop sets it on
// each dynamic body that uses gravity and wakes it. Otherwise a sleeping body would keep the old
// gravity and stay at rest.
void PhysicsWorld::SetGravity(Vector3 g) {
    backend_->settings.gravity = g;
    backend_->dynamics.setGravity(ToBt(g));
    for (auto& b : backend_->bodies)
        if (!b->kinematic && b->useGravity) {
            b->body->setGravity(ToBt(g));
            PhysicsBackend::Wake(*b);
        }
}

bool PhysicsWorld::queriesHitTriggers() const { return backend_->settings.queriesHitTriggers; }
void PhysicsWorld::SetQueriesHitTriggers(bool value) { backend_->settings.queriesHitTriggers = value; }

// An index outside 0..31 reports true, since LayersCollide returns false for it.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !backend_->settings.LayersCollide(a, b); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    backend_->settings.IgnoreLayerCollision(a, b, ignore);
    // Pairs the broadphase already holds are re-checked every step; new ones need fresh pairs.
    backend_->MarkAllDirty();
}

namespace {
QueryFilter MakeFilter(const PhysicsBackend& b, int32_t mask, QueryTriggerInteraction q) {
    QueryFilter f;
    f.layerMask = mask;
    f.hitTriggers = b.HitsTriggers(q);
    return f;
}
}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction triggers) {
    return backend_->Raycast(origin, direction, maxDistance, MakeFilter(*backend_, layerMask, triggers), &hit);
}

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int32_t layerMask,
                           QueryTriggerInteraction triggers) {
    return backend_->Raycast(origin, direction, maxDistance, MakeFilter(*backend_, layerMask, triggers), nullptr);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                              int32_t layerMask, QueryTriggerInteraction triggers) {
    return backend_->SphereCast(origin, radius, direction, maxDistance, MakeFilter(*backend_, layerMask, triggers), &hit);
}

bool PhysicsWorld::CheckSphere(Vector3 position, float radius, int32_t layerMask, QueryTriggerInteraction triggers) {
    // Written as !(radius > 0) so that NaN is refused along with zero and negative radii.
    if (!(radius > 0) || !IsFiniteVector(position)) return false;
    btSphereShape sphere(radius);
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(ToBt(position));
    return backend_->Overlap(sphere, pose, MakeFilter(*backend_, layerMask, triggers), nullptr, true) > 0;
}

int PhysicsWorld::OverlapSphere(Vector3 position, float radius, std::vector<Collider*>& results, int32_t layerMask,
                                QueryTriggerInteraction triggers) {
    // Cleared before the argument check, so a refused query leaves an empty list and not the hits
    // of an earlier call.
    results.clear();
    if (!(radius > 0) || !IsFiniteVector(position)) return 0;
    btSphereShape sphere(radius);
    btTransform pose;
    pose.setIdentity();
    pose.setOrigin(ToBt(position));
    return backend_->Overlap(sphere, pose, MakeFilter(*backend_, layerMask, triggers), &results, false);
}

int PhysicsWorld::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, std::vector<Collider*>& results,
                             int32_t layerMask, QueryTriggerInteraction triggers) {
    results.clear();
    // Taking absolute values makes a negative half extent count as its size; a zero extent on one
    // axis still refuses the query.
    Vector3 half = AbsVec(halfExtents);
    if (!IsFiniteVector(center) || !IsFiniteVector(half) || half.x <= 0 || half.y <= 0 || half.z <= 0) return 0;
    btBoxShape box(ToBt(half));
    float m = std::fmin(half.x, std::fmin(half.y, half.z));
    // The margin is a quarter of the thinnest half extent, held between 0.001 and 0.04. A thinnest
    // half extent of 0.08 gives 0.02, while 0.5 would give 0.125 and is capped at 0.04. This keeps
    // the rounding margin small next to a thin box.
    box.setMargin(std::fmax(1e-3f, std::fmin(0.04f, m * 0.25f)));
    btTransform pose;
    // Normalized first, because Bullet expects a unit quaternion for a rotation.
    pose.setRotation(ToBt(orientation.normalized()));
    pose.setOrigin(ToBt(center));
    return backend_->Overlap(box, pose, MakeFilter(*backend_, layerMask, triggers), &results, false);
}

Vector3 PhysicsWorld::ClosestPoint(Vector3 point, const Collider& collider, Vector3 position, Quaternion rotation) {
    return collider.ClosestPointAt(point, position, rotation);
}

void PhysicsWorld::SyncTransforms() { backend_->SyncAll(); }
void PhysicsWorld::Simulate(float dt) { backend_->Simulate(dt); }
void PhysicsWorld::FixedStep(World&, float dt) { backend_->Simulate(dt); }

int PhysicsWorld::colliderCount() const { return static_cast<int>(backend_->colliders.size()); }
int PhysicsWorld::bodyCount() const { return static_cast<int>(backend_->bodies.size()); }

// ---- component glue ----

void PhysicsWorld::AddCollider(Collider& c) { backend_->AddCollider(c); }

void PhysicsWorld::RemoveCollider(Collider& c) {
    // From a destructor the world is being torn down: no callbacks then.
    bool deliver = c.alive();
    backend_->RemoveCollider(c, deliver);
}

void PhysicsWorld::AddBody(Rigidbody& b) { backend_->AddBody(b); }
void PhysicsWorld::RemoveBody(Rigidbody& b) { backend_->RemoveBody(b); }

// Flush runs before proxy_ is read, so the pointer tested is the one that holds after pending work
// is done.
void PhysicsWorld::SyncBody(const Rigidbody& b) {
    backend_->Flush();
    if (b.proxy_) backend_->SyncBodyProps(*b.proxy_);
}

// Takes both velocities at once; a caller changing one reads the other back with BodyVelocity and
// passes it in unchanged. Angular values arrive in degrees per second and are stored in radians,
// so 180 becomes about 3.14.
void PhysicsWorld::SetBodyVelocity(Rigidbody& rb, Vector3 linear, Vector3 angularDegrees) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    if (b->kinematic) return;  // kinematic bodies take their motion from their targets
    // Setting a body at rest to rest leaves it asleep.
    if (!(linear == Vector3::zero()) || !(angularDegrees == Vector3::zero())) PhysicsBackend::Wake(*b);
    b->body->setLinearVelocity(ToBt(linear));
    b->body->setAngularVelocity(ToBt(angularDegrees * Mathf::Deg2Rad));
}

Vector3 PhysicsWorld::BodyVelocity(const Rigidbody& rb, bool angular) const {
    const BodyProxy* b = rb.proxy_;
    // Without a proxy the answer comes from the component's stored values, which are already in
    // degrees.
    if (!b) return angular ? rb.angularVelocity_ : rb.velocity_;
    if (angular) return FromBt(b->body->getAngularVelocity()) * Mathf::Rad2Deg;
    return FromBt(b->body->getLinearVelocity());
}

// Force modes and impulses go through Bullet's apply calls, which divide by mass or inertia and
// honour the frozen axes. The modes that set a velocity directly bypass that, so they multiply by
// the linear or angular factor themselves; without it a frozen axis would start moving. Vectors
// with NaN or infinite parts are dropped, as one would spoil the body's state.
void PhysicsWorld::QueueForce(Rigidbody& rb, Vector3 v, ForceMode mode, bool torque) {
    BodyProxy* b = rb.proxy_;
    if (!b || !IsFiniteVector(v)) return;
    // Applies pending field changes first, so a mass set just before this call is the one used
    // below.
    SyncBody(rb);
    if (b->kinematic) return;
    btRigidBody& body = *b->body;
    if (!(v == Vector3::zero())) PhysicsBackend::Wake(*b);
    // Bullet stores the inverse mass, where 0 means immovable; 1 stands in then to avoid dividing
    // by zero.
    float mass = body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 1.0f;
    if (torque) {
        btVector3 t = ToBt(v * Mathf::Deg2Rad);
        switch (mode) {
            case ForceMode::Force: body.applyTorque(t); break;
            case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
            case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
            // Added at once as a velocity change over one fixed step, so inertia plays no part: 90
            // degrees/s² with a step of 0.02 s adds 1.8 degrees/s.
            case ForceMode::Acceleration: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor() * backend_->world.time().fixedDeltaTime); break;
        }
        return;
    }
    btVector3 f = ToBt(v);
    switch (mode) {
        // Bullet integrates accumulated forces over the next step and clears them afterwards.
        case ForceMode::Force: body.applyCentralForce(f); break;
        // Multiplying by mass cancels Bullet's later division: an acceleration of 10 on a mass of
        // 2 becomes a force of 20, which yields 10 again.
        case ForceMode::Acceleration: body.applyCentralForce(f * mass); break;
        case ForceMode::Impulse: body.applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor()); break;
    }
}

// Stores a target without moving the body. Either pointer may be null, and the values are copied,
// so they need not outlive the call. A second call before the target is consumed replaces the
// earlier one.
void PhysicsWorld::QueueMove(Rigidbody& rb, const Vector3* position, const Quaternion* rotation) {
    BodyProxy* b = rb.proxy_;
    if (!b) return;
    const Transform& t = rb.transform();
    if (position && IsFiniteVector(*position)) {
        b->hasMovePosition = true;
        b->movePosition = *position;
        // Records whether the transform already stands at the target, together with its change
        // count at that moment.
        b->moveWithTransform = t.position() == *position;
        b->moveChange = t.changeCount();
    }
    if (rotation) {
        b->hasMoveRotation = true;
        b->moveRotation = *rotation;
        // The flag survives just when the rotation matches too and the transform has not changed
        // since the position was recorded.
        b->moveWithTransform = b->moveWithTransform && t.rotation() == *rotation && b->moveChange == t.changeCount();
    }
}

bool PhysicsWorld::BodySleeping(const Rigidbody& rb) const {
    const BodyProxy* b = rb.proxy_;
    return b && b->inWorld && !b->kinematic && b->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetBodySleeping(Rigidbody& rb, bool sleeping) {
    backend_->Flush();
    BodyProxy* b = rb.proxy_;
    if (!b || b->kinematic) return;
    if (!sleeping) {
        PhysicsBackend::Wake(*b);
        return;
    }
    // Velocities are zeroed before the state changes, so the body does not resume its old motion
    // when it wakes.
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->setActivationState(ISLAND_SLEEPING);
}

// On false both outputs are left untouched, so callers must supply their own fallback.
bool PhysicsWorld::BodyPose(const Rigidbody& rb, Vector3& position, Quaternion& rotation) const {
    const BodyProxy* b = rb.proxy_;
    if (!b || !b->inWorld) return false;
    const btTransform& t = b->body->getWorldTransform();
    position = FromBt(t.getOrigin());
    rotation = FromBt(t.getRotation());
    return true;
}

int PhysicsWorld::MoveController(CharacterController& controller, Vector3 motion) {
    return backend_->MoveController(controller, motion);
}

}  // namespace engine
