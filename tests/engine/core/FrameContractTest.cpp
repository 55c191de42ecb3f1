// The order of a frame, scheduled calls and timed routines as behaviours see them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Shared by every Clockwork, so entries from different components land in one sequence. It
// outlives a single test, which is why SetUp clears it.
std::vector<std::string> g_log;

// A probe: it counts its calls and writes them to g_log under its label, so a test can compare the
// exact order.
class Clockwork final : public Behaviour {
public:
    std::string label = "c";
    bool logFrames = false;
    int ticks = 0;
    int tocks = 0;
    int resumes = 0;

    void Tick() {
        ++ticks;
        g_log.push_back(label + ".Tick");
    }
    void Tock() { ++tocks; }

    // Counts every frame it is resumed in, until stopped.
    Coroutine Forever() {
        // The wait comes before the count, so starting the routine adds nothing; the first count
        // belongs to the first resume.
        for (;;) {
            co_await NextFrame{};
            ++resumes;
            g_log.push_back(label + ".routine");
        }
    }
    // Both stamp routines record unscaled time, whichever clock they wait on, so their results can
    // be compared directly. The vector must outlive the routine.
    Coroutine Stamp(WaitForSeconds wait, std::vector<float>* unscaledStamps) {
        co_await wait;
        unscaledStamps->push_back(world().time().unscaledTime);
    }
    Coroutine StampRealtime(WaitForSecondsRealtime wait, std::vector<float>* unscaledStamps) {
        co_await wait;
        unscaledStamps->push_back(world().time().unscaledTime);
    }

protected:
    // Frame callbacks are logged only on request, so tests about destruction get a log without
    // per-frame entries.
    void Update() override {
        if (logFrames) g_log.push_back(label + ".Update");
    }
    void LateUpdate() override {
        if (logFrames) g_log.push_back(label + ".LateUpdate");
    }
    void OnDisable() override { g_log.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(label + ".OnDestroy"); }
};

}  // namespace

// Invoke and SendMessage take an operation as a string, so Tick and Tock must be listed here to be
// found.
FOAM_REFLECT(Clockwork, label)
FOAM_METHODS(Clockwork, Tick, Tock)

class FrameContractTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    Clockwork& Make(const std::string& label) {
        // The world owns the component; the returned reference is good only until the component or
        // its object is destroyed.
        Clockwork& c = world.CreateGameObject(label).AddComponent<Clockwork>();
        c.label = label;
        return c;
    }
    World world;
};

TEST_F(FrameContractTest, RoutinesAndScheduledCallsRunBetweenUpdateAndLateUpdate) {
    Clockwork& c = Make("c");
    world.Step(0.25f);  // Start
    c.logFrames = true;
    c.StartCoroutine(c.Forever());
    c.Invoke("Tick", 0.0f);
    // Clearing after Invoke matters: Tick still shows up in the expected log, so a call with zero
    // delay waits for the next Step instead of running on the spot.
    g_log.clear();
    world.Step(0.25f);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Update", "c.routine", "c.Tick", "c.LateUpdate"}));
}

TEST_F(FrameContractTest, ScheduledCallsFireOnTheFrameTheirTimeIsReached) {
    // Quarter-second frames keep the clock exact, so "due" has no rounding slack.
    Clockwork& c = Make("c");
    c.Invoke("Tick", 0.5f);
    c.InvokeRepeating("Tock", 0.25f, 0.5f);
    // The counts are running totals per frame. Tick is a single call and stays at 1, while Tock
    // rises on frames 1, 3 and 5.
    std::vector<int> ticks, tocks;
    for (int frame = 1; frame <= 6; ++frame) {
        world.Step(0.25f);
        ticks.push_back(c.ticks);
        tocks.push_back(c.tocks);
    }
    EXPECT_EQ(ticks, (std::vector<int>{0, 1, 1, 1, 1, 1})) << "due at 0.5 s: the second frame";
    EXPECT_EQ(tocks, (std::vector<int>{1, 1, 2, 2, 3, 3})) << "at 0.25, 0.75, 1.25 s";
}

TEST_F(FrameContractTest, CancelInvokeWithoutANameCancelsEveryCallOfThatBehaviourOnly) {
    Clockwork& c = Make("c");
    Clockwork& other = Make("other");
    c.Invoke("Tick", 0.25f);
    c.InvokeRepeating("Tock", 0.25f, 0.25f);
    other.Invoke("Tick", 0.25f);
    c.CancelInvoke();
    EXPECT_FALSE(c.IsInvoking());
    EXPECT_FALSE(c.IsInvoking("Tock"));
    EXPECT_TRUE(other.IsInvoking("Tick"));
    // Four frames would have covered the due time of each cancelled call, so the zero below means
    // cancelled and not merely early.
    for (int i = 0; i < 4; ++i) world.Step(0.25f);
    EXPECT_EQ(c.ticks + c.tocks, 0);
    EXPECT_EQ(other.ticks, 1);
}

