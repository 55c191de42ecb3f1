// bench/stress/StressCourse.cpp — the course stress scene run through the engine, one result line per run.
//
//   stress_course [N=50] [M=2000] [A=30] [F=3000] [SEED=1] [AVOID=1] [REPS=1] [NOISE=0] [--layout] [--agents]
//                 [--frames]
//
// Builds the seeded course (floor, walls, unit boxes, capsule movers, navmesh agents) in a World the
// way the game does, bakes its navmesh with the disk cache off, then steps the world F frames of 1/60 s
// and prints setup, bake and per-frame times, peak memory and the sanity figures on one line.
// With REPS > 1 the course runs that many times: median_ms, p90_ms and p99_ms are the median over the
// runs, and work_*_ms are the percentiles of each frame's fastest time over the runs (the frame's own
// work, with the machine's interruptions filtered out). Setup, bake, frame 0, max and the sanity
// figures are the first run's; the runs must agree on the sanity figures. NOISE=1 also times a fixed
// loop as long as the median frame, F times, and prints its p99 over its median (0 when not asked).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/stress/StressLayout.h"
#include "engine/core/World.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSettings.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace stress {
namespace {

using Clock = std::chrono::steady_clock;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 6.0f;        // wu/s, movers and agents
constexpr float kGravity = -15.0f;    // wu/s²
constexpr float kRadius = 0.3f;       // capsules
constexpr float kHeight = 1.8f;
constexpr int kHeadingPeriod = 120;   // frames between heading draws
constexpr int kStallFrames = 240;     // frames without path progress before an agent re-paths
constexpr float kArrive = 0.5f;       // wu: an agent this close (horizontally) has reached its target
constexpr int kFirstDrawsPerFrame = 6;  // agents drawing their first target in one frame (each plans a path)
// wu: a drawn target goes to the nearest mesh point this close. Points inside a block of obstacles lie
// up to a lane's half-width from the mesh; every draw then has a target, as the anchor's nearest point.
constexpr float kTargetSearch = 10.0f;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What the movers and agents report back, and what they share.
struct Course {
    std::vector<engine::GameObject*> walls;
    Lcg headings{0};
    int draws = 0;  // targets drawn by agents this frame (for --frames)
};

class StressMover final : public engine::Behaviour {
public:
    Course* course = nullptr;
    engine::Vector3 heading;  // unit, horizontal
    double walked = 0;        // wu, horizontal distance actually covered
    bool hitWall = false;

    void Awake() override { controller_ = GetComponent<engine::CharacterController>(); }

    void Update() override {
        float dt = world().time().deltaTime;
        // Standing on something: the fall speed starts again from zero.
        if (controller_->isGrounded()) verticalSpeed_ = 0;
        verticalSpeed_ += kGravity * dt;
        engine::Vector3 before = transform().position();
        engine::Vector3 motion = heading * (kSpeed * dt);
        motion.y = verticalSpeed_ * dt;
        controller_->Move(motion);
        engine::Vector3 after = transform().position();
        walked += std::hypot(static_cast<double>(after.x - before.x), static_cast<double>(after.z - before.z));
    }

    void OnControllerColliderHit(engine::ControllerColliderHit& hit) override {
        if (hitWall || !course) return;
        for (engine::GameObject* w : course->walls)
            if (hit.gameObject == w) hitWall = true;
    }

private:
    engine::CharacterController* controller_ = nullptr;
    float verticalSpeed_ = 0;
};

// Draws the movers' headings, all from one stream in mover order, every kHeadingPeriod frames from
// frame 0. Created before the movers, so it updates before them.
class HeadingDirector final : public engine::Behaviour {
public:
    Course* course = nullptr;
    std::vector<StressMover*> movers;

    void Update() override {
        if (frame_++ % kHeadingPeriod != 0) return;
        for (StressMover* m : movers) {
            double a = course->headings.Next() * 2.0 * 3.14159265358979323846;
            m->heading = {static_cast<float>(std::cos(a)), 0, static_cast<float>(std::sin(a))};
        }
    }

private:
    int64_t frame_ = 0;
};

class StressAgent final : public engine::Behaviour {
public:
    // Agent `index` draws its first target on frame index / kFirstDrawsPerFrame, so that the
    // first path queries are spread over the first frames instead of all landing on frame 0.
    StressAgent(uint32_t seed, int index) : rng_(seed), startFrame_(index / kFirstDrawsPerFrame) {}

