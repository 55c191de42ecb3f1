// Physics benchmarks: movers over a field of static boxes, sphere casts, bodies on a belt.
// Each also reports heap allocations per iteration (steady state should be zero for the queries).
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {
using namespace engine;

// 2,000 static boxes: a 40 x 40 floor of tiles with bumps, plus 400 crates standing on it.
void BuildField(World& world) {
    // Tiles are 2 units wide on a 2-unit pitch, so the floor is closed and spans -1 to 79 on both
    // axes.
    for (int x = 0; x < 40; ++x)
        for (int z = 0; z < 40; ++z) {
            GameObject& g = world.CreateGameObject("Tile");
            // Gives five heights from 0 to 0.16, which is also the height of the tile's top, as
            // its centre sits half a unit lower. Tile x = 1, z = 0 gets 7 % 5 = 2, so 0.08.
            float bump = ((x * 7 + z * 13) % 5) * 0.04f;
            g.transform().SetPosition({x * 2.0f, -0.5f + bump, z * 2.0f});
            g.AddComponent<BoxCollider>().SetSize({2, 1, 2});
        }
    for (int i = 0; i < 400; ++i) {
        GameObject& g = world.CreateGameObject("Crate");
        // Fixed strides instead of random numbers keep the field identical in every run. Positions
        // stay between 1 and 78, inside the floor.
        float x = float((i * 37) % 78) + 1.0f, z = float((i * 53) % 78) + 1.0f;
        g.transform().SetPositionAndRotation({x, 0.6f, z}, Quaternion::Euler(0, float(i * 17 % 90), 0));
        g.AddComponent<BoxCollider>().SetSize({0.8f, 1.2f, 0.8f});
    }
}

void BM_MoversOverStaticField(benchmark::State& state) {
    World world;
    BuildField(world);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    std::vector<CharacterController*> movers;
    for (int i = 0; i < 50; ++i) {
        GameObject& g = world.CreateGameObject("Mover");
        g.transform().SetPosition({float(i % 10) * 6.5f + 9, 0.3f, float(i / 10) * 14.0f + 9});
        auto& cc = g.AddComponent<CharacterController>();
        cc.SetCenter({0, 1, 0});
        movers.push_back(&cc);
    }
    // The movers and the field were placed through their transforms, so the physics side is synced
    // before the first Move.
    physics.SyncTransforms();
    int frame = 0;
    auto step = [&] {
        float t = float(frame++) * 0.02f;
        for (size_t i = 0; i < movers.size(); ++i) {
            // Speed 6 at 1.5 radians per second gives the radius, 6 / 1.5 = 4. The start lies on
            // the circle, not at its centre, so a mover may drift up to 8 units: from 9 to 1, or
            // from 67.5 to 75.5, both on the floor. Adding i puts the movers out of phase.
            float a = t * 1.5f + float(i);  // circles of radius 4 that stay on the field
            // The downward 15 units per second, 0.3 per step, keeps pressing the movers onto the
            // uneven tiles.
            movers[i]->Move(Vector3(std::cos(a) * 6.0f, -15.0f, std::sin(a) * 6.0f) * 0.02f);
        }
        physics.Simulate(0.02f);
    };
    for (int i = 0; i < 50; ++i) step();  // settle
    // The baseline is taken after the settling steps, so allocations made while contacts and
    // buffers first build up do not count.
    long allocs = static_cast<long>(bench::AllocationCount());
    for (auto _ : state) step();
    state.counters["allocs_per_step"] = double(static_cast<long>(bench::AllocationCount()) - allocs) / double(state.iterations());
    int grounded = 0;
    // Shows whether the movers were really standing on the field when the timing ended.
    for (auto* m : movers) grounded += m->isGrounded();
    state.counters["grounded"] = grounded;
}
BENCHMARK(BM_MoversOverStaticField)->Unit(benchmark::kMicrosecond);

void BM_TenThousandSphereCasts(benchmark::State& state) {
    World world;
    BuildField(world);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    // No Simulate call follows in this benchmark, so the field is synced once by hand before the
    // casts.
    physics.SyncTransforms();
    std::vector<Vector3> origins;
    // The origins spread over 0.5 to 78.49 on both axes, above the floor throughout. The largest
    // product, 9,999 * 104,729 = 1,047,185,271, still fits in a 32-bit int. From y = 2 the sphere
    // can sink to a lower edge of 2 - 2.5 - 0.3 = -0.8, below every tile top.
    for (int i = 0; i < 10000; ++i)
        origins.push_back({float((i * 7919) % 7800) / 100.0f + 0.5f, 2.0f, float((i * 104729) % 7800) / 100.0f + 0.5f});
    RaycastHit hit;
    int hits = 0;
    physics.SphereCast(origins[0], 0.3f, Vector3::down(), hit, 2.5f);  // warm-up
    long allocs = static_cast<long>(bench::AllocationCount());
    for (auto _ : state) {
        // Reset per pass, so the counter gives the hits of one round of 10,000 casts, not a sum
        // that grows with the iterations.
        hits = 0;
        for (const Vector3& o : origins)
            hits += physics.SphereCast(o, 0.3f, Vector3::down(), hit, 2.5f, -1, QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["allocs_per_10k"] = double(static_cast<long>(bench::AllocationCount()) - allocs) / double(state.iterations());
    state.counters["hits"] = hits;
}
BENCHMARK(BM_TenThousandSphereCasts)->Unit(benchmark::kMillisecond);

// The per-frame queries of the player and the bots, mixed: they should not allocate.
void BM_MixedQueries(benchmark::State& state) {
    World world;
    BuildField(world);
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    physics.SyncTransforms();
    std::vector<Collider*> found;
    // Reserved up front and reused by both overlap queries, so that growing the result list does
    // not show up as an allocation.
    found.reserve(64);
    RaycastHit hit;
    int n = 0;
    // The running n takes in every result and is handed to DoNotOptimize after the loop, which
    // keeps the queries from being optimised away.
    auto run = [&](int i) {
        Vector3 p(float((i * 7919) % 7800) / 100.0f + 0.5f, 0.3f, float((i * 104729) % 7800) / 100.0f + 0.5f);
        n += physics.CheckSphere(p + Vector3(0, 0.14f, 0), 0.28f, -1);
        n += physics.OverlapSphere(p, 1.25f, found);
        n += physics.OverlapBox(p + Vector3(0, 1, 0), {1, 1.5f, 0.5f}, Quaternion::Euler(0, float(i % 360), 0), found);
        n += physics.Raycast(p + Vector3(0, 1, 0), Vector3(1, 0, 0.3f), hit, 10);
    };
    // A hundred rounds let reusable buffers reach their size before the baseline is read.
    for (int i = 0; i < 100; ++i) run(i);
    long allocs = static_cast<long>(bench::AllocationCount());
    int i = 0;
    for (auto _ : state) run(i++);
    benchmark::DoNotOptimize(n);
    state.counters["allocs_per_iter"] = double(static_cast<long>(bench::AllocationCount()) - allocs) / double(state.iterations());
}
BENCHMARK(BM_MixedQueries)->Unit(benchmark::kMicrosecond);

// The conveyor: riders listed per touch, their velocity set every step.
class Belt final : public Behaviour {
public:
    std::vector<GameObject*> onBelt;
    Vector3 velocity{1.5f, 0, 0};
    void OnCollisionEnter(Collision& c) override { onBelt.push_back(c.gameObject); }
    void OnCollisionExit(Collision& c) override {
        // Removes one entry per exit, matching the one that each enter adds, so a body touching
        // twice stays listed until both touches end.
        for (size_t i = 0; i < onBelt.size(); ++i)
            if (onBelt[i] == c.gameObject) {
                onBelt.erase(onBelt.begin() + long(i));
                break;
            }
    }
    // Replaces the whole velocity, vertical part included. Objects without a Rigidbody are passed
    // over.
    void Carry() {
        for (GameObject* g : onBelt)
            if (auto* rb = g->GetComponent<Rigidbody>()) rb->SetVelocity(velocity);
    }
};

void BM_BodiesOnConveyor(benchmark::State& state) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    GameObject& beltObject = world.CreateGameObject("Belt");
    // Puts the belt's surface at y = 0. The riders are unit cubes centred at 0.5, so they start in
    // contact with it, half a unit apart.
    beltObject.transform().SetPosition({0, -0.5f, 0});
    beltObject.AddComponent<BoxCollider>().SetSize({400, 1, 30});
    Belt& belt = beltObject.AddComponent<Belt>();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 100; ++i) {
        GameObject& g = world.CreateGameObject("Rider");
        g.transform().SetPosition({float(i % 20) * 1.5f - 15, 0.5f, float(i / 20) * 1.5f - 3});
        g.AddComponent<BoxCollider>().SetSize({1, 1, 1});
        auto& rb = g.AddComponent<Rigidbody>();
        rb.constraints = FreezeRotation;
        bodies.push_back(&rb);
    }
    auto step = [&] {
        // The velocity is set before the step so that the same step moves the riders with it.
        belt.Carry();
        physics.Simulate(0.02f);
    };
    for (int i = 0; i < 50; ++i) step();
    // The 50 warm-up steps are one second at 1.5 units per second; this takes that travel back
    // before measuring.
    for (Rigidbody* rb : bodies) rb->transform().SetPosition(rb->transform().position() - Vector3(1.5f, 0, 0));
    long allocs = static_cast<long>(bench::AllocationCount());
    for (auto _ : state) step();
    state.counters["allocs_per_step"] = double(static_cast<long>(bench::AllocationCount()) - allocs) / double(state.iterations());
    // Counts the touches still listed at the end, which shows how many riders the timed steps were
    // really carrying.
    state.counters["on_belt"] = double(belt.onBelt.size());
}
BENCHMARK(BM_BodiesOnConveyor)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
