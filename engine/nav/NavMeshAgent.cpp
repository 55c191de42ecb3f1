#include "engine/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include <recastnavigation/DetourCommon.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMesh_local.h"
#include "engine/nav/OffMeshLink.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
inline const float* F(const Vector3& v) { return &v.x; }
inline float* F(Vector3& v) { return &v.x; }
inline Vector3 V(const float* p) { return {p[0], p[1], p[2]}; }

NavMeshInternals* InternalsOf(const Component& c) {
    NavMesh* nav = c.world().GetService<NavMesh>();
    return nav ? NavMeshInternals::Of(*nav) : nullptr;
}

bool Pending(const dtCrowdAgent* ag) {
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

// ---- component -----------------------------------------------------------------------------------------

void NavMeshAgent::OnEnable() {
    if (registered_) return;
    NavMeshInternals::Of(NavMesh::Of(world()))->AddAgent(*this);
    registered_ = true;
}

void NavMeshAgent::OnDisable() {
    if (!registered_) return;
    if (auto* in = InternalsOf(*this)) in->RemoveAgent(*this);
    registered_ = false;
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    auto* in = InternalsOf(*this);
    if (!in || !registered_) return false;
    return in->RequestTarget(*this, target);
}

Vector3 NavMeshAgent::destination() const {
    auto* in = InternalsOf(*this);
    return in && hasDestination_ && crowdIndex_ >= 0 ? in->ToWorld(destination_) : destination_;
}

bool NavMeshAgent::SetDestinationTo(const std::string& objectPath) {
    GameObject* target = world().Find(objectPath);
    if (!target) {
        LogWarning("NavMeshAgent on '{}': SetDestinationTo: no active object '{}'", World::PathOf(gameObject()), objectPath);
        return false;
    }
    return SetDestination(target->transform().position());
}

void NavMeshAgent::ResetPath() {
    hasDestination_ = false;
    requestPending_ = false;
    longPathPending_ = false;
    arrived_ = false;
    remaining_ = 0;
    auto* in = InternalsOf(*this);
    if (in && in->crowd && crowdIndex_ >= 0) in->crowd->resetMoveTarget(crowdIndex_);
}

bool NavMeshAgent::Warp(Vector3 position) {
    auto* in = InternalsOf(*this);
    if (!in || !registered_ || !in->crowd) return false;
    hasDestination_ = false;
    requestPending_ = false;
    longPathPending_ = false;
    arrived_ = false;
    remaining_ = 0;
    in->UnplaceAgent(*this);
    return in->PlaceAgent(*this, in->ToNav(position));
}

Vector3 NavMeshAgent::velocity() const {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0) return {};
    if (linkPhase_ == LinkPhase::Approach || linkPhase_ == LinkPhase::Traverse) return linkVelocity_;
    if (linkPhase_ == LinkPhase::Waiting) return {};
    return V(in->crowd->getAgent(crowdIndex_)->vel);
}

Vector3 NavMeshAgent::nextPosition() const {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0) return transform().position() - Vector3{0, baseOffset, 0};
    return in->ToWorld(V(in->crowd->getAgent(crowdIndex_)->npos));
}

float NavMeshAgent::remainingDistance() const {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0) return 0;
    if (requestPending_) return Vector3::Distance(nextPosition(), destination_);
    return remaining_;
}

bool NavMeshAgent::pathPending() const {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0) return false;
    return requestPending_ || longPathPending_ || Pending(in->crowd->getAgent(crowdIndex_));
}

bool NavMeshAgent::hasPath() const {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0 || !hasDestination_) return false;
    if (linkPhase_ != LinkPhase::None) return true;
    const dtCrowdAgent* ag = in->crowd->getAgent(crowdIndex_);
    return !longPathPending_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0;
}

NavMeshPathStatus NavMeshAgent::pathStatus() const {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0) return NavMeshPathStatus::PathInvalid;
    const dtCrowdAgent* ag = in->crowd->getAgent(crowdIndex_);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) return NavMeshPathStatus::PathInvalid;
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->partial) return NavMeshPathStatus::PathPartial;
    return NavMeshPathStatus::PathComplete;
}