    int reached = 0;  // targets reached
    int repaths = 0;
    int failedDraws = 0;  // targets with no navmesh near them (drawn again)
    int unreachable = 0;  // targets given up at the end of a partial path
    double walked = 0;    // wu, horizontal distance actually covered

    void Awake() override { agent_ = GetComponent<engine::NavMeshAgent>(); }

    void Update() override {
        engine::Vector3 now = transform().position();
        if (seen_) walked += std::hypot(static_cast<double>(now.x - last_.x), static_cast<double>(now.z - last_.z));
        last_ = now;
        seen_ = true;
        if (frame_ < startFrame_) {
            ++frame_;
            return;
        }
        if (!agent_->isOnNavMesh()) return;
        engine::Vector3 p = transform().position();
        if (hasTarget_ && std::hypot(p.x - target_.x, p.z - target_.z) <= kArrive) {
            ++reached;
            hasTarget_ = false;
        }
        if (!hasTarget_) {
            DrawTarget();
            return;
        }
        if (agent_->pathPending()) return;
        float remaining = agent_->remainingDistance();
        // A target in a pocket the mesh does not join to the rest: the path ends short of it, and once
        // the agent stands at that end there is nothing left to walk. It picks another target.
        if (agent_->pathStatus() == engine::NavMeshPathStatus::PathPartial && remaining <= kArrive) {
            ++unreachable;
            hasTarget_ = false;
            DrawTarget();
            return;
        }
        // Progress: the remaining path length going down.
        if (remaining < best_ - 0.05f) {
            best_ = remaining;
            stalled_ = 0;
        } else if (++stalled_ >= kStallFrames) {
            ++repaths;
            agent_->ResetPath();
            agent_->SetDestination(target_);
            best_ = 1e30f;
            stalled_ = 0;
        }
    }

