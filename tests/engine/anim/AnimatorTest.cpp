/*
 * Drives an animator state machine through a stepped World and checks states, times, clip events,
 * overrides, poses and error texts. Most tests share AnimFixture, which puts an Animator and an
 * event recorder on one object and loads the small controller below. A test sets parameters, steps
 * whole frames, then reads the state info, the pose or the recorded calls. Parameter changes take
 * effect at the next step, while Play shows in the state info at once, so the number of frames
 * between a call and its check matters. The last two tests parse broken texts and load the shipped
 * controllers instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// Frame counts in the tests are clip times in disguise: 15 frames are 0.25 s, 30 are 0.5 s, 60 are
// 1 s. Changing this step changes the meaning of each count.
constexpr float kDt = 1.0f / 60.0f;

// A small machine: Idle (loop, 1 s) with footsteps, Attack (0.5 s, tag "Attack") on a trigger and back
// at its end, Jump (0.25 s) → Fall on exit time, Dead from any state; a second layer with its own state.
const char* kController = R"({
  "parameters": [ {"name": "Speed", "type": "float"}, {"name": "Attack", "type": "trigger"},
                  {"name": "Jump", "type": "bool"}, {"name": "Dead", "type": "trigger"},
                  {"name": "Mode", "type": "int", "default": 2} ],
  "clips": {
    "Idle":  {"length": 1.0, "events": [{"time": 0.5, "function": "Step"}],
              "pose": {"Arm": [[0, 0, 0, 0], [0.5, 90, 0, 0], [1, 0, 0, 0]]}},
    "Run":   {"length": 0.5, "pose": {"Arm": [0, 0, 45]}},
    "Punch": {"length": 0.5, "loop": false,
              "events": [{"time": 0.2, "function": "Hit", "float": 2.5}, {"time": 0.6, "function": "Step"}],
              "pose": {"Arm": [-90, 0, 0]}},
    "Jump":  {"length": 0.25, "loop": false},
    "Fall":  {"length": 1.0},
    "Die":   {"length": 1.0, "loop": false},
    "Bob":   {"length": 2.0, "pose": {"Head": [10, 0, 0]}}
  },
  "layers": [
    { "name": "Base Layer", "defaultState": "Movement",
      "states": [ {"name": "Movement", "blend": {"parameter": "Speed",
                     "motions": [{"clip": "Idle", "threshold": 0}, {"clip": "Run", "threshold": 4}]}},
                  {"name": "Attack", "tag": "Attack", "clip": "Punch"},
                  {"name": "Jump", "clip": "Jump"}, {"name": "Fall", "clip": "Fall"},
                  {"name": "Dead", "clip": "Die"} ],
      "anyState": [ {"to": "Dead", "conditions": [{"parameter": "Dead"}]} ],
      "transitions": [
        {"from": "Movement", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
        {"from": "Attack", "to": "Movement", "exitTime": 1},
        {"from": "Movement", "to": "Jump", "conditions": [{"parameter": "Jump"}]},
        {"from": "Jump", "to": "Fall", "exitTime": 1, "duration": 0.1} ] },
    { "name": "Head", "weight": 0.5, "states": [ {"name": "Movement", "clip": "Bob"}, {"name": "Dead", "clip": "Die"} ],
      "anyState": [ {"to": "Dead", "conditions": [{"parameter": "Dead"}]} ] }
  ]
})";

// A failed parse is recorded with its message but does not end the test; the caller then gets a
// null controller.
std::shared_ptr<AnimatorController> Parse(const char* text) {
    std::string error;
    auto c = AnimatorController::Parse(text, "test.json", error);
    EXPECT_TRUE(c) << error;
    return c;
}

// Receives clip events by name, as game components do.
class EventProbe final : public Behaviour {
public:
    // Calls in the order they arrive; tests clear it to look at one phase alone.
    std::vector<std::string> calls;
    void Step() { calls.push_back("Step"); }
    // std::to_string writes six decimals, so 2.5 is stored as "Hit 2.500000". Expected strings
    // must be built with the same function.
    void Hit(float force) { calls.push_back("Hit " + std::to_string(force)); }
};

// Members are built in declaration order: world must come first, as go is created in it, and go
// before the two components added to it. The references stay valid only while the world keeps the
// object.
struct AnimFixture : ::testing::Test {
    World world;
    GameObject& go = world.CreateGameObject("Hero");
    Animator& anim = go.AddComponent<Animator>();
    EventProbe& probe = go.AddComponent<EventProbe>();

    // Runs after all members exist, so the recorder is already on the object when the first clip
    // can send an event.
    AnimFixture() { anim.runtimeAnimatorController = Parse(kController); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    // Asks for the current state, which during a cross-fade is still the one being left.
    bool Is(const char* state, int layer = 0) { return anim.GetCurrentAnimatorStateInfo(layer).IsName(state); }
};

}  // namespace

// Makes the methods reachable by the names written in the controller's "events"; a handler missing
// from this list could not be found by its name.
FOAM_METHODS(EventProbe, Step, Hit)

// The usage example: parameters by name or id, states by name and tag, playback speed.
TEST_F(AnimFixture, Hello) {
    // The first step puts the layer in its defaultState, with no trigger needed.
    Frames(1);
    EXPECT_TRUE(Is("Movement"));
    EXPECT_TRUE(Is("Base Layer.Movement"));
    // Parameter, state and tag all share the name "Attack"; the hash is used here as a parameter
    // id.
    int attack = Animator::StringToHash("Attack");
    anim.SetTrigger(attack);
    Frames(1);
    AnimatorStateInfo info = anim.GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Attack"));
    EXPECT_TRUE(info.IsTag("Attack"));
    EXPECT_FALSE(info.IsTag("Movement"));
    // The transition has no duration, so one frame after the trigger the info already describes
    // Punch with its 0.5 s.
    EXPECT_FLOAT_EQ(info.length, 0.5f);
    // Never set here, so this is the default from the controller text.
    EXPECT_EQ(anim.GetInteger("Mode"), 2);
}

TEST_F(AnimFixture, TriggerTakesItsTransitionOnceAndExitTimeReturns) {
    anim.SetTrigger("Attack");
    Frames(1);
    ASSERT_TRUE(Is("Attack"));
    EXPECT_FALSE(anim.GetBool("Attack"));  // consumed by the transition
    Frames(30);                            // 0.5 s: the punch ends, exit time 1 leads back
    EXPECT_TRUE(Is("Movement"));
    // 40 frames are 0.67 s, longer than the whole punch, so a trigger that was still set would
    // show up as a second attack.
    Frames(40);
    EXPECT_TRUE(Is("Movement"));  // no second attack from the same trigger
    // A trigger set while no transition can use it waits for one.
    anim.SetBool("Jump", true);
    // Jump is a bool, so unlike a trigger it stays true after its transition is taken.
    Frames(1);
    ASSERT_TRUE(Is("Jump"));
    anim.SetTrigger("Attack");
    // Needs 15 frames of Jump plus 6 of fade, 21 in all; the other 4 are slack. The one transition
    // that reads Attack starts from Movement, so nothing consumes the trigger on the way.
    Frames(25);  // Jump (0.25 s) cross-fades into Fall; Attack has no way out of them
    EXPECT_TRUE(Is("Fall"));
    // GetBool on a trigger tells whether it is still pending.
    EXPECT_TRUE(anim.GetBool("Attack"));
}

TEST_F(AnimFixture, CrossFadeKeepsTheSourceCurrentUntilItEnds) {
    anim.SetBool("Jump", true);
    Frames(1);
    // The frame before entered Jump at time 0, so these 15 bring it to exit time 1, where the fade
    // begins but Fall is not yet current.
    Frames(15);  // 0.25 s into Jump: the 0.1 s fade to Fall starts
    EXPECT_TRUE(Is("Jump"));
    EXPECT_TRUE(anim.IsInTransition(0));
    EXPECT_TRUE(anim.GetNextAnimatorStateInfo(0).IsName("Fall"));
    // 7 frames are 0.117 s, just past the 0.1 s fade; 6 would land on its very end and depend on
    // rounding.
    Frames(7);
    EXPECT_TRUE(Is("Fall"));
    EXPECT_FALSE(anim.IsInTransition(0));
}

TEST_F(AnimFixture, NormalizedTimeCountsPassesOfALoopingClip) {
    Frames(150);  // 2.5 s of the 1 s idle loop
    AnimatorStateInfo info = anim.GetCurrentAnimatorStateInfo(0);
    // normalizedTime is not wrapped at 1: the whole part counts finished passes, the fraction is
    // the place in the current one.
    EXPECT_NEAR(info.normalizedTime, 2.5f, 1e-3f);
    EXPECT_TRUE(info.loop);
    // The blend follows "Speed": halfway between Idle (1 s) and Run (0.5 s).
    anim.SetFloat("Speed", 2.0f);
    // Speed 2 lies midway between the thresholds 0 and 4, so the length is 0.5 * 1 + 0.5 * 0.5 =
    // 0.75 s. No step is needed: the info follows the parameter directly.
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).length, 0.75f);
}

TEST_F(AnimFixture, SpeedZeroFreezesTimeTransitionsAndEvents) {
    // 0.33 s, short of the footstep in the middle of Idle, so the recorder is still empty when
    // time stops.
    Frames(20);
    float before = anim.GetCurrentAnimatorStateInfo(0).normalizedTime;
    anim.speed = 0;
    anim.SetTrigger("Attack");
    // At normal speed these 2 s would send footsteps and take the Attack transition; at speed 0
    // the trigger just waits.
    Frames(120);
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    EXPECT_TRUE(Is("Movement"));
    EXPECT_TRUE(probe.calls.empty());
    anim.speed = 2;  // twice as fast once running again
    Frames(1);
    EXPECT_TRUE(Is("Attack"));
    Frames(6);
    // The frame that takes the transition does not advance the new state. Six more at double speed
    // give 2 * 6 / 60 = 0.2 s, or 0.4 of the 0.5 s punch.
    EXPECT_NEAR(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 2 * 6 * kDt / 0.5f, 1e-4f);  // starts at 0
}

TEST_F(AnimFixture, ClipEventsFireOncePerPassWithTheirArgument) {
    Frames(180);  // 3 s of idle: the footstep at 0.5 of each pass
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"Step", "Step", "Step"}));
    // Drops the idle footsteps, so that the first entry checked below can come from the punch.
    probe.calls.clear();
    anim.SetTrigger("Attack");
    Frames(60);  // the punch: Hit(2.5) once; "Step" at 0.6 of the punch happens after its end (non-looping)
    ASSERT_FALSE(probe.calls.empty());
    EXPECT_EQ(probe.calls[0], "Hit " + std::to_string(2.5f));
    // Counts Hit alone instead of comparing the whole list, because other events may be recorded
    // in the same second.
    EXPECT_EQ(std::count(probe.calls.begin(), probe.calls.end(), "Hit " + std::to_string(2.5f)), 1);
}

TEST_F(AnimFixture, OverrideControllerSwapsClipsAndKeepsState) {
    // The resolver casts its context back to exactly this pointer type, so the variable must be
    // declared with the const element type.
    auto base = std::static_pointer_cast<const AnimatorController>(anim.runtimeAnimatorController);
    const char* overrideText = R"({"base": "x", "clips": {"Punch": {"length": 1.25,
        "events": [{"time": 0.5, "function": "Hit", "float": 7}]}}})";
    std::string error;
    // Captures nothing: the base arrives through ctx, and the name "x" in the override text is
    // ignored.
    auto resolver = [](void* ctx, const std::string&, std::string&) {
        return *static_cast<std::shared_ptr<const AnimatorController>*>(ctx);
    };
    // The address of base is handed over, not a copy, so base must live until Parse returns.
    auto over = AnimatorController::Parse(overrideText, "punch2.json", error, resolver, &base);
    ASSERT_TRUE(over) << error;
    EXPECT_TRUE(over->isOverride());
    anim.SetFloat("Speed", 1.5f);
    Frames(10);
    // Swapped in the middle of a run; the trigger below then works without restarting the machine.
    anim.runtimeAnimatorController = over;
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 1.5f);  // same machine: parameters stay
    anim.SetTrigger("Attack");
    Frames(1);
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).length, 1.25f);
    // 1 s stays inside the 1.25 s clip, so the machine is still in Attack and no footstep from
    // Movement can follow the Hit.
    Frames(60);
    EXPECT_EQ(probe.calls.back(), "Hit " + std::to_string(7.0f));
    // The base is untouched.
    anim.runtimeAnimatorController = base;
    anim.Play("Attack", 0, 0);
    // Back to 0.5 s: the override supplied its own Punch and did not write into the base's clip.
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).length, 0.5f);
}

TEST_F(AnimFixture, PlayStartsAStateOnALayerAtAGivenTime) {
    anim.SetTrigger("Dead");
    Frames(1);
    EXPECT_TRUE(Is("Dead", 0));
    // Each layer has its own anyState rule on "Dead". If the first layer cleared the trigger
    // before the second looked at it, layer 1 would stay in Movement.
    EXPECT_TRUE(Is("Dead", 1));  // both layers react to the same trigger
    anim.Play("Movement", 0, 0);
    // The last argument is normalized time: 0.25 is a quarter of the clip, not 0.25 s.
    anim.Play("Movement", 1, 0.25f);
    EXPECT_TRUE(Is("Movement", 0));
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, 0);
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(1).normalizedTime, 0.25f);
    // Only layer 0 has an Attack state.
    anim.Play("Attack");  // layer -1: the first layer that has it
    EXPECT_TRUE(Is("Attack"));
    CaptureLogSink log;
    // Declared after log, so it is destroyed first and the sink outlives its use. The same order
    // is needed wherever the two appear.
    ScopedLogSink scoped(log);
    anim.Play("Nowhere", 0, 0);
    anim.Play("Nowhere", 0, 0);
    EXPECT_TRUE(Is("Attack"));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);  // reported once, not every frame
}

TEST_F(AnimFixture, DampedFloatApproachesItsTarget) {
    // Each call moves the value by its own time step, without stepping the world: six calls cover
    // 0.1 s, one damping time, and must leave it on the way between 0 and 6.
    for (int i = 0; i < 6; ++i) anim.SetFloat("Speed", 6.0f, 0.1f, kDt);
    float early = anim.GetFloat("Speed");
    EXPECT_GT(early, 0.5f);
    EXPECT_LT(early, 6.0f);
    // Another 2 s, twenty damping times, by which the rest of the gap has all but closed.
    for (int i = 0; i < 120; ++i) anim.SetFloat("Speed", 6.0f, 0.1f, kDt);
    EXPECT_NEAR(anim.GetFloat("Speed"), 6.0f, 0.01f);
    // Without damping arguments the value jumps to the target at once.
    anim.SetFloat("Speed", 1.0f);
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 1.0f);
}

TEST_F(AnimFixture, WrongParametersAreReportedOnceAndIgnored) {
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    for (int i = 0; i < 3; ++i) {
        anim.SetFloat("Missing", 1);
        anim.SetBool("Speed", true);  // a float, not a bool
    }
    // Six wrong calls but two distinct mistakes, an unknown name and a wrong type, each logged
    // once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_FLOAT_EQ(anim.GetFloat("Speed"), 0);
}

TEST_F(AnimFixture, PoseFollowsTheClipsAndBlendsLayers) {
    Frames(30);  // halfway through Idle: the arm is keyed to 90° about X
    const AnimatorPose& pose = anim.currentPose();
    const Quaternion* arm = pose.Find("Arm");
    const Quaternion* head = pose.Find("Head");
    ASSERT_TRUE(arm && head);
    // The arm turns 90° in 30 frames, about 3° a frame, so a tolerance of 1° still notices a pose
    // that is one frame off.
    EXPECT_NEAR(Quaternion::Angle(*arm, Quaternion::Euler(90, 0, 0)), 0, 1.0f);
    // Bob holds the head at 10°; at weight 0.5 that gives 5°.
    EXPECT_NEAR(Quaternion::Angle(*head, Quaternion::Euler(5, 0, 0)), 0, 0.1f);  // head layer at weight 0.5
    anim.SetTrigger("Attack");
    Frames(1);
    // Looked up again after the step, not read through the earlier pointer. With no fade the
    // punch's pose applies in full on its first frame.
    EXPECT_NEAR(Quaternion::Angle(*anim.currentPose().Find("Arm"), Quaternion::Euler(-90, 0, 0)), 0, 0.1f);
}

TEST_F(AnimFixture, DisabledAnimatorHoldsItsState) {
    Frames(10);
    float t = anim.GetCurrentAnimatorStateInfo(0).normalizedTime;
    anim.SetEnabled(false);
    // Disabling does not refuse parameters: the trigger is stored and used on the first frame
    // after enabling.
    anim.SetTrigger("Attack");
    Frames(30);
    EXPECT_FLOAT_EQ(anim.GetCurrentAnimatorStateInfo(0).normalizedTime, t);
    anim.SetEnabled(true);
    Frames(1);
    EXPECT_TRUE(Is("Attack"));
}

namespace {
// Sets a parameter after the frame's updates, as some game components do.
class LateSetter final : public Behaviour {
public:
    // Not owned; must be set before fire, since LateUpdate uses it without a check.
    Animator* anim = nullptr;
    bool fire = false;

protected:
    // Clears fire after use, so the trigger is set in one frame only.
    void LateUpdate() override {
        if (fire) anim->SetTrigger("Attack");
        fire = false;
    }
};

// Changes the animator from inside an event.
class RudeReceiver final : public Behaviour {
public:
    // Runs while the animator is sending its clip events, so both calls change the state that the
    // sender is working on. Needs an Animator on the same object.
    void Step() {
        auto* a = GetComponent<Animator>();
        a->Play("Attack", 0, 0);
        a->SetEnabled(false);
    }
};
}  // namespace
FOAM_METHODS(RudeReceiver, Step)

TEST_F(AnimFixture, ValuesSetAfterTheUpdatesCountNextFrame) {
    auto& late = go.AddComponent<LateSetter>();
    late.anim = &anim;
    late.fire = true;
    // LateUpdate sets the trigger after the animator has run in this frame, so Movement is still
    // current; the next frame takes the transition.
    Frames(1);
    EXPECT_TRUE(Is("Movement"));
    Frames(1);
    EXPECT_TRUE(Is("Attack"));
}

TEST(AnimatorEvents, HandlersMayChangeOrDisableTheAnimator) {
    World world;
    auto& go = world.CreateGameObject("Rude");
    auto& anim = go.AddComponent<Animator>();
    go.AddComponent<RudeReceiver>();
    anim.runtimeAnimatorController = Parse(kController);
    // 0.67 s, enough to pass the footstep halfway through Idle, which triggers the handler.
    for (int i = 0; i < 40; ++i) world.Step(kDt);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Attack"));
    EXPECT_FALSE(anim.enabled());
    // The component still exists but is disabled, and the system no longer counts it.
    EXPECT_EQ(AnimatorSystem::Of(world).animatorCount(), 0u);
}

// An error must hold both the file name and the place of the fault, such as
// layers[0].states[0].clip, so that a controller's author can find it.
TEST(AnimatorControllerFile, BadFilesNameTheProblem) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Each text breaks one rule and is otherwise acceptable, so the fragment shows which check
    // fired. The last row names a base, but the loop passes no resolver to find it.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"layers": []})", "layers"},
        {R"({"layers": [{"states": [{"name": "A", "clip": "Nope"}]}]})", "layers[0].states[0].clip: unknown clip 'Nope'"},
        {R"({"parameters": [{"name": "S", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0].type"},
        {R"({"parameters": [{"name": "S"}], "layers": [{"states": [{"name": "A"}, {"name": "B"}],
             "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "S", "mode": "if"}]}]}]})",
         "does not fit parameter 'S'"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z", "exitTime": 1}]}]})",
         "transitions[0].to: unknown state 'Z'"},
        {R"({"clips": {"C": {"length": 0, "loop": true}}, "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
         "clips.C.length"},
        {R"({"clips": {"C": {"events": [{"time": 2, "function": "F"}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "clips.C.events[0].time"},
        {R"({"base": "controllers/Player"})", "base"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::Parse(c.text, "bad.json", error)) << c.text;
        EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    }
}

// The shipped controllers load through the asset loader, overrides included, and carry the states the
// game plays by name.
TEST(AnimatorControllerFile, ShippedControllersLoad) {
    World world;
    for (const char* path : {"controllers/Player", "controllers/Bot", "controllers/Fighter", "controllers/PlayerPunch1",
                             "controllers/PlayerPunch2", "controllers/PlayerPunch3", "controllers/FighterPunch1",
                             "controllers/FighterPunch2", "controllers/FighterPunch3"}) {
        auto c = world.resources().Load<AnimatorController>(path);
        ASSERT_TRUE(c) << path;
        auto& go = world.CreateGameObject(path);
        auto& anim = go.AddComponent<Animator>();
        anim.runtimeAnimatorController = c;
        // Stops the test when there are fewer, because layer 2 is played below.
        ASSERT_GE(anim.layerCount(), 3) << path;
        for (const char* state : {"Movement", "Jump", "FreeFall", "GotHit", "Dead"}) {
            anim.Play(state, 0, 0);
            EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName(state)) << path << " " << state;
        }
        anim.Play("Movement", 2, 0);
        EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(2).IsName("Movement")) << path;
        EXPECT_TRUE(anim.HasParameter(Animator::StringToHash("Speed")));
        EXPECT_TRUE(anim.HasParameter(Animator::StringToHash("Dead")));
    }
    auto player = world.resources().Load<AnimatorController>("controllers/Player");
    auto punch3 = world.resources().Load<AnimatorController>("controllers/PlayerPunch3");
    // Compares addresses: an override uses its base's graph itself, not an equal copy. This is the
    // "same machine" case in which a swap keeps parameters.
    EXPECT_EQ(&punch3->graph(), &player->graph());
    auto& go = world.CreateGameObject("Player");
    auto& anim = go.AddComponent<Animator>();
    anim.runtimeAnimatorController = player;
    for (const char* p : {"Grounded", "Jump", "2ndJump", "FreeFall", "Attack", "disableTransition"})
        EXPECT_TRUE(anim.HasParameter(Animator::StringToHash(p))) << p;
    anim.Play("Smash", 0, 0);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsName("Smash"));
    anim.Play("Attack", 0, 0);
    EXPECT_TRUE(anim.GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
    // The operations the game receives from clip events are all sent by some clip.
    std::vector<std::string> sent;
    // Gathers the event names of all three controllers into one list; an operation passes if any
    // one of them sends it.
    for (const char* path : {"controllers/Player", "controllers/PlayerPunch3", "controllers/Fighter"})
        for (const auto& clip : world.resources().Load<AnimatorController>(path)->clips())
            for (const auto& e : clip.events) sent.push_back(e.function);
    for (const char* op : {"DashToEnemy", "Attack", "Step", "StrongAttack", "ExitAttack", "OnLand", "EffFootStep", "Smash"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), op), sent.end()) << op;
}