bool NavMeshAgent::isOnOffMeshLink() const {
    return crowdIndex_ >= 0 && (linkPhase_ == LinkPhase::Traverse || linkPhase_ == LinkPhase::Waiting ||
                                 linkPhase_ == LinkPhase::Crowd);
}

OffMeshLinkData NavMeshAgent::currentOffMeshLinkData() const {
    OffMeshLinkData d;
    if (crowdIndex_ < 0 || linkPhase_ == LinkPhase::None) return d;
    d.valid = true;
    d.activated = true;
    auto* in = InternalsOf(*this);
    d.startPos = in ? in->ToWorld(linkStart_) : linkStart_;
    d.endPos = in ? in->ToWorld(linkEnd_) : linkEnd_;
    if (in && linkId_ > 0 && linkId_ <= in->links.size()) d.offMeshLink = in->links[linkId_ - 1];
    return d;
}

void NavMeshAgent::CompleteOffMeshLink() {
    auto* in = InternalsOf(*this);
    if (!in || !in->crowd || crowdIndex_ < 0 || linkPhase_ == LinkPhase::None) return;
    in->CompleteLink(*this);
}

bool NavMeshAgent::CalculatePath(Vector3 target, NavMeshPath& path) const {
    auto* in = InternalsOf(*this);
    path.ClearCorners();
    if (!in || !in->crowd || crowdIndex_ < 0) return false;
    return in->CalculatePath(nextPosition(), target, path);
}

// ---- internals: agents ---------------------------------------------------------------------------------

Vector3 NavMeshInternals::AgentPosition(const NavMeshAgent& a) const {
    return ToNav(a.transform().position() - Vector3{0, a.baseOffset, 0});
}

void NavMeshInternals::AddAgent(NavMeshAgent& a) {
    agents.push_back(&a);
    a.crowdIndex_ = -1;
    a.linkPhase_ = NavMeshAgent::LinkPhase::None;
    a.hasDestination_ = false;
    a.requestPending_ = false;
    a.arrived_ = false;
    a.remaining_ = 0;
    if (crowd) PlaceAgent(a, AgentPosition(a));
}

void NavMeshInternals::RemoveAgent(NavMeshAgent& a) {
    UnplaceAgent(a);
    auto it = std::find(agents.begin(), agents.end(), &a);
    if (it != agents.end()) agents.erase(it);
}

void NavMeshInternals::UnplaceAgent(NavMeshAgent& a) {
    DropPlans(&a);
    a.longPathPending_ = false;
    if (crowd && a.crowdIndex_ >= 0) crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    a.linkPhase_ = NavMeshAgent::LinkPhase::None;
    a.applied_ = {};
}

namespace {
float EffectiveSpeed(const NavMeshAgent& a) {
    if (a.isStopped || !std::isfinite(a.speed)) return 0;
    return std::max(0.0f, a.speed);
}

// Within this many radii of the destination an agent steers straight at it: avoidance keeps a radius
// from mesh edges, so a destination close to an edge could never be reached with it on.
constexpr float kFinalApproachRadii = 3.0f;

// Avoidance can lock two agents that meet head-on where the mesh is one agent wide, or that round
// one corner from opposite sides: each waits for the other. An agent held below 30 % of its
// speed by neighbours for a second walks through other agents for a second to get free.
constexpr float kBlockedSpeedShare = 0.3f;
constexpr float kBlockedSeconds = 1.0f;
constexpr float kPassThroughSeconds = 1.0f;
// An agent whose acceleration stops it from full speed within this time turns on the spot.
constexpr float kQuickTurnSeconds = 0.1f;

dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, float speed, int avoid, bool passThrough) {
    dtCrowdAgentParams p;
    std::memset(&p, 0, sizeof(p));
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    // The crowd limits every change of velocity by one figure. Turning the motion at up to angularSpeed
    // comes on top of the acceleration, so an agent keeps its speed round corners instead of cutting
    // across them slowly (a 90 degree turn at 6 wu/s and 8 wu/s² would dip to 4.2 wu/s for a second).
    const float accel = std::isfinite(a.acceleration) ? std::max(0.0f, a.acceleration) : 0.0f;
    const float turn = std::isfinite(a.angularSpeed) ? std::max(0.0f, a.angularSpeed) * 0.017453292f : 0.0f;
    p.maxAcceleration = accel + speed * turn;
    p.maxSpeed = speed;
    // Passing through: it neither sees its neighbours (no avoidance, no collision push) nor steers
    // round them; they still make room for it.
    p.collisionQueryRange = passThrough ? 0.0f : p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // An agent that needs a while to turn its motion round swings wide before a corner so that it keeps
    // its speed through the turn. One that turns within a few frames takes the corner as the path gives
    // it: swinging wide would only run it into the mesh edge past the corner, sliding along it slowly.
    if (p.maxAcceleration * kQuickTurnSeconds < speed) p.updateFlags |= DT_CROWD_ANTICIPATE_TURNS;
    if (avoid > 0 && !passThrough) {
        p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(std::min(avoid, 4) - 1);
    }
    p.queryFilterType = 0;
    return p;
}
}  // namespace