TEST_F(FrameContractTest, DestroyingOneComponentDisablesThenDestroysItAndLeavesTheRest) {
    for (bool immediate : {false, true}) {
        // The kept component logs its own OnDisable and OnDestroy when the first round is cleaned
        // up; they must not leak into the second.
        g_log.clear();
        GameObject& g = world.CreateGameObject("G");
        Clockwork& doomed = g.AddComponent<Clockwork>();
        doomed.label = "doomed";
        Clockwork& kept = g.AddComponent<Clockwork>();
        kept.label = "kept";
        world.Step(0.25f);
        doomed.StartCoroutine(doomed.Forever());
        doomed.Invoke("Tick", 0.25f);
        // After the destroy, doomed is a dangling reference. Only the Ref may be asked, as it
        // turns false when its target dies.
        Ref<Clockwork> ref(&doomed);
        if (immediate) world.DestroyImmediate(&doomed);
        else world.Destroy(&doomed);
        world.Step(0.25f);
        // A second frame shows that neither the routine nor the scheduled call comes back after
        // the component is gone.
        world.Step(0.25f);
        EXPECT_FALSE(ref) << immediate;
        EXPECT_EQ(g.GetComponent<Clockwork>(), &kept) << immediate;
        // The deferred destroy lets the doomed component live out its frame (one routine resume and its due call).
        std::vector<std::string> expected = immediate
            ? std::vector<std::string>{"doomed.OnDisable", "doomed.OnDestroy"}
            : std::vector<std::string>{"doomed.routine", "doomed.Tick", "doomed.OnDisable", "doomed.OnDestroy"};
        EXPECT_EQ(g_log, expected) << immediate;
        // This runs after the log comparison, because destroying the object adds the kept
        // component's entries.
        world.DestroyImmediate(&g);
    }
}

TEST_F(FrameContractTest, RoutinesStopWithTheirObjectOrComponentButNotWhenTheBehaviourIsDisabled) {
    // One row per way to interrupt a running routine. The lambdas capture nothing, so they convert
    // to plain function pointers.
    struct Case {
        const char* what;
        void (*act)(World&, Clockwork&);
        bool keepsRunning;
    };
    const Case cases[] = {
        {"disable the behaviour", [](World&, Clockwork& c) { c.SetEnabled(false); }, true},
        {"deactivate the object", [](World&, Clockwork& c) { c.gameObject().SetActive(false); }, false},
        {"deactivate the parent",
         [](World&, Clockwork& c) { c.transform().parent()->gameObject().SetActive(false); }, false},
        {"disable, then deactivate",
         [](World&, Clockwork& c) {
             // Disabling alone leaves the routine running, as the first row shows; this row checks
             // that deactivation still stops it on a behaviour that is already disabled.
             c.SetEnabled(false);
             c.gameObject().SetActive(false);
         },
         false},
        {"destroy the object", [](World& w, Clockwork& c) { w.Destroy(&c.gameObject()); }, false},
        {"destroy the parent", [](World& w, Clockwork& c) { w.Destroy(&c.transform().parent()->gameObject()); }, false},
        {"destroy the object at once", [](World& w, Clockwork& c) { w.DestroyImmediate(&c.gameObject()); }, false},
        {"destroy the component", [](World& w, Clockwork& c) { w.Destroy(&c); }, false},
    };
    for (const Case& k : cases) {
        GameObject& parent = world.CreateGameObject("Parent");
        // Some rows destroy the parent themselves, so the cleanup at the end of the loop asks this
        // Ref first.
        Ref<GameObject> parentRef(&parent);
        GameObject& g = world.CreateGameObject("G", &parent.transform());
        Clockwork& c = g.AddComponent<Clockwork>();
        // A watcher outside the object reads the routine's count each frame without touching a dead component.
        int resumes = 0;
        Ref<Clockwork> ref(&c);
        CoroutineHandle h = c.StartCoroutine(c.Forever());
        world.Step(0.25f);
        // Exactly one resume before the act gives a known starting point for the totals below.
        ASSERT_EQ(c.resumes, 1) << k.what;
        k.act(world, c);
        for (int i = 0; i < 3; ++i) {
            world.Step(0.25f);
            // The count is copied out while the component lives; after that c must not be read.
            if (ref) resumes = ref->resumes;
        }
        EXPECT_EQ(world.IsRunning(h), k.keepsRunning) << k.what;
        if (k.keepsRunning) {
            // One resume before the act plus three after it.
            EXPECT_EQ(resumes, 4) << k.what;
        } else if (ref) {
            // A surviving component must have stopped at the single resume before the act. If the
            // component is gone, IsRunning is the only evidence.
            EXPECT_EQ(resumes, 1) << k.what;
        }
        if (parentRef) world.DestroyImmediate(parentRef.get());
    }
    // Destroying each parent takes its child along, so no row leaves objects behind for the next.
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST_F(FrameContractTest, WaitForSecondsFollowsScaledTimeAndRealtimeDoesNot) {
    Clockwork& c = Make("c");
    world.time().timeScale = 0.5f;
    std::vector<float> scaled, real;
    c.StartCoroutine(c.Stamp(WaitForSeconds{1.0f}, &scaled));
    c.StartCoroutine(c.StampRealtime(WaitForSecondsRealtime{1.0f}, &real));
    // Twelve frames make 3 real seconds but 1.5 scaled ones. The real wait ends on frame 4 and the
    // scaled one on frame 8, so both finish inside the loop.
    for (int i = 0; i < 12; ++i) world.Step(0.25f);
    ASSERT_EQ(scaled.size(), 1u);
    ASSERT_EQ(real.size(), 1u);
    EXPECT_FLOAT_EQ(scaled[0], 2.0f) << "one scaled second at half speed is two real ones";
    EXPECT_FLOAT_EQ(real[0], 1.0f);
}