    void Dump() const {
        engine::Vector3 p = transform().position();
        std::fprintf(stderr,
                     "agent reached=%d repaths=%d unreachable=%d pos=(%.2f %.2f %.2f) target=(%.2f %.2f %.2f) "
                     "status=%d remaining=%.2f speed=%.2f\n",
                     reached, repaths, unreachable, p.x, p.y, p.z, target_.x, target_.y, target_.z,
                     static_cast<int>(agent_->pathStatus()), agent_->remainingDistance(), agent_->velocity().magnitude());
    }

private:
    void DrawTarget() {
        engine::NavMesh& nav = engine::NavMesh::Of(world());
        for (int tries = 0; tries < 16; ++tries) {
            float x = static_cast<float>(-95.0 + 190.0 * rng_.Next());
            float z = static_cast<float>(-95.0 + 190.0 * rng_.Next());
            engine::NavMeshHit hit;
            if (!nav.SamplePosition({x, 0, z}, hit, kTargetSearch)) {
                ++failedDraws;
                continue;
            }
            // The bake leaves out the specks of mesh walled in by obstacles, so the nearest mesh point
            // is on the connected mesh (no full path search here: a hundred of them would stall frame 0).
            engine::Vector3 goal = hit.position;
            if (course) ++course->draws;
            if (agent_->SetDestination(goal)) {
                target_ = goal;
                hasTarget_ = true;
                best_ = 1e30f;
                stalled_ = 0;
                return;
            }
            ++failedDraws;
        }
    }

public:
    Course* course = nullptr;

private:
    Lcg rng_;
    engine::Vector3 last_;
    bool seen_ = false;
    int startFrame_ = 0, frame_ = 0;
    engine::NavMeshAgent* agent_ = nullptr;
    engine::Vector3 target_;
    bool hasTarget_ = false;
    float best_ = 1e30f;
    int stalled_ = 0;
};

engine::GameObject& StaticBox(engine::World& world, const char* name, engine::Vector3 centre, engine::Vector3 size) {
    engine::GameObject& g = world.CreateGameObject(name);
    g.transform().SetPosition(centre);
    g.AddComponent<engine::BoxCollider>().SetSize(size);
    return g;
}

struct Figures {
    double setupMs = 0, bakeMs = 0;
    std::vector<double> frameMs;
    double moverMeanDist = 0, agentMeanDist = 0;
    int moversHitWall = 0, agentsReached = 0, targetsReached = 0, repaths = 0, failedDraws = 0, unreachable = 0;
    engine::NavMesh::BakeStats bake;
};

// The run's parameters beyond the layout's.
struct RunOptions : StressParams {
    int avoidance = static_cast<int>(engine::ObstacleAvoidanceType::LowQualityObstacleAvoidance);  // AVOID, 0..4
    bool dumpAgents = false;  // --agents: each agent's state at the end, on stderr
    bool dumpFrames = false;  // --frames: each frame's time and the targets drawn in it, on stderr
    int reps = 1;             // REPS: runs of the same course in this process
    bool noise = false;       // NOISE=1: time a fixed loop as long as the median frame, as many times
};

bool RunCourse(const RunOptions& p, const StressLayout& layout, Figures& out, std::string& error) {
    Clock::time_point setupStart = Clock::now();
    engine::WorldConfig config;
    config.seed = p.seed;
    config.fixedDeltaTime = kDt;
    engine::World world(config);
    world.CreateScene("Course");
    // The physics service with default settings: the bench has no asset folder to read them from.
    world.AddService(std::make_unique<engine::PhysicsWorld>(world, engine::PhysicsSettings{}));
    engine::NavMesh& nav = engine::NavMesh::Of(world);
    nav.SetCacheDirectory("");  // every run bakes
    if (const char* it = std::getenv("PATHITERS")) nav.pathIterationsPerFrame = std::atoi(it);

    Course course;
    course.headings = Lcg(p.seed ^ 0x9E3779B9u);

    engine::GameObject& settingsObject = world.CreateGameObject("NavMeshSettings");
    auto& ns = settingsObject.AddComponent<engine::NavMeshSettings>();
    ns.cellSize = 0.3f;
    ns.cellHeight = 0.2f;
    ns.agentRadius = 0.4f;
    ns.agentHeight = 1.8f;
    ns.agentMaxClimb = 0.3f;

    StaticBox(world, "Floor", {0, -0.5f, 0}, {200, 1, 200});
    course.walls.push_back(&StaticBox(world, "Wall", {100.5f, 1, 0}, {1, 2, 202}));
    course.walls.push_back(&StaticBox(world, "Wall", {-100.5f, 1, 0}, {1, 2, 202}));
    course.walls.push_back(&StaticBox(world, "Wall", {0, 1, 100.5f}, {202, 2, 1}));
    course.walls.push_back(&StaticBox(world, "Wall", {0, 1, -100.5f}, {202, 2, 1}));
    for (const engine::Vector3& c : layout.obstacles) StaticBox(world, "Obstacle", c, {1, 1, 1});

    auto& director = world.CreateGameObject("Headings").AddComponent<HeadingDirector>();
    director.course = &course;
    std::vector<StressMover*> movers;
    for (const engine::Vector3& c : layout.movers) {
        engine::GameObject& g = world.CreateGameObject("Mover");
        g.transform().SetPosition(c);
        auto& cc = g.AddComponent<engine::CharacterController>();
        cc.SetRadius(kRadius);
        cc.SetHeight(kHeight);
        auto& m = g.AddComponent<StressMover>();
        m.course = &course;
        movers.push_back(&m);
    }
    director.movers = movers;
    // The physics objects are built with the scene, not by its first frame.
    engine::PhysicsWorld::Of(world).SyncTransforms();
    Clock::duration staticSetup = Clock::now() - setupStart;

    Clock::time_point bakeStart = Clock::now();
    if (!nav.BakeFromScene(&error)) {
        if (error.empty()) error = "the navmesh bake produced nothing";
        return false;
    }
    out.bakeMs = Ms(Clock::now() - bakeStart);
    out.bake = nav.lastBake();

    // Agents go on the baked mesh: kinematic capsules the movers bump into, steered by the crowd.
    Clock::time_point agentStart = Clock::now();
    std::vector<StressAgent*> agents;
    for (size_t k = 0; k < layout.agents.size(); ++k) {
        engine::GameObject& g = world.CreateGameObject("Agent");
        g.transform().SetPosition(layout.agents[k]);
        g.AddComponent<engine::Rigidbody>().isKinematic = true;
        auto& capsule = g.AddComponent<engine::CapsuleCollider>();
        capsule.SetRadius(kRadius);
        capsule.SetHeight(kHeight);
        auto& a = g.AddComponent<engine::NavMeshAgent>();
        a.speed = kSpeed;
        // The anchor's agents set their velocity to the full speed towards the next corner every frame:
        // ours may change their velocity by as much within one frame.
        a.acceleration = kSpeed / kDt;
        a.radius = kRadius;
        a.height = kHeight;
        a.baseOffset = layout.agents[k].y;
        a.obstacleAvoidanceType = static_cast<engine::ObstacleAvoidanceType>(p.avoidance);  // the capsule's centre above the surface, as spawned
        uint32_t seed = static_cast<uint32_t>((static_cast<uint64_t>(p.seed) + 1000003ull * (k + 1)) % 4294967296ull);
        agents.push_back(&g.AddComponent<StressAgent>(seed, static_cast<int>(k)));
        agents.back()->course = &course;
    }
    engine::PhysicsWorld::Of(world).SyncTransforms();
    out.setupMs = Ms(staticSetup + (Clock::now() - agentStart));

    out.frameMs.reserve(static_cast<size_t>(p.frames));
    for (int f = 0; f < p.frames; ++f) {
        Clock::time_point t0 = Clock::now();
        course.draws = 0;
        world.Step(kDt);
        out.frameMs.push_back(Ms(Clock::now() - t0));
        if (p.dumpFrames) std::fprintf(stderr, "frame %d ms=%.4f draws=%d\n", f, out.frameMs.back(), course.draws);
    }

    double walked = 0;
    for (StressMover* m : movers) {
        walked += m->walked;
        out.moversHitWall += m->hitWall ? 1 : 0;
    }
    out.moverMeanDist = movers.empty() ? 0 : walked / static_cast<double>(movers.size());
    if (p.dumpAgents)
        for (StressAgent* a : agents) a->Dump();
    double agentsWalked = 0;
    for (StressAgent* a : agents) {
        agentsWalked += a->walked;
        out.agentsReached += a->reached > 0 ? 1 : 0;
        out.targetsReached += a->reached;
        out.repaths += a->repaths;
        out.failedDraws += a->failedDraws;
        out.unreachable += a->unreachable;
    }
    out.agentMeanDist = agents.empty() ? 0 : agentsWalked / static_cast<double>(agents.size());
    return true;
}

// Nearest-rank percentile of sorted values.
double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// The machine's own spread: the same arithmetic over the same 256 KB, timed `count` times, each about
// `targetMs` long. Its p99 over its median is what the host adds to a frame that does fixed work.
double NoiseSpread(double targetMs, int count) {
    std::vector<float> data(64 * 1024);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i % 97) * 0.5f;
    volatile float sink = 0;
    auto pass = [&](int rounds) {
        float sum = 0;
        for (int r = 0; r < rounds; ++r)
            for (size_t i = 0; i < data.size(); i += 4) sum += data[(i * 7919) % data.size()];
        sink = sink + sum;
    };
    int rounds = 1;
    for (;;) {  // as many rounds as make one pass about the frame's length
        Clock::time_point t0 = Clock::now();
        pass(rounds);
        double ms = Ms(Clock::now() - t0);
        if (ms >= targetMs || rounds > (1 << 20)) {
            rounds = std::max(1, static_cast<int>(rounds * targetMs / std::max(ms, 1e-6)));
            break;
        }
        rounds *= 2;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        Clock::time_point t0 = Clock::now();
        pass(rounds);
        times.push_back(Ms(Clock::now() - t0));
    }
    std::sort(times.begin(), times.end());
    return Percentile(times, 0.99) / std::max(Percentile(times, 0.5), 1e-9);
}