bool NavMeshInternals::PlaceAgent(NavMeshAgent& a, Vector3 position) {
    if (!crowd) return false;
    dtPolyRef ref;
    Vector3 nearest;
    if (!Nearest(position, ref, nearest)) {
        if (!a.warnedPlacement_) {
            a.warnedPlacement_ = true;
            LogWarning("NavMeshAgent on '{}': no navmesh near ({:.2f}, {:.2f}, {:.2f}); it waits until there is one",
                       World::PathOf(a.gameObject()), position.x, position.y, position.z);
        }
        return false;
    }
    float speed = a.arrived_ ? 0.0f : EffectiveSpeed(a);
    int avoid = static_cast<int>(a.obstacleAvoidanceType);
    dtCrowdAgentParams p = ParamsOf(a, speed, avoid, false);
    crowdMaxRadius = std::max(crowdMaxRadius, p.radius);
    int idx = crowd->addAgent(F(nearest), &p);
    if (idx < 0) {
        CreateCrowd(std::max(8, crowdCapacity * 2));
        idx = crowd->addAgent(F(nearest), &p);
        if (idx < 0) return false;
    }
    a.crowdIndex_ = idx;
    a.applied_ = {speed, a.acceleration, a.angularSpeed, p.radius, p.height, avoid, false};
    a.blockedTime_ = a.passThroughTime_ = 0;
    a.lastNavPosition_ = nearest;
    a.jumped_ = true;
    a.linkPhase_ = NavMeshAgent::LinkPhase::None;
    a.warnedPlacement_ = false;
    WriteTransform(a, F(nearest));
    a.lastChangeCount_ = a.transform().changeCount();
    if (a.hasDestination_) RequestTarget(a, a.destination_);
    return true;
}

bool NavMeshInternals::RequestTarget(NavMeshAgent& a, Vector3 target) {
    if (!crowd || a.crowdIndex_ < 0) {
        // Kept for when the agent lands on a navmesh.
        a.destination_ = target;
        a.hasDestination_ = std::isfinite(target.x) && std::isfinite(target.y) && std::isfinite(target.z);
        return false;
    }
    dtPolyRef ref;
    Vector3 nearest;
    if (!Nearest(target, ref, nearest)) return false;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    bool live = ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
    // Game code sets the same destination every frame: a new path only when the target really moved.
    if (a.hasDestination_ && live && (nearest - a.destination_).sqrMagnitude() < 1e-4f) return true;
    if (!crowd->requestMoveTarget(a.crowdIndex_, ref, F(nearest))) return false;
    DropPlans(&a);  // a search for the old target is of no use now
    a.planned_ = false;
    a.longPathPending_ = false;
    a.destination_ = nearest;
    a.hasDestination_ = true;
    a.requestPending_ = true;
    a.arrived_ = false;
    return true;
}

