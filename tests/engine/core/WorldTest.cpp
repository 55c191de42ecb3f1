/*
 * Steps a World through frames of fixed length and checks which callbacks, timers, coroutines and
 * scene changes happen, and in what order. Probe components append each callback to the shared
 * list g_calls, which a test clears just before the action it measures and then compares as a
 * whole. Counter serves the tests of timed calls and coroutines. The reflection macros list the
 * fields and methods of both classes by name, which the tests of copying, messages and timed calls
 * rely on. Nearly all tests share a fixture that supplies a new World and an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Global because the callbacks have no other route back to the test. It also holds what the setup
// logged, so clear it before the step under test.
std::vector<std::string> g_calls;

// Records each lifecycle callback as "name.Callback".
class Probe final : public Behaviour {
public:
    // Callbacks that run before a test sets the label are logged under this default "p".
    std::string label = "p";
    int value = 0;
    Ref<GameObject> other;
    // Together with other, this covers both kinds of reference that a copy has to deal with: to an
    // object and to a component.
    Ref<Probe> peer;
    bool deactivateInAwake = false;

    void Hello() { g_calls.push_back(label + ".Hello"); }
    void TakeInt(int v) { g_calls.push_back(label + ".TakeInt " + std::to_string(v)); }
    void TakeFloat(float v) { g_calls.push_back(label + ".TakeFloat " + std::to_string(v)); }
    void TakeString(const std::string& s) { g_calls.push_back(label + ".TakeString " + s); }

protected:
    void Awake() override {
        g_calls.push_back(label + ".Awake");
        if (deactivateInAwake) gameObject().SetActive(false);
    }
    void OnEnable() override { g_calls.push_back(label + ".OnEnable"); }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void Update() override { g_calls.push_back(label + ".Update"); }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// Overrides nothing: must cost nothing per frame after its first visit.
class Idle final : public Behaviour {};

class Counter final : public Behaviour {
public:
    // Counts timed calls, and also holds the last wait of Routine until it reaches 3.
    int ticks = 0;
    void Tick() { ++ticks; }
    // Writes one time stamp at the start and one after each wait, so the number of stamps tells
    // how far the routine got: 1 while in the half-second wait, 4 when finished. The vector
    // belongs to the caller and must outlive the routine.
    Coroutine Routine(std::vector<float>* stamps) {
        stamps->push_back(world().time().time);
        co_await WaitForSeconds{0.5f};
        stamps->push_back(world().time().time);
        co_await NextFrame{};
        stamps->push_back(world().time().time);
        // The condition reads ticks through this on each check, so a test can release the wait by
        // changing the field from outside.
        co_await WaitUntil{[this] { return ticks >= 3; }};
        stamps->push_back(world().time().time);
    }
};

}  // namespace

// These are the fields that the Instantiate test expects to find in a copy. A field left out of
// the list is not named to the reflection code.
FOAM_REFLECT(Probe, label, value, other, peer)
FOAM_METHODS(Probe, Hello, TakeInt, TakeFloat, TakeString)
FOAM_REFLECT(Counter)
FOAM_METHODS(Counter, Tick)

class WorldTest : public ::testing::Test {
protected:
    // The list is global and would otherwise carry calls over from the previous test.
    void SetUp() override { g_calls.clear(); }
    World world;
    static constexpr float dt = 1.0f / 60.0f;
};

TEST_F(WorldTest, AwakeAndEnableRunAtOnceStartWaitsForTheFrame) {
    GameObject& a = world.CreateGameObject("A");
    a.AddComponent<Probe>().label = "a";  // Awake runs inside AddComponent, before the label is set
    // Drops the two callbacks from adding the first Probe, which were logged as "p" and not "a".
    g_calls.clear();
    GameObject& b = world.CreateGameObject("B");
    Probe& pb = b.AddComponent<Probe>();
    (void)pb;
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_calls.clear();
    world.Step(dt);
    // The frame runs in phases across objects, in creation order within each phase: both Start
    // calls come before the first Update, and both Update calls before the first LateUpdate.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Start", "p.Start", "a.Update", "p.Update", "a.LateUpdate",
                                                 "p.LateUpdate"}));
}

TEST_F(WorldTest, InactiveObjectsAreNotWokenUntilActivated) {
    GameObject& parent = world.CreateGameObject("Parent");
    // Must come before the component is added, since adding one to an active object wakes it on
    // the spot.
    parent.SetActive(false);
    GameObject& child = world.CreateGameObject("Child", &parent.transform());
    child.AddComponent<Probe>();
    world.Step(dt);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    // Activating the parent wakes the child's component inside the call, with no Step needed.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    g_calls.clear();
    parent.SetActive(false);
    // No frame ran while the object was active, so Start is still owed and does not appear here.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnDisable"}));
    g_calls.clear();
    world.Step(dt);
    EXPECT_TRUE(g_calls.empty()) << "no Start or Update while inactive";
}

TEST_F(WorldTest, DisabledBehaviourIsAwokenButNotStartedOrUpdated) {
    GameObject& g = world.CreateGameObject("G");
    // The inactive object holds back Awake, which leaves room to disable the component before
    // activation. On an active object OnEnable would already have run.
    g.SetActive(false);
    Probe& p = g.AddComponent<Probe>();
    p.SetEnabled(false);
    g.SetActive(true);
    world.Step(dt);
    // Awake depends on the object being active, while OnEnable, Start and the updates also need
    // the component to be enabled.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Awake"}));
    g_calls.clear();
    p.SetEnabled(true);
    world.Step(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}));
}

TEST_F(WorldTest, DestroyTakesEffectAtTheEndOfTheFrameAndEmptiesReferences) {
    GameObject& g = world.CreateGameObject("G");
    GameObject& child = world.CreateGameObject("C", &g.transform());
    Probe& p = child.AddComponent<Probe>();
    // One reference to the object itself and one to a component on its child, so the test covers
    // the destruction of the whole subtree.
    Ref<GameObject> ref(&g);
    Ref<Probe> pref(&p);
    world.Step(dt);
    g_calls.clear();
    world.Destroy(&g);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    world.Step(dt);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(pref);
    // The object still gets a full frame after Destroy, then OnDisable comes before OnDestroy.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}));
    EXPECT_EQ(world.Find("G"), nullptr);
}

// Destroyed objects give their handle slots back to be reused: an old reference must keep reading as
// empty when a new object takes its slot, and references must outlive the world they point into.
TEST_F(WorldTest, ReferencesToDestroyedObjectsStayEmptyWhenTheirSlotsAreReused) {
    std::vector<Ref<GameObject>> old;
    for (int i = 0; i < 8; ++i) old.emplace_back(&world.CreateGameObject("Old"));
    // All eight go before any new object is made, so that their slots are free for the next loop
    // to take.
    for (auto& r : old) world.DestroyImmediate(r.get());
    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 8; ++i) fresh.emplace_back(&world.CreateGameObject("New"));
    for (size_t i = 0; i < old.size(); ++i) {
        EXPECT_FALSE(old[i]);
        ASSERT_TRUE(fresh[i]);
        EXPECT_EQ(fresh[i]->name(), "New");
    }
    // Declared outside the inner scope so that it is read after its world is gone. It has to turn
    // empty then, without reaching into freed memory.
    Ref<GameObject> outliving;
    {
        World other;
        outliving = &other.CreateGameObject("Gone");
        EXPECT_TRUE(outliving);
    }
    EXPECT_FALSE(outliving);
    EXPECT_EQ(outliving.get(), nullptr);
}

TEST_F(WorldTest, DelayedDestroyAndDestroyImmediate) {
    GameObject& a = world.CreateGameObject("A");
    GameObject& b = world.CreateGameObject("B");
    Ref<GameObject> ra(&a), rb(&b);
    // 0.5 s is 30 frames of 1/60 s. After 29 frames the clock is near 0.483 and the object must
    // remain, and after 31 it is near 0.517 and the object must be gone. Frame 30 is not checked,
    // as rounding could tip it either way.
    world.Destroy(&a, 0.5f);
    world.DestroyImmediate(&b);
    EXPECT_FALSE(rb);
    for (int i = 0; i < 29; ++i) world.Step(dt);
    EXPECT_TRUE(ra);
    for (int i = 0; i < 2; ++i) world.Step(dt);
    EXPECT_FALSE(ra);
}

TEST_F(WorldTest, DestroyingOwnObjectInUpdateIsSafe) {
    struct SelfDestroy final : Behaviour {
        // Destroys the object whose Update is still running, so nothing may touch the component's
        // members after this call.
        void Update() override { world().DestroyImmediate(&gameObject()); }
    };
    GameObject& g = world.CreateGameObject("G");
    g.AddComponent<SelfDestroy>();
    // Created after G, so the update pass still has to get to it once G has destroyed itself.
    world.CreateGameObject("H").AddComponent<Probe>();
    world.Step(dt);
    // The second frame walks the update list again, now without the destroyed component.
    world.Step(dt);
    EXPECT_EQ(world.Find("G"), nullptr);
    EXPECT_NE(world.Find("H"), nullptr);
}

TEST_F(WorldTest, IdleBehavioursLeaveTheUpdateList) {
    for (int i = 0; i < 100; ++i) world.CreateGameObject("I").AddComponent<Idle>();
    // Added after the hundred Idle objects, so its callbacks have to survive the removal of the
    // entries before it.
    world.CreateGameObject("P").AddComponent<Probe>();
    // Gives each Idle its first visit and gets Start out of the way, so the next frame logs
    // updates alone.
    world.Step(dt);
    g_calls.clear();
    world.Step(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.Update", "p.LateUpdate"}));
}

TEST_F(WorldTest, InstantiateCopiesFieldsAndRemapsInternalReferences) {
    GameObject& outside = world.CreateGameObject("Outside");
    GameObject& tmpl = world.CreateGameObject("Enemy");
    tmpl.transform().SetLocalScale({2, 2, 2});
    GameObject& eye = world.CreateGameObject("Eye", &tmpl.transform());
    eye.transform().SetLocalPosition({0, 1, 0});
    Probe& root = tmpl.AddComponent<Probe>();
    root.label = "root";
    root.value = 7;
    // Points inside the template, so the copy must point to its own eye.
    root.other = &eye;
    Probe& eyeProbe = eye.AddComponent<Probe>();
    eyeProbe.label = "eye";
    // Points outside the template, so the copy must keep this same target.
    eyeProbe.other = &outside;
    root.peer = &eyeProbe;
    g_calls.clear();

    GameObject& copy = world.Instantiate(tmpl, {10, 0, 0}, Quaternion::identity());
    Probe* c = copy.GetComponent<Probe>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->value, 7);
    EXPECT_EQ(c->label, "root");
    ASSERT_TRUE(c->other);
    EXPECT_NE(c->other.get(), &eye) << "points into the copy";
    EXPECT_EQ(c->other->transform().parent(), &copy.transform());
    // The component reference and the object reference are remapped consistently: both lead to the
    // same copied child.
    EXPECT_EQ(c->peer.get(), c->other->GetComponent<Probe>());
    EXPECT_EQ(c->other->GetComponent<Probe>()->other.get(), &outside) << "outside references stay";
    // The eye's local (0, 1, 0) is doubled by the copied root scale to (0, 2, 0), then moved by
    // the copy's position (10, 0, 0).
    EXPECT_TRUE(c->other->transform().position() == Vector3(10, 2, 0));
    // The labels already read "root" and "eye" in Awake, so fields are copied before any callback
    // runs, unlike with AddComponent. The parent wakes before its child.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"root.Awake", "root.OnEnable", "eye.Awake", "eye.OnEnable"}));
}

TEST_F(WorldTest, FindFunctions) {
    GameObject& canvas = world.CreateGameObject("Canvas");
    GameObject& stick = world.CreateGameObject("Joystick", &canvas.transform());
    stick.SetTag("Stick");
    GameObject& hidden = world.CreateGameObject("Hidden", &canvas.transform());
    hidden.AddComponent<Probe>();
    hidden.SetActive(false);
    // A bare name matches at any depth, while a leading slash makes the path start at a root
    // object, which is why "/Joystick" finds nothing.
    EXPECT_EQ(world.Find("Joystick"), &stick);
    EXPECT_EQ(world.Find("/Canvas/Joystick"), &stick);
    EXPECT_EQ(world.Find("/Joystick"), nullptr);
    EXPECT_EQ(world.Find("Hidden"), nullptr);
    EXPECT_EQ(world.FindWithTag("Stick"), &stick);
    // Searches skip inactive objects unless true is passed, and the one Probe here sits on a
    // hidden object.
    EXPECT_EQ(world.FindObjectOfType<Probe>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Probe>(true), nullptr);
    EXPECT_EQ(canvas.GetComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(canvas.GetComponentInChildren<Probe>(true), nullptr);
    // The search among a transform's own children does see inactive ones, unlike World::Find.
    EXPECT_EQ(canvas.transform().Find("Hidden"), &hidden.transform());
    EXPECT_EQ(World::PathOf(stick), "/Canvas/Joystick");
}

TEST_F(WorldTest, SendMessageReachesEveryComponentWithTheOperation) {
    // Declared before the ScopedLogSink that uses it, so it is destroyed after it.
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    GameObject& g = world.CreateGameObject("G");
    g.AddComponent<Probe>().label = "a";
    g.AddComponent<Idle>();
    g.AddComponent<Probe>().label = "b";
    g_calls.clear();
    // The result counts the components that took the call: the two Probes, with the Idle between
    // them passed over.
    EXPECT_EQ(g.SendMessage("Hello"), 2);
    EXPECT_EQ(g.SendMessage("Hello", 5), 2) << "an argument is dropped for an operation without one";
    g.SendMessage("TakeInt", 3);
    g.SendMessage("TakeFloat", 2);  // int converts to float
    g.SendMessage("TakeString", std::string("hi"));
    // A string cannot become an int, so neither Probe is called and the count is 0.
    EXPECT_EQ(g.SendMessage("TakeInt", std::string("x")), 0) << "mismatch is skipped";
    EXPECT_EQ(g.SendMessage("Nope"), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Hello", "b.Hello", "a.Hello", "b.Hello", "a.TakeInt 3",
                                                 "b.TakeInt 3", "a.TakeFloat 2.000000", "b.TakeFloat 2.000000",
                                                 "a.TakeString hi", "b.TakeString hi"}));
    EXPECT_GE(log.Count(LogLevel::Warning), 1u);
}

TEST_F(WorldTest, ScheduledCallsFollowTheClock) {
    GameObject& g = world.CreateGameObject("G");
    Counter& c = g.AddComponent<Counter>();
    // Due times are 0.5 for the single call and 1.0, 1.25, 1.5 and so on for the repeating one.
    // Both use one name, so ticks adds them up.
    c.Invoke("Tick", 0.5f);
    c.InvokeRepeating("Tick", 1.0f, 0.25f);
    EXPECT_TRUE(c.IsInvoking("Tick"));
    auto stepTo = [&](float t) {
        while (world.time().time + 1e-4f < t) world.Step(dt);
    };
    // Each target lies slightly to one side of a due time. This one stops at frame 29, about
    // 0.483, and the next at frame 31, about 0.517, so rounding at 0.5 does not matter.
    stepTo(0.47f);
    EXPECT_EQ(c.ticks, 0);
    stepTo(0.51f);
    EXPECT_EQ(c.ticks, 1);
    stepTo(1.01f);
    EXPECT_EQ(c.ticks, 2);
    stepTo(1.51f);
    EXPECT_EQ(c.ticks, 4);  // at 1.25 and 1.5
    // One cancel by name removes the pending repeats, and IsInvoking without a name then finds
    // nothing left.
    c.CancelInvoke("Tick");
    EXPECT_FALSE(c.IsInvoking());
    stepTo(3.0f);
    EXPECT_EQ(c.ticks, 4);
}

TEST_F(WorldTest, RoutinesWaitAndStopWithTheirObject) {
    GameObject& g = world.CreateGameObject("G");
    Counter& c = g.AddComponent<Counter>();
    std::vector<float> stamps;
    CoroutineHandle h = c.StartCoroutine(c.Routine(&stamps));
    ASSERT_EQ(stamps.size(), 1u) << "runs at once up to its first wait";
    EXPECT_TRUE(world.IsRunning(h));
    // 29 frames end near 0.483 s, short of the wait, and the next frame reaches 0.5 s and resumes
    // the routine.
    for (int i = 0; i < 29; ++i) world.Step(dt);
    EXPECT_EQ(stamps.size(), 1u);
    world.Step(dt);
    ASSERT_EQ(stamps.size(), 2u);
    EXPECT_NEAR(stamps[1], 0.5f, 1e-3f);
    world.Step(dt);
    ASSERT_EQ(stamps.size(), 3u);
    // Makes the WaitUntil condition true, which is noticed in the next frame. The routine then
    // runs to its end and its handle stops counting as running.
    c.ticks = 3;
    world.Step(dt);
    EXPECT_EQ(stamps.size(), 4u);
    EXPECT_FALSE(world.IsRunning(h));

    stamps.clear();
    h = c.StartCoroutine(c.Routine(&stamps));
    g.SetActive(false);
    EXPECT_FALSE(world.IsRunning(h)) << "deactivation stops the routines";
    // Activating again does not bring the routine back. The 60 frames are twice its half-second
    // wait, and ticks is still 3, so a living routine would have added more stamps.
    g.SetActive(true);
    for (int i = 0; i < 60; ++i) world.Step(dt);
    EXPECT_EQ(stamps.size(), 1u);

    stamps.clear();
    h = c.StartCoroutine(c.Routine(&stamps));
    c.StopCoroutine(h);
    for (int i = 0; i < 60; ++i) world.Step(dt);
    EXPECT_EQ(stamps.size(), 1u);
}

TEST_F(WorldTest, ScenesLoadWithHeldActivationAndPersistentObjectsSurvive) {
    int built = 0;
    world.SetBuildList({{"Loading", "loading.json"}, {"Game", "game.json"}});
    world.SetSceneLoader([&](World& w, Scene&, const std::string& path, std::string& error) {
        // Creates an object before it fails, so the test can check that a half-built scene is
        // thrown away.
        if (path == "bad.json") {
            w.CreateGameObject("Half");
            error = "bad.json: /objects/0: broken";
            return false;
        }
        ++built;
        w.CreateGameObject(path == "game.json" ? "Player" : "Bar").AddComponent<Probe>().label = path;
        return true;
    });
    std::vector<std::string> loaded;
    world.sceneLoaded.AddListener([&](Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
    Scene* first = world.LoadSceneNow(0);
    ASSERT_NE(first, nullptr);
    // Keeps the number and not the pointer, because the first scene is replaced later on.
    int firstHandle = first->handle();
    GameObject& keeper = world.CreateGameObject("Keeper");
    world.DontDestroyOnLoad(keeper);

    auto op = world.LoadSceneAsync(1);
    // Holds the new scene back: loading stops at 0.9 and the old scene's "Bar" stays until
    // activation is allowed, after which one frame makes the swap.
    op->allowSceneActivation = false;
    for (int i = 0; i < 10; ++i) world.Step(dt);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_NE(world.Find("Bar"), nullptr);
    op->allowSceneActivation = true;
    world.Step(dt);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(world.Find("Bar"), nullptr);
    EXPECT_NE(world.Find("Player"), nullptr);
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_NE(world.activeScene()->handle(), firstHandle);
    EXPECT_EQ(world.activeScene()->buildIndex(), 1);
    // The persistent object lives in a scene outside the build list, which is why replacing the
    // active scene leaves it alone.
    EXPECT_EQ(keeper.scene()->buildIndex(), -1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Loading", "Game"}));

    CaptureLogSink log;
    ScopedLogSink scoped(log);
    std::string error;
    // Additive mode leaves the current scene in place, so a failed load must remove "Half" and
    // still keep "Player".
    EXPECT_EQ(world.LoadSceneFileNow("bad.json", "Bad", -1, LoadSceneMode::Additive, &error), nullptr);
    EXPECT_EQ(error, "bad.json: /objects/0: broken");
    EXPECT_EQ(world.Find("Half"), nullptr) << "nothing of a bad scene is kept";
    EXPECT_NE(world.Find("Player"), nullptr);
}

TEST_F(WorldTest, FixedStepsFollowScaledTime) {
    struct Fixed final : Behaviour {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    Fixed& f = world.CreateGameObject("F").AddComponent<Fixed>();
    for (int i = 0; i < 60; ++i) world.Step(dt);
    // 60 frames make one second, and 50 steps in it mean a fixed step of 0.02 s.
    EXPECT_EQ(f.steps, 50);
    // Scaled time now stands still and no fixed steps come due, while unscaled time runs on to 2
    // s.
    world.time().timeScale = 0;
    for (int i = 0; i < 60; ++i) world.Step(dt);
    EXPECT_EQ(f.steps, 50);
    EXPECT_NEAR(world.time().unscaledTime, 2.0f, 1e-4f);
}

TEST(WorldClock, LongRunsKeepTime) {
    // 6000 s of 1/60 s frames: a float sum reads 5987.9 s; past 2^19 s it stops advancing.
    World world;
    for (int i = 0; i < 6000 * 60; ++i) world.Step(1.0f / 60);
    EXPECT_NEAR(world.time().timeAsDouble, 6000.0, 1e-3);
    EXPECT_NEAR(world.time().time, 6000.0f, 1e-3f);
    EXPECT_NEAR(world.time().unscaledTime, 6000.0f, 1e-3f);
    // The tolerance is wider because fixed time moves in whole steps of 0.02 s and can trail the
    // frame clock by up to one step.
    EXPECT_NEAR(world.time().fixedTime, 6000.0f, 0.03f);
}