bool ParseInt(std::string_view text, long long lo, long long hi, long long& value) {
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    value = v;
    return true;
}

int Usage(const char* what) {
    std::fprintf(stderr,
                 "stress_course: %s\nusage: stress_course [N=50] [M=2000] [A=30] [F=3000] [SEED=1] [AVOID=1] "
                 "[REPS=1] [NOISE=0] [--layout] [--agents] [--frames]\n",
                 what);
    return 2;
}

}  // namespace
}  // namespace stress

int main(int argc, char** argv) {
    using namespace stress;
    RunOptions p;
    bool printLayout = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--layout") {
            printLayout = true;
            continue;
        }
        if (arg == "--agents") {
            p.dumpAgents = true;
            continue;
        }
        if (arg == "--frames") {
            p.dumpFrames = true;
            continue;
        }
        size_t eq = arg.find('=');
        if (eq == std::string_view::npos) return Usage(("unknown argument '" + std::string(arg) + "'").c_str());
        std::string_view key = arg.substr(0, eq), text = arg.substr(eq + 1);
        long long v = 0;
        bool ok = true;
        if (key == "N") ok = ParseInt(text, 0, 1 << 20, v), p.movers = static_cast<int>(v);
        else if (key == "M") ok = ParseInt(text, 0, 1 << 20, v), p.obstacles = static_cast<int>(v);
        else if (key == "A") ok = ParseInt(text, 0, 1 << 20, v), p.agents = static_cast<int>(v);
        else if (key == "F") ok = ParseInt(text, 1, 10000000, v), p.frames = static_cast<int>(v);
        else if (key == "AVOID") ok = ParseInt(text, 0, 4, v), p.avoidance = static_cast<int>(v);
        else if (key == "REPS") ok = ParseInt(text, 1, 100, v), p.reps = static_cast<int>(v);
        else if (key == "NOISE") ok = ParseInt(text, 0, 1, v), p.noise = v == 1;
        else if (key == "SEED") ok = ParseInt(text, 0, 4294967295ll, v), p.seed = static_cast<uint32_t>(v);
        else return Usage(("unknown parameter '" + std::string(key) + "'").c_str());
        if (!ok) return Usage(("bad value for " + std::string(key) + ": '" + std::string(text) + "'").c_str());
    }

    StressLayout layout;
    std::string error;
    if (!BuildStressLayout(p, layout, error)) return Usage(error.c_str());
    if (printLayout) {
        std::fputs(LayoutCsv(layout).c_str(), stdout);
        return 0;
    }

    // The course is deterministic: each run does the same work frame by frame, so a frame's fastest time
    // over the runs is its own cost without the machine's interruptions (other processes, the host).
    std::vector<Figures> runs(static_cast<size_t>(p.reps));
    for (Figures& run : runs) {
        if (!RunCourse(p, layout, run, error)) {
            std::fprintf(stderr, "stress_course: %s\n", error.c_str());
            return 1;
        }
        const Figures& first = runs.front();
        if (run.targetsReached != first.targetsReached || run.moverMeanDist != first.moverMeanDist ||
            run.agentMeanDist != first.agentMeanDist || run.moversHitWall != first.moversHitWall) {
            std::fprintf(stderr, "stress_course: the runs of one course differ (targets %d vs %d): the work is not repeatable\n",
                         run.targetsReached, first.targetsReached);
            return 1;
        }
    }
    const Figures& fig = runs.front();
    std::vector<double> fastest = fig.frameMs;
    for (const Figures& run : runs)
        for (size_t f = 0; f < fastest.size(); ++f) fastest[f] = std::min(fastest[f], run.frameMs[f]);
    // Per run, then the median over the runs; a single run is what the anchor's figures compare with.
    std::vector<std::vector<double>> sortedRuns;
    for (const Figures& run : runs) {
        sortedRuns.push_back(run.frameMs);
        std::sort(sortedRuns.back().begin(), sortedRuns.back().end());
    }
    auto medianOfRuns = [&](double q) {
        std::vector<double> values;
        for (const std::vector<double>& sorted : sortedRuns) values.push_back(Percentile(sorted, q));
        std::sort(values.begin(), values.end());
        return Percentile(values, 0.5);
    };
    size_t maxFrame = static_cast<size_t>(std::max_element(fig.frameMs.begin(), fig.frameMs.end()) - fig.frameMs.begin());
    std::vector<double> work = fastest;
    std::sort(work.begin(), work.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double median = medianOfRuns(0.5);
    const double noise = p.noise ? NoiseSpread(median, p.frames) : 0;
    std::printf(
        "stress N=%d M=%d A=%d F=%d seed=%u avoid=%d reps=%d setup_ms=%.1f bake_ms=%.1f bake_threads=%d bake_tiles=%d bake_polys=%d "
        "median_ms=%.3f p90_ms=%.3f p99_ms=%.3f max_ms=%.3f max_frame=%zu frame0_ms=%.3f "
        "work_median_ms=%.3f work_p99_ms=%.3f work_max_ms=%.3f noise_p99_over_median=%.2f rss_mb=%.1f mover_mean_dist=%.1f movers_hit_wall=%d/%d "
        "agents_reached=%d/%d targets_reached=%d agent_mean_dist=%.1f agent_repaths=%d targets_unreachable=%d\n",
        p.movers, p.obstacles, p.agents, p.frames, p.seed, p.avoidance, p.reps, fig.setupMs, fig.bakeMs, fig.bake.threads,
        fig.bake.tiles, fig.bake.polygons, median, medianOfRuns(0.9), medianOfRuns(0.99), sortedRuns.front().back(), maxFrame,
        fig.frameMs.front(), Percentile(work, 0.5), Percentile(work, 0.99), work.back(), noise,
        static_cast<double>(usage.ru_maxrss) / 1024.0, fig.moverMeanDist, fig.moversHitWall, p.movers,
        fig.agentsReached, p.agents, fig.targetsReached, fig.agentMeanDist, fig.repaths, fig.unreachable);
    return 0;
}