void NavMeshInternals::ApplyParams(NavMeshAgent& a, bool force) {
    float speed = a.arrived_ ? 0.0f : EffectiveSpeed(a);
    int avoid = static_cast<int>(a.obstacleAvoidanceType);
    bool finalApproach = a.hasDestination_ && !a.requestPending_ &&
                         a.remaining_ < kFinalApproachRadii * std::max(0.05f, a.radius);
    // Avoidance steers round other agents. Alone (no agent was near in the last step) it would only
    // shy away from the mesh's edges, which the path already keeps it off, and it would do so by
    // picking half or quarter speed near every corner.
    if (finalApproach || crowd->getAgent(a.crowdIndex_)->nneis == 0) avoid = 0;
    const bool passThrough = a.passThroughTime_ > 0;
    const auto& ap = a.applied_;
    if (!force && ap.speed == speed && ap.acceleration == a.acceleration && ap.angularSpeed == a.angularSpeed &&
        ap.radius == std::max(0.05f, a.radius) && ap.height == std::max(0.1f, a.height) && ap.avoidance == avoid &&
        ap.passThrough == passThrough)
        return;
    dtCrowdAgentParams p = ParamsOf(a, speed, avoid, passThrough);
    crowd->updateAgentParameters(a.crowdIndex_, &p);
    a.applied_ = {speed, a.acceleration, a.angularSpeed, p.radius, p.height, avoid, passThrough};
}

void NavMeshInternals::WriteTransform(NavMeshAgent& a, const float* pos) {
    if (!a.updatePosition) return;
    Transform& t = a.transform();
    Vector3 p{pos[0], pos[1] - SurfaceBias() + a.baseOffset, pos[2]};
    if (!(t.position() == p)) t.SetPosition(p);
}

float NavMeshInternals::Remaining(const NavMeshAgent& a) const {
    if (!a.hasDestination_) return 0;
    const dtCrowdAgent* ag = crowd->getAgent(a.crowdIndex_);
    Vector3 pos = V(ag->npos);
    if (a.linkPhase_ != NavMeshAgent::LinkPhase::None) {
        Vector3 end = V(ag->corridor.getTarget());
        float d = a.linkPhase_ == NavMeshAgent::LinkPhase::Approach ? Vector3::Distance(pos, a.linkStart_) +
                                                                           Vector3::Distance(a.linkStart_, a.linkEnd_)
                                                                     : Vector3::Distance(pos, a.linkEnd_);
        return d + Vector3::Distance(a.linkEnd_, end);
    }
    if (Pending(ag) || a.longPathPending_) return Vector3::Distance(pos, a.destination_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return 0;
    // Along the corners the crowd keeps; past the last one, the straight line to the path's end.
    float sum = 0;
    Vector3 prev = pos;
    for (int i = 0; i < ag->ncorners; ++i) {
        Vector3 c = V(&ag->cornerVerts[i * 3]);
        sum += Vector3::Distance(prev, c);
        prev = c;
        if (ag->cornerFlags[i] & DT_STRAIGHTPATH_END) return sum;
    }
    return sum + Vector3::Distance(prev, V(ag->corridor.getTarget()));
}

void NavMeshInternals::StepLink(NavMeshAgent& a, float dt) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    float step = EffectiveSpeed(a) * dt;
    auto moveTowards = [&](const Vector3& goal) {
        Vector3 pos = V(ag->npos);
        Vector3 d = goal - pos;
        float len = d.magnitude();
        if (len <= step || len < 1e-4f) {
            dtVcopy(ag->npos, F(goal));
            a.linkVelocity_ = dt > 0 && len > 1e-4f ? d / dt : Vector3{};
            return true;
        }
        Vector3 np = pos + d * (step / len);
        dtVcopy(ag->npos, F(np));
        a.linkVelocity_ = d * (EffectiveSpeed(a) / len);
        return false;
    };
    switch (a.linkPhase_) {
        case NavMeshAgent::LinkPhase::Approach:
            if (moveTowards(a.linkStart_)) {
                a.linkPhase_ = a.autoTraverseOffMeshLink ? NavMeshAgent::LinkPhase::Traverse : NavMeshAgent::LinkPhase::Waiting;
                if (a.linkPhase_ == NavMeshAgent::LinkPhase::Waiting) {
                    // From here on the game moves the transform: put it at the link's start once.
                    a.linkVelocity_ = {};
                    WriteTransform(a, crowd->getAgent(a.crowdIndex_)->npos);
                    a.lastChangeCount_ = a.transform().changeCount();
                }
            }
            break;
        case NavMeshAgent::LinkPhase::Traverse:
            if (moveTowards(a.linkEnd_)) CompleteLink(a);
            break;
        default: break;
    }
}

void NavMeshInternals::CompleteLink(NavMeshAgent& a) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    dtVcopy(ag->npos, F(a.linkEnd_));
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    a.linkPhase_ = NavMeshAgent::LinkPhase::None;
    a.linkVelocity_ = {};
    a.jumped_ = true;
    WriteTransform(a, ag->npos);
    a.lastChangeCount_ = a.transform().changeCount();
}

// ---- long paths ------------------------------------------------------------------------------------
//
// The crowd gives a new request a short first path (a few search steps towards the target) at once and
// queues the rest; its queue searches for at most eight agents at a time, a hundred steps a frame in
// all, so a hundred agents asking at once (a level start) walk their short first paths for seconds.
// Here those requests are searched one after another with a larger budget per frame, and each result
// joins the end of the agent's first path as the crowd would join it.

void NavMeshInternals::DropPlans(const NavMeshAgent* a) {
    for (size_t i = plans.size(); i-- > 0;) {
        if (a && plans[i].agent != a) continue;
        plans[i].agent->planned_ = false;
        if (i == 0) planStarted = false;
        plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

namespace {
bool AwaitsLongPath(const dtCrowdAgent* ag) {
    return ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

// A new request gets its short first path here rather than from the crowd: the crowd would queue the
// rest in its own path queue, which then searches the same path again (a hundred steps a frame) after
// the service has found it. The short search is the crowd's: a few steps from where the agent stands.
// The crowd keeps its own flow for the paths it plans again by itself (a blocked or outdated corridor).
void NavMeshInternals::StartRequest(NavMeshAgent& a) {
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
    const int npath = ag->corridor.getPathCount();
    if (npath < 1) return;  // the crowd's to handle
    // Also a request the crowd makes again after its own search failed: this one is searched afresh
    // (otherwise it would stay pending on its first path, the crowd never seeing it again).
    DropPlans(&a);
    a.planned_ = false;
    const dtPolyRef start = ag->corridor.getPath()[0];
    constexpr int kFirstSteps = 20, kFirstPolys = 32;
    dtPolyRef first[kFirstPolys];
    int n = 0;
    float end[3];
    query->initSlicedFindPath(start, ag->targetRef, ag->npos, ag->targetPos, &filter);
    query->updateSlicedFindPath(kFirstSteps, nullptr);
    if (dtStatusFailed(query->finalizeSlicedFindPath(first, &n, kFirstPolys))) n = 0;
    if (n > 0) {
        if (first[n - 1] == ag->targetRef) dtVcopy(end, ag->targetPos);
        else if (dtStatusFailed(query->closestPointOnPoly(first[n - 1], ag->targetPos, end, nullptr))) n = 0;
    }
    if (n == 0) {  // no step towards it: the whole search starts where the agent stands
        dtVcopy(end, ag->npos);
        first[0] = start;
        n = 1;
    }
    // The walls the crowd keeps round the agent stay: they are gathered round where it stands, which a
    // new path does not change (the crowd would gather them again, a large part of a frame's work).
    ag->corridor.setCorridor(end, first, n);
    ag->partial = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    a.longPathPending_ = first[n - 1] != ag->targetRef;
}

// A long path the service could not find goes to the crowd's queue, from the end of the first path.
void NavMeshInternals::HandToCrowd(NavMeshAgent& a) {
    if (!a.longPathPending_) return;
    a.longPathPending_ = false;
    crowd->getEditableAgent(a.crowdIndex_)->targetState = DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE;
}

// Waiting for a long path: one of the service's own requests, or one the crowd queued.
bool NavMeshInternals::AwaitsPlan(const NavMeshAgent& a, const dtCrowdAgent* ag) const {
    return a.longPathPending_ ? ag->targetState == DT_CROWDAGENT_TARGET_VALID : AwaitsLongPath(ag);
}

bool NavMeshInternals::FinishPlan(const PathPlan& plan) {
    dtCrowdAgent* ag = crowd->getEditableAgent(plan.agent->crowdIndex_);
    int n = 0;
    constexpr int kCorridorPolys = 256;  // what dtCrowd gives each agent's corridor
    planPath.resize(kCorridorPolys);
    const int maxPath = kCorridorPolys - 1;  // the corridor keeps one slot free
    const dtPolyRef* path = ag->corridor.getPath();
    const int npath = ag->corridor.getPathCount();
    if (npath < 1 || path[npath - 1] != plan.from) return false;
    // The first path without its last polygon, then the search result (which starts there).
    const int head = std::min(npath - 1, maxPath - 1);
    std::copy(path, path + head, planPath.begin());
    int found = 0;
    if (dtStatusFailed(planQuery->finalizeSlicedFindPath(planPath.data() + head, &found, maxPath - head)) || found == 0)
        return false;
    n = head + found;
    for (int j = 1; j + 1 < n; ++j)  // walking forth and back over one polygon: cut it out
        if (planPath[static_cast<size_t>(j - 1)] == planPath[static_cast<size_t>(j + 1)]) {
            planPath.erase(planPath.begin() + (j - 1), planPath.begin() + (j + 1));
            n -= 2;
            j = std::max(0, j - 2);
        }
    float target[3];
    dtVcopy(target, plan.toPos);
    ag->partial = planPath[static_cast<size_t>(n - 1)] != plan.to;
    if (ag->partial) {
        float nearest[3];
        if (dtStatusSucceed(planQuery->closestPointOnPoly(planPath[static_cast<size_t>(n - 1)], plan.toPos, nearest, nullptr)))
            dtVcopy(target, nearest);
    }
    ag->corridor.setCorridor(target, planPath.data(), n);  // same start: the walls round the agent stay
    // The corners are the short first path's until the crowd's next update: the new ones now, so the
    // remaining distance is right from this frame on.
    ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys, DT_CROWDAGENT_MAX_CORNERS,
                                            planQuery, &filter);
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    ag->targetReplanTime = 0;
    return true;
}

void NavMeshInternals::PlanPaths(int budget, int share) {
    if (!crowd || !planQuery) return;
    for (NavMeshAgent* a : agents) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
        if (!AwaitsPlan(*a, ag)) {
            if (a->planned_) DropPlans(a);
            a->planned_ = false;
            a->longPathPending_ = false;
            continue;
        }
        if (a->planned_ || ag->corridor.getPathCount() < 1) continue;
        PathPlan p;
        p.agent = a;
        p.from = ag->corridor.getLastPoly();
        p.to = ag->targetRef;
        dtVcopy(p.fromPos, ag->corridor.getTarget());
        dtVcopy(p.toPos, ag->targetPos);
        plans.push_back(p);
        a->planned_ = true;
    }
    // Each waiting path adds its share, doubled once it has waited a frame (the frame that asked for it
    // has done the first part of the work already): a single search is spread over a few frames, and
    // the end of a crowd's burst, when few are left waiting, does not drag on.
    long shared = 0;
    for (PathPlan& p : plans) shared += static_cast<long>(share) << std::min(p.frames++, 1);
    if (shared < budget) budget = static_cast<int>(shared);
    while (budget > 0 && !plans.empty()) {
        const PathPlan& p = plans.front();
        const dtCrowdAgent* ag = crowd->getAgent(p.agent->crowdIndex_);
        // The agent asked for another target since, or the crowd's own search came first.
        bool current = AwaitsPlan(*p.agent, ag) && ag->targetRef == p.to && ag->corridor.getPathCount() > 0 &&
                       ag->corridor.getLastPoly() == p.from && mesh->isValidPolyRef(p.from) && mesh->isValidPolyRef(p.to);
        if (!current) {
            p.agent->planned_ = false;
            plans.erase(plans.begin());
            planStarted = false;
            continue;
        }
        if (!planStarted) {
            dtStatus st = planQuery->initSlicedFindPath(p.from, p.to, p.fromPos, p.toPos, &filter);
            planStarted = true;
            --budget;
            if (dtStatusFailed(st)) {  // left to the crowd; planned_ stays set so it is not asked again
                HandToCrowd(*p.agent);
                plans.erase(plans.begin());
                planStarted = false;
                continue;
            }
        }
        int done = 0;
        dtStatus st = planQuery->updateSlicedFindPath(budget, &done);
        budget -= std::max(1, done);
        if (dtStatusInProgress(st)) break;
        PathPlan finished = p;
        plans.erase(plans.begin());
        planStarted = false;
        if (dtStatusSucceed(st) && FinishPlan(finished)) {
            finished.agent->planned_ = false;
            finished.agent->longPathPending_ = false;
        } else {
            // A failed search is left to the crowd's queue; planned_ stays set until the request changes.
            HandToCrowd(*finished.agent);
        }
    }
}

void NavMeshInternals::UpdateAgents(float dt, int pathBudget, int pathShare) {
    if (!crowd) return;
    for (size_t i = 0; i < agents.size(); ++i) {
        NavMeshAgent& a = *agents[i];
        if (a.crowdIndex_ < 0) {
            PlaceAgent(a, AgentPosition(a));
            if (a.crowdIndex_ < 0) continue;
        }
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        Transform& t = a.transform();
        if (a.linkPhase_ == NavMeshAgent::LinkPhase::None && a.updatePosition && t.changeCount() != a.lastChangeCount_) {
            // Moved from outside (a push, a script, a teleport): the agent follows and keeps its destination.
            // A short move slides it along the mesh on its path; a long one places it anew.
            Vector3 p = AgentPosition(a);
            a.lastChangeCount_ = t.changeCount();
            float d2 = (p - V(ag->npos)).sqrMagnitude();
            // The physics step writing a walking body back where it already was is no move.
            if (d2 > 1e-6f) a.jumped_ = true;
            if (d2 > 4.0f) {
                UnplaceAgent(a);
                if (!PlaceAgent(a, p)) continue;
                ag = crowd->getEditableAgent(a.crowdIndex_);
            } else if (d2 > 1e-6f && ag->corridor.movePosition(F(p), query, &filter)) {
                dtVcopy(ag->npos, ag->corridor.getPos());
            }
        }
        ApplyParams(a, false);
        if (a.linkPhase_ != NavMeshAgent::LinkPhase::None) {
            if (a.linkPhase_ != NavMeshAgent::LinkPhase::Crowd) StepLink(a, dt);
            continue;
        }
        // Take links before the crowd would: it triggers within 2.25 radii of the link start, after its own
        // corner update; corners of the last frame and a reach of one more frame's motion come first.
        int n = ag->ncorners;
        if (ag->state == DT_CROWDAGENT_STATE_WALKING && n > 0 &&
            (ag->cornerFlags[n - 1] & DT_STRAIGHTPATH_OFFMESH_CONNECTION)) {
            const float* c = &ag->cornerVerts[(n - 1) * 3];
            float reach = ag->params.radius * 2.25f + std::max(ag->params.maxSpeed, dtVlen(ag->vel)) * dt * 2.0f + 0.05f;
            if (dtVdist2DSqr(ag->npos, c) < reach * reach) {
                dtPolyRef refs[2];
                float s[3], e[3];
                if (ag->corridor.moveOverOffmeshConnection(ag->cornerPolys[n - 1], refs, s, e, query)) {
                    ag->state = DT_CROWDAGENT_STATE_OFFMESH;
                    ag->ncorners = 0;
                    ag->nneis = 0;
                    dtVset(ag->vel, 0, 0, 0);
                    dtVset(ag->dvel, 0, 0, 0);
                    dtVset(ag->nvel, 0, 0, 0);
                    a.linkStart_ = V(s);
                    a.linkEnd_ = V(e);
                    const dtOffMeshConnection* con = mesh->getOffMeshConnectionByRef(refs[1]);
                    a.linkId_ = con ? con->userId : 0;
                    a.linkPhase_ = NavMeshAgent::LinkPhase::Approach;
                    StepLink(a, dt);
                }
            }
        }
    }
    for (NavMeshAgent* a : agents) {
        if (a->crowdIndex_ < 0) continue;
        const dtCrowdAgent* ag = crowd->getAgent(a->crowdIndex_);
        if (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING && !ag->targetReplan && ag->state != DT_CROWDAGENT_STATE_INVALID)
            StartRequest(*a);
    }
    crowd->update(dt, nullptr);
    PlanPaths(pathBudget, pathShare);
    for (NavMeshAgent* ap : agents) {
        NavMeshAgent& a = *ap;
        if (a.crowdIndex_ < 0) continue;
        dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIndex_);
        a.requestPending_ = false;
        if (ag->state == DT_CROWDAGENT_STATE_OFFMESH && a.linkPhase_ == NavMeshAgent::LinkPhase::None) {
            // The crowd took a link on its own (it animates it): report the link until it lets go.
            a.linkPhase_ = NavMeshAgent::LinkPhase::Crowd;
            a.linkStart_ = V(ag->npos);
            a.linkEnd_ = V(ag->corridor.getPos());
        } else if (ag->state == DT_CROWDAGENT_STATE_WALKING && a.linkPhase_ == NavMeshAgent::LinkPhase::Crowd) {
            a.linkPhase_ = NavMeshAgent::LinkPhase::None;
        }
        Transform& t = a.transform();
        if (a.linkPhase_ != NavMeshAgent::LinkPhase::Waiting) {
            const uint32_t before = t.changeCount();
            WriteTransform(a, ag->npos);
            if (a.updateRotation && dt > 0) {
                Vector3 v = a.linkPhase_ == NavMeshAgent::LinkPhase::None ? V(ag->vel) : a.linkVelocity_;
                v.y = 0;
                if (v.sqrMagnitude() > 0.01f) {
                    Quaternion goal = Quaternion::LookRotation(v);
                    Quaternion cur = t.rotation();
                    Quaternion next = Quaternion::RotateTowards(cur, goal, std::max(0.0f, a.angularSpeed) * dt);
                    if (!(next == cur)) t.SetRotation(next);
                }
            }
            // A kinematic body on the agent walks with it rather than being teleported each frame, so
            // it carries the agent's velocity into the physics step and pushes what it runs into. After
            // a jump (placed anew, warped, moved from outside, the end of a link) it is teleported.
            if (t.changeCount() != before && !a.jumped_)
                if (Rigidbody* rb = a.GetComponent<Rigidbody>(); rb && rb->isKinematic && rb->isActiveAndEnabled()) {
                    rb->MovePosition(t.position());
                    rb->MoveRotation(t.rotation());
                }
        }
        a.remaining_ = Remaining(a);
        // The crowd eases into the end of a path without ever quite reaching it: within a centimetre the
        // agent has arrived, and it holds there (speed 0) until its destination moves away.
        bool onPath = a.hasDestination_ && a.linkPhase_ == NavMeshAgent::LinkPhase::None &&
                      ag->targetState == DT_CROWDAGENT_TARGET_VALID && !a.longPathPending_;
        if (onPath && a.remaining_ < 0.01f) a.remaining_ = 0;
        a.arrived_ = onPath && a.remaining_ <= std::max(0.0f, a.stoppingDistance);
        // Measured by how far it got, not by its velocity: agents pressed against each other keep
        // their velocity while the crowd pushes them back apart.
        const float speed = EffectiveSpeed(a);
        const Vector3 navPos = V(ag->npos);
        const float moved = std::hypot(navPos.x - a.lastNavPosition_.x, navPos.z - a.lastNavPosition_.z);
        a.lastNavPosition_ = navPos;
        const bool heldUp = onPath && !a.arrived_ && ag->nneis > 0 && speed > 0 && dt > 0 &&
                            a.remaining_ > kFinalApproachRadii * std::max(0.05f, a.radius) &&
                            moved < kBlockedSpeedShare * speed * dt;
        if (a.passThroughTime_ > 0) {
            a.passThroughTime_ = std::max(0.0f, a.passThroughTime_ - dt);
        } else if (heldUp) {
            a.blockedTime_ += dt;
            if (a.blockedTime_ >= kBlockedSeconds) {
                a.blockedTime_ = 0;
                a.passThroughTime_ = kPassThroughSeconds;
            }
        } else {
            a.blockedTime_ = std::max(0.0f, a.blockedTime_ - dt);
        }
        a.lastChangeCount_ = t.changeCount();
        a.jumped_ = false;
    }
}

}  // namespace engine

FOAM_REFLECT(engine::NavMeshAgent, speed, acceleration, angularSpeed, stoppingDistance, baseOffset, radius, height,
             isStopped, autoTraverseOffMeshLink, updatePosition, updateRotation, obstacleAvoidanceType, avoidancePriority)
FOAM_METHODS(engine::NavMeshAgent, SetDestinationTo, ResetPath, CompleteOffMeshLink)
