/*
 * Runs the tween system inside a real World, stepping it in fixed frames and comparing transforms,
 * callback counts and handle states at chosen times. Tweens come from TweenSystem factory calls,
 * are configured by chained setters, and advance only when the world steps; a Sequence takes
 * tweens over as steps on its own timeline. The tests cover start values, looping, killing and
 * completing, destroyed targets, reentrant callbacks and slot reuse. Configuration has to come
 * before the first step, because a started sequence refuses further steps.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

using namespace engine;

namespace {

// Frame length shared by the helpers; the time tolerances in the sequence test are derived from
// it.
constexpr float kDt = 1.0f / 60;

class TweenTest : public ::testing::Test {
protected:
    World world;
    // Must stay declared after world: members are initialised in declaration order, and this
    // reference is obtained from the world.
    TweenSystem& tweens = TweenSystem::Of(world);

    Transform& MakeTransform(const char* name = "T") { return world.CreateGameObject(name).transform(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kDt);
    }
    // Whole frames covering `s` seconds.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kDt))); }
};

}  // namespace

// The usage example: a tween moves a transform, completes exactly at its end and its handle goes inactive.
TEST_F(TweenTest, HelloTween) {
    Transform& t = MakeTransform();
    int completed = 0;
    Tween move = tweens.LocalMoveTo(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    EXPECT_TRUE(move.IsActive());
    EXPECT_TRUE(move.IsPlaying());
    Seconds(0.5);
    EXPECT_NEAR(t.localPosition().x, 5, 1e-3f);
    EXPECT_EQ(completed, 0);
    Seconds(0.5);
    // Compared exactly, so the last update has to write the end value itself rather than an
    // interpolation that lands close to it.
    EXPECT_EQ(t.localPosition().x, 10.0f);  // the exact end value
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(tweens.activeCount(), 0);
    move.Kill();  // harmless on a finished tween
    Seconds(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Transform& t = MakeTransform();
    tweens.LocalMoveXTo(t, 1, 1.0f);
    Seconds(0.5);
    // OutQuad at half time is 1 - 0.5² = 0.75, while a linear tween would read 0.5.
    EXPECT_NEAR(t.localPosition().x, 0.75f, 1e-3f);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheDelayEnds) {
    Transform& t = MakeTransform();
    tweens.LocalMoveXTo(t, 10, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Seconds(0.25);
    EXPECT_EQ(t.localPosition().x, 0.0f);  // untouched during the delay
    t.SetLocalPosition({4, 0, 0});         // someone else moves it meanwhile
    // The first 0.25 s uses up the delay and the next 0.5 s is half the tween: 4 + (10 - 4) × 0.5
    // = 7.
    Seconds(0.25 + 0.5);
    EXPECT_NEAR(t.localPosition().x, 7, 1e-3f);  // halfway from 4, not from 0
    Seconds(0.5);
    EXPECT_EQ(t.localPosition().x, 10.0f);
}

TEST_F(TweenTest, TransformPropertiesAndAxesLeaveTheOtherAxesFree) {
    Transform& parent = MakeTransform("P");
    parent.SetPosition({0, 10, 0});
    Transform& t = MakeTransform("C");
    t.SetParent(&parent, false);
    // The parent sits at y 10, so world y 20 is local y 10. Writing 20 as a local value would
    // leave the child at world y 30.
    tweens.MoveYTo(t, 20, 1.0f).SetEase(Ease::Linear);                    // world y
    tweens.ScaleTo(t, 3.0f, 1.0f).SetEase(Ease::Linear);
    tweens.LocalRotateTo(t, Vector3(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    Seconds(0.5);
    // Writes x only and hands back the current y, so the final x of 7 shows that the y tween never
    // overwrites x.
    t.SetLocalPosition({7, t.localPosition().y, 0});  // x moved by game code during the tween
    Seconds(0.5);
    EXPECT_EQ(t.position(), Vector3(7, 20, 0));
    EXPECT_EQ(t.localScale(), Vector3(3, 3, 3));
    EXPECT_NEAR(t.localEulerAngles().y, 90, 1e-3f);
}

TEST_F(TweenTest, RotationModesAndLookAt) {
    Transform& a = MakeTransform("A");
    Transform& b = MakeTransform("B");
    Transform& c = MakeTransform("C");
    c.SetPosition({0, 0, 0});
    tweens.LocalRotateTo(a, Vector3(0, 90, 0), 1.0f).SetEase(Ease::Linear);
    // 0 and 360 degrees are the same orientation, so blending between orientations would show no
    // motion. PerAxis blends the angle itself and passes 180 at half time.
    tweens.LocalRotateTo(b, Vector3(0, 360, 0), 1.0f, RotateMode::PerAxis).SetEase(Ease::Linear);  // a full turn
    // The target lies along +x, a quarter turn from the initial forward direction, hence 45
    // degrees at half time.
    tweens.LookAt(c, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(a.localEulerAngles().y, 45, 1e-2f);
    EXPECT_NEAR(b.localEulerAngles().y, 180, 1e-2f);
    EXPECT_NEAR(c.eulerAngles().y, 45, 1e-2f);
    Seconds(0.5);
    EXPECT_EQ(c.forward(), Vector3(1, 0, 0));
}

TEST_F(TweenTest, RelativeEndIsAddedToTheStartValue) {
    Transform& t = MakeTransform();
    t.SetLocalPosition({2, 0, 0});
    // The offset is added when the delay ends, not when the tween is made: the object is at 5 by
    // then, giving 5 + 1 = 6 rather than 2 + 1 = 3. The ease doesn't matter because only the end
    // is checked.
    tweens.LocalMoveTo(t, {1, 0, 0}, 0.5f).SetRelative().SetDelay(0.25f);
    Seconds(0.1);
    t.SetLocalPosition({5, 0, 0});
    Seconds(1);
    EXPECT_EQ(t.localPosition(), Vector3(6, 0, 0));
}

TEST_F(TweenTest, AnyValueThroughGetterAndSetter) {
    GameObject& owner = world.CreateGameObject("Bar");
    float fill = 0;
    Color tint = Color::black();
    tweens.To(&owner.transform(), [&] { return fill; }, [&](float v) { fill = v; }, 1, 3.5f).SetEase(Ease::Linear);
    // A null target ties the tween to no object; it still plays through its getter and setter.
    // Alpha is blended like the other channels, from 1 down to 0.
    tweens.To(nullptr, [&] { return tint; }, [&](Color c) { tint = c; }, Color(1, 0.5f, 0, 0), 1.0f)
        .SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(fill, 0.5f / 3.5f, 1e-3f);
    EXPECT_EQ(tint, Color(0.5f, 0.25f, 0, 0.5f));
    Seconds(3);
    EXPECT_EQ(fill, 1.0f);
    EXPECT_EQ(tint, Color(1, 0.5f, 0, 0));
}

TEST_F(TweenTest, LoopsRestartYoyoIncrementalAndEndless) {
    struct Case {
        LoopType type;
        int loops;
        double at;
        float expected;
        bool active;
    };
    // Worked values for a 0 to 1 move with one-second cycles. Yoyo at 1.25 is a quarter into the
    // backward cycle, so 1 - 0.25 = 0.75. Incremental at 1.5 adds the finished cycle: 1 + 0.5. An
    // even number of yoyo cycles ends at 0, an odd number at 1. With -1 loops, 10.25 falls in a
    // forward cycle and 11.25 in a backward one.
    const Case cases[] = {
        {LoopType::Restart, 2, 1.5, 0.5f, true},  {LoopType::Restart, 2, 2.5, 1.0f, false},
        {LoopType::Yoyo, 2, 1.25, 0.75f, true},   {LoopType::Yoyo, 2, 2.5, 0.0f, false},
        {LoopType::Yoyo, 3, 3.5, 1.0f, false},    {LoopType::Incremental, 2, 1.5, 1.5f, true},
        {LoopType::Incremental, 2, 2.5, 2.0f, false}, {LoopType::Yoyo, -1, 10.25, 0.25f, true},
        {LoopType::Yoyo, -1, 11.25, 0.75f, true},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so the position starts at 0 and no tween of an earlier case
        // is left running.
        World w;
        TweenSystem& ts = TweenSystem::Of(w);
        Transform& t = w.CreateGameObject().transform();
        Tween tw = ts.LocalMoveXTo(t, 1, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        for (int i = 0; i < std::lround(c.at / kDt); ++i) w.Step(kDt);
        EXPECT_NEAR(t.localPosition().x, c.expected, 1e-3f) << int(c.type) << " x" << c.loops << " at " << c.at;
        EXPECT_EQ(tw.IsActive(), c.active) << int(c.type) << " x" << c.loops << " at " << c.at;
    }
}

TEST_F(TweenTest, UnscaledTweensPlayWhileTimeScaleIsZero) {
    Transform& scaled = MakeTransform("S");
    Transform& unscaled = MakeTransform("U");
    int done = 0;
    tweens.ScaleTo(scaled, 0.0f, 1.0f);
    // Unscaled time drives the delay as well as the motion: 0.5 + 1 = 1.5 s, the time stepped
    // below with timeScale at 0.
    tweens.ScaleTo(unscaled, 0.0f, 1.0f).SetUpdate(true).SetDelay(0.5f).OnComplete([&] { ++done; });
    world.time().timeScale = 0;
    Seconds(1.5);
    EXPECT_EQ(scaled.localScale(), Vector3::one());
    EXPECT_EQ(unscaled.localScale(), Vector3::zero());
    EXPECT_EQ(done, 1);
    world.time().timeScale = 1;
    // The scaled tween made no progress while time stood still, so it needs its full second now.
    Seconds(1);
    EXPECT_EQ(scaled.localScale(), Vector3::zero());
}

TEST_F(TweenTest, ZeroLengthTweensCompleteOnTheirFirstUpdate) {
    Transform& t = MakeTransform();
    int tweenDone = 0, callbackRan = 0, delayedDone = 0;
    tweens.LocalMoveYTo(t, 3, 0).OnComplete([&] { ++tweenDone; });
    tweens.Sequence().AppendCallback([&] { ++callbackRan; });
    // A delay still postpones a zero-length tween; only the two tweens without one finish in the
    // first frame.
    tweens.ScaleXTo(t, 2, 0).SetDelay(0.5f).OnComplete([&] { ++delayedDone; });
    EXPECT_EQ(tweenDone, 0);  // nothing happens before the first update
    Frames(1);
    EXPECT_EQ(t.localPosition().y, 3.0f);
    EXPECT_EQ(tweenDone, 1);
    EXPECT_EQ(callbackRan, 1);
    EXPECT_EQ(delayedDone, 0);
    Seconds(0.5);
    EXPECT_EQ(t.localScale().x, 2.0f);
    EXPECT_EQ(delayedDone, 1);
    Seconds(1);
    EXPECT_EQ(tweenDone + callbackRan + delayedDone, 3);  // each exactly once
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCompleting) {
    Transform& t = MakeTransform();
    int completed = 0, killed = 0;
    // Kill runs OnKill but not OnComplete, so cleanup needed on both endings can't live in
    // OnComplete alone.
    Tween tw = tweens.LocalMoveXTo(t, 10, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completed; }).OnKill([&] {
        ++killed;
    });
    Seconds(0.5);
    tw.Kill();
    EXPECT_FALSE(tw.IsActive());
    const float x = t.localPosition().x;
    EXPECT_NEAR(x, 5, 1e-3f);
    Seconds(1);
    EXPECT_EQ(t.localPosition().x, x);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    // Passing true would complete a live tween first. On a dead handle it must run neither
    // callback again.
    tw.Kill(true);  // a second kill of a dead handle does nothing
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
}

TEST_F(TweenTest, KillCompleteAndCompleteJumpToTheEnd) {
    Transform& t = MakeTransform();
    std::vector<std::string> log;
    Tween a = tweens.LocalMoveXTo(t, 10, 1.0f).OnComplete([&] { log.push_back("a"); });
    Sequence s = tweens.Sequence();
    s.AppendInterval(1).AppendCallback([&] { log.push_back("step"); });
    s.Append(tweens.LocalMoveYTo(t, 4, 1.0f)).OnComplete([&] { log.push_back("s"); });
    Tween endless = tweens.LocalMoveZTo(t, 1, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
    Seconds(0.25);
    // Kill(true) writes the end value and runs OnComplete before the tween goes away, hence "a"
    // leads the log.
    a.Kill(true);
    // Completing at 0.25 s skips the rest of the interval but still runs what lies ahead in
    // timeline order: the callback, the move to 4, then the sequence's own completion.
    s.Complete();
    EXPECT_EQ(t.localPosition().x, 10.0f);
    EXPECT_EQ(t.localPosition().y, 4.0f);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "step", "s"}));
    Seconds(1.0);  // into the second (backward) cycle of the endless yoyo
    // An endless tween has no last cycle, so Complete stops at the end of the one in progress. At
    // 1.25 s that is the backward cycle, which ends at 0 rather than 1.
    endless.Complete();
    EXPECT_EQ(t.localPosition().z, 0.0f);  // the end of its current cycle
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, SequencePlacesStepsAndTakesStartValuesWhenEachStepStarts) {
    Transform& t = MakeTransform();
    std::vector<std::pair<std::string, double>> log;
    auto now = [&] { return static_cast<double>(world.time().time); };
    // The timeline built here: x 0..1, y joined at 0..0.5, pause 1..1.5, callback at 1.5, z
    // 1.5..2.5. The insert covers 0.25..0.75, within the existing length, so the duration stays
    // 2.5.
    Sequence s = tweens.Sequence();
    s.Append(tweens.LocalMoveXTo(t, 1, 1.0f).SetEase(Ease::Linear));
    s.Join(tweens.LocalMoveYTo(t, 1, 0.5f).SetEase(Ease::Linear));
    s.AppendInterval(0.5f);
    s.AppendCallback([&] { log.push_back({"callback", now()}); });
    s.Append(tweens.LocalMoveZTo(t, 1, 1.0f).SetEase(Ease::Linear));
    s.Insert(0.25f, tweens.ScaleXTo(t, 2, 0.5f).SetEase(Ease::Linear));
    s.OnComplete([&] { log.push_back({"complete", now()}); });
    EXPECT_NEAR(s.Duration(), 2.5f, 1e-6f);
    Seconds(0.5);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(t.localPosition().y, 1.0f);
    // The inserted step has run 0.25 of its 0.5 s, so the scale is halfway from 1 to 2.
    EXPECT_NEAR(t.localScale().x, 1.5f, 1e-3f);
    Seconds(0.75);  // 1.25: inside the pause
    EXPECT_EQ(t.localPosition().x, 1.0f);
    EXPECT_TRUE(log.empty());
    t.SetLocalPosition({1, 1, 5});  // the last step starts from here
    Seconds(0.75);  // 2.0
    ASSERT_EQ(log.size(), 1u);
    // Half a frame of tolerance means the callback has to run in the very frame that reaches 1.5
    // s.
    EXPECT_NEAR(log[0].second, 1.5, kDt / 2);
    EXPECT_NEAR(t.localPosition().z, 3, 1e-2f);  // halfway from 5 to 1
    Seconds(0.5);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].first, "complete");
    EXPECT_NEAR(log[1].second, 2.5, kDt / 2);
    EXPECT_EQ(t.localPosition().z, 1.0f);
}

TEST_F(TweenTest, SequenceLoopsRewindStepsAndRepeatCallbacks) {
    Transform& t = MakeTransform();
    int calls = 0;
    Sequence s = tweens.Sequence();
    s.Append(tweens.LocalMoveXTo(t, 1, 0.5f).SetEase(Ease::Linear));
    s.Append(tweens.LocalMoveXTo(t, 3, 0.5f).SetEase(Ease::Linear));
    s.AppendCallback([&] { ++calls; });
    s.SetLoops(3);
    // Without the rewind, the first step would start its second cycle from 3 and read 2 at this
    // point instead of 0.5.
    Seconds(1.25);  // second cycle, first step halfway: rewound to 0, then to 0.5
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(calls, 1);
    Seconds(2);
    // The three one-second cycles are over at 3.25 s, and the callback has run once per cycle.
    EXPECT_EQ(t.localPosition().x, 3.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(s.IsActive());

    Sequence yoyo = tweens.Sequence();
    yoyo.Append(tweens.LocalMoveYTo(t, 1, 0.5f).SetEase(Ease::Linear));
    yoyo.Append(tweens.LocalMoveYTo(t, 3, 0.5f).SetEase(Ease::Linear));
    yoyo.SetLoops(2, LoopType::Yoyo);
    // At 1.25 s the sequence has played back 0.25 s from its end, which equals forward time 0.75:
    // halfway between 1 and 3 in the second step.
    Seconds(1.25);  // on the way back, in the second step
    EXPECT_NEAR(t.localPosition().y, 2, 1e-3f);
    Seconds(0.75);
    EXPECT_EQ(t.localPosition().y, 0.0f);
}

TEST_F(TweenTest, NestedSequencesAndDelaysInsideSequences) {
    Transform& t = MakeTransform();
    Sequence inner = tweens.Sequence();
    inner.Append(tweens.LocalMoveXTo(t, 1, 0.5f).SetEase(Ease::Linear));
    inner.Append(tweens.LocalMoveXTo(t, 2, 0.5f).SetEase(Ease::Linear));
    Sequence outer = tweens.Sequence();
    // A step's own delay takes up room on the sequence's timeline, so the 0.5 s move lasts 1 s and
    // whatever is appended next starts at 1.
    outer.Append(tweens.LocalMoveYTo(t, 1, 0.5f).SetEase(Ease::Linear).SetDelay(0.5f));  // occupies 0..1
    outer.Append(inner);                                                                 // 1..2
    EXPECT_NEAR(outer.Duration(), 2.0f, 1e-6f);
    Seconds(0.5);
    EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-5f);  // its delay is just over
    Seconds(1.25);
    EXPECT_EQ(t.localPosition().y, 1.0f);
    // At 1.75 s the inner sequence is at its own 0.75, halfway through its move from 1 to 2.
    EXPECT_NEAR(t.localPosition().x, 1.5f, 1e-3f);
    EXPECT_TRUE(inner.IsActive());  // a nested step reads active while its sequence plays
    Seconds(0.25);
    EXPECT_EQ(t.localPosition().x, 2.0f);
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, JoinedStepsTakeTheirStartAfterAnOpeningCallbackAndAKilledSequenceStaysPut) {
    Transform& t = MakeTransform();
    int completed = 0;
    auto build = [&] {
        Sequence s = tweens.Sequence();
        // The callback and both steps share time 0, so the order of adding decides. If the steps
        // read their start values first, y would go from 0 to 0 and the check for 2 would fail.
        s.AppendCallback([&] { t.SetLocalPosition({0, 4, 0}); });  // sets the pose the steps start from
        s.Append(tweens.LocalMoveYTo(t, 0, 1.0f).SetEase(Ease::Linear));
        s.Join(tweens.ScaleYTo(t, 3, 1.0f).SetEase(Ease::Linear));
        s.OnComplete([&] { ++completed; });
        return s;
    };
    Sequence s = build();
    Seconds(0.5);
    EXPECT_NEAR(t.localPosition().y, 2, 1e-3f) << "halfway from the callback's 4 down to 0";
    EXPECT_NEAR(t.localScale().y, 2, 1e-3f);
    // Killing the sequence must stop the joined scale step too, not just the appended move.
    s.Kill();
    const Vector3 pos = t.localPosition(), scale = t.localScale();
    Seconds(1);
    EXPECT_EQ(t.localPosition(), pos) << "no step of a killed sequence moves on";
    EXPECT_EQ(t.localScale(), scale);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, DestroyedTargetsEndSilently) {
    GameObject& a = world.CreateGameObject("A");
    GameObject& b = world.CreateGameObject("B");
    Transform& keep = MakeTransform("Keep");
    int completedA = 0, completedSeq = 0;
    Tween ta = tweens.LocalMoveXTo(a.transform(), 1, 1.0f).OnComplete([&] { ++completedA; });
    Sequence s = tweens.Sequence();
    s.Append(tweens.LocalMoveXTo(keep, 1, 1.0f));
    int completedStep = 0;
    // When this target is destroyed the step is dropped without its OnComplete, while the sequence
    // keeps its timing and still completes.
    s.Join(tweens.LocalMoveXTo(b.transform(), 1, 1.0f).OnComplete([&] { ++completedStep; }));  // its target goes away
    s.OnComplete([&] { ++completedSeq; });
    Seconds(0.5);
    world.DestroyImmediate(&a);
    // Covers both ways of destroying an object, Destroy and DestroyImmediate; the frames stepped
    // next give the system time to notice.
    world.Destroy(&b);
    Seconds(0.1);
    EXPECT_FALSE(ta.IsActive());
    Seconds(1);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedSeq, 1);  // the sequence went on without the missing step
    EXPECT_EQ(completedStep, 0);
    EXPECT_EQ(keep.localPosition().x, 1.0f);

    // A custom tween whose target dies, and a sequence with its own target.
    GameObject& c = world.CreateGameObject("C");
    float v = 0;
    Tween tc = tweens.To(&c, [&] { return v; }, [&](float x) { v = x; }, 1, 1.0f);
    Tween paused = tweens.ScaleTo(c.transform(), 2.0f, 1.0f);
    // A paused tween doesn't advance, yet it must still be released once its target is gone;
    // otherwise activeCount below would not reach 0.
    paused.Pause();
    // This sequence holds only an interval, so SetTarget is its one link to the object and the
    // sole reason it ends.
    Sequence sc = tweens.Sequence().AppendInterval(1).SetTarget(&c);
    world.DestroyImmediate(&c);
    Frames(1);
    EXPECT_FALSE(tc.IsActive());
    EXPECT_FALSE(sc.IsActive());
    EXPECT_FALSE(paused.IsActive());
    EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(tweens.activeCount(), 0);
}

TEST_F(TweenTest, KillTweensOfTargetAndOfObject) {
    Transform& t = MakeTransform("T");
    Transform& other = MakeTransform("O");
    int completed = 0;
    tweens.ScaleTo(t, 0.8f, 0.1f);
    Sequence press = tweens.Sequence();
    press.Append(tweens.ScaleTo(t, 0.8f, 0.1f).SetEase(Ease::OutBack)).Append(tweens.ScaleTo(t, 1.0f, 0.1f));
    press.OnComplete([&] { ++completed; });
    Tween free = tweens.LocalMoveXTo(other, 1, 1.0f);
    float alpha = 1;
    // Targets the GameObject rather than its Transform, so KillTweensOf(&t) passes it by and
    // KillTweensOn has to find it.
    tweens.To(&t.gameObject(), [&] { return alpha; }, [&](float a) { alpha = a; }, 0, 1.0f);
    EXPECT_TRUE(tweens.IsTweening(&t));
    // A sequence counts once, even though press has two steps on t.
    EXPECT_EQ(tweens.KillTweensOf(&t), 2);  // the tween and the sequence with steps on t
    EXPECT_FALSE(press.IsActive());
    EXPECT_FALSE(tweens.IsTweening(&t));
    EXPECT_EQ(tweens.KillTweensOn(t.gameObject()), 1);  // the tween targeting the object itself
    EXPECT_TRUE(free.IsActive());
    Seconds(1);
    EXPECT_EQ(completed, 0);
    // No frame ran between creation and killing, so scale and alpha still hold their initial
    // values.
    EXPECT_EQ(t.localScale(), Vector3::one());
    EXPECT_EQ(alpha, 1.0f);

    tweens.LocalMoveXTo(other, 2, 1.0f).SetId(7);
    // The second argument completes the tween before killing it, which is why x jumps to 2 without
    // a frame being stepped.
    EXPECT_EQ(tweens.KillTweensById(7, true), 1);
    EXPECT_EQ(other.localPosition().x, 2.0f);
}

TEST_F(TweenTest, PauseAndPlay) {
    Transform& t = MakeTransform();
    Tween tw = tweens.LocalMoveXTo(t, 1, 1.0f).SetEase(Ease::Linear);
    Seconds(0.25);
    tw.Pause();
    EXPECT_TRUE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    Seconds(1);
    EXPECT_NEAR(t.localPosition().x, 0.25f, 1e-3f);
    tw.Play();
    Seconds(0.25);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-3f);
    // The paused second isn't counted: 0.25 s before the pause plus 0.25 s after it.
    EXPECT_NEAR(tw.Elapsed(), 0.5f, 1e-3f);
}

TEST_F(TweenTest, CallbacksMayKillAndCreateTweens) {
    Transform& t = MakeTransform();
    int later = 0, created = 0;
    // A callback that kills its own sequence: later steps and the completion do not run.
    Sequence s = tweens.Sequence();
    // The lambda refers to s itself, so the handle has to stay in scope while the sequence plays.
    // The kill lands in the middle of the sequence's own update, which must then stop before the
    // next callback.
    s.AppendInterval(0.1f).AppendCallback([&] { s.Kill(); }).AppendCallback([&] { ++later; });
    s.Append(tweens.LocalMoveXTo(t, 5, 1.0f)).OnComplete([&] { ++later; });
    // A completion that starts a zero-length tween: it runs on the next frame, not in the same pass.
    tweens.LocalMoveYTo(t, 1, 0.2f).OnComplete([&] {
        tweens.LocalMoveZTo(t, 9, 0).OnComplete([&] { ++created; });
    });
    // A capture too large to keep inline still works (it lives on the heap).
    std::array<int, 64> big{};
    // Marks the last element, so reading 5 back shows that the whole array was carried over, not
    // just its first bytes.
    big[63] = 5;
    int bigResult = 0;
    tweens.DelayedCall(0.1f, [big, &bigResult] { bigResult = big[63]; });
    tweens.DelayedCall(0.1f, [big] { (void)big; }).Kill();  // freed without running
    Seconds(0.2);
    EXPECT_EQ(bigResult, 5);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(later, 0);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    // The y move ends in the last of these 12 frames, so the tween made by its completion exists
    // but hasn't been updated yet.
    EXPECT_EQ(created, 0);
    EXPECT_EQ(t.localPosition().z, 0.0f);
    Frames(1);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(t.localPosition().z, 9.0f);
}

TEST_F(TweenTest, StepsAreControlledByTheirSequenceOnly) {
    CaptureLogSink sink;
    // Routes log output to the sink for this scope. The warning counts below are cumulative, so
    // each refused call adds exactly one.
    ScopedLogSink scoped(sink);
    Transform& t = MakeTransform();
    Tween step = tweens.LocalMoveXTo(t, 1, 1.0f);
    Sequence s = tweens.Sequence().Append(step);
    // Refused with a warning, because the step now belongs to s; it stays active and part of that
    // sequence.
    step.Kill();
    EXPECT_TRUE(step.IsActive());
    EXPECT_EQ(sink.Count(LogLevel::Warning), 1u);
    Sequence other = tweens.Sequence().Append(step);  // already placed elsewhere
    EXPECT_EQ(sink.Count(LogLevel::Warning), 2u);
    Frames(1);
    s.AppendInterval(1);  // too late: the sequence has started
    EXPECT_EQ(sink.Count(LogLevel::Warning), 3u);
    // The refused interval left the length at the 1 s of the single step.
    EXPECT_NEAR(s.Duration(), 1.0f, 1e-6f);
    other.Kill();
}

TEST_F(TweenTest, DelayedCallAndPrependInterval) {
    int calls = 0;
    tweens.DelayedCall(0.5f, [&] { ++calls; });
    Transform& t = MakeTransform();
    Sequence s = tweens.Sequence();
    // Prepending moves the existing step from 0..0.5 to 0.5..1, so nothing moves at 0.45 s and x
    // is about halfway at 0.75 s.
    s.Append(tweens.LocalMoveXTo(t, 1, 0.5f).SetEase(Ease::Linear)).PrependInterval(0.5f);
    Seconds(0.45);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(t.localPosition().x, 0.0f);
    Seconds(0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 0.05f);
}

TEST_F(TweenTest, HandlesOutliveTheirWorld) {
    // Declared outside the inner scope so that the handle survives both the world and its tween
    // system.
    Tween kept;
    {
        World w;
        Transform& t = w.CreateGameObject().transform();
        kept = TweenSystem::Of(w).LocalMoveXTo(t, 1, 1.0f);
        EXPECT_TRUE(kept.IsActive());
    }
    EXPECT_FALSE(kept.IsActive());
    kept.Kill();
    // Setters on a dead handle must do nothing and still return something that can be chained.
    kept.SetEase(Ease::Linear).OnComplete([] {});
}

TEST_F(TweenTest, PoolStopsGrowingInSteadyState) {
    Transform& t = MakeTransform();
    size_t capacityAfterWarmUp = 0;
    // The first round lets the pool grow to its peak load. Later rounds repeat the same load after
    // all tweens have ended, so any growth would mean that finished sequences or their steps don't
    // give their slots back.
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 300; ++i) {
            Sequence s = tweens.Sequence();
            s.Append(tweens.LocalMoveXTo(t, float(i), 0.05f)).AppendCallback([&t, i] { (void)t; (void)i; });
        }
        // Twice the length of a sequence, so the round has drained before the next one starts.
        Seconds(0.1);
        EXPECT_EQ(tweens.activeCount(), 0);
        if (round == 0) capacityAfterWarmUp = tweens.slotCapacity();
    }
    EXPECT_EQ(tweens.slotCapacity(), capacityAfterWarmUp);
}

TEST_F(TweenTest, CompleteDuringTheDelayAndPlacementByInsertJoinPrepend) {
    Transform& t = MakeTransform();
    Tween waiting = tweens.LocalMoveXTo(t, 2, 1.0f).SetRelative().SetDelay(5);
    t.SetLocalPosition({3, 0, 0});
    waiting.Complete();  // starts now (from 3) and ends at once
    EXPECT_EQ(t.localPosition().x, 5.0f);

    Sequence s = tweens.Sequence();
    s.Append(tweens.LocalMoveYTo(t, 1, 1.0f));        // 0..1
    s.Insert(2, tweens.LocalMoveZTo(t, 1, 0.5f));     // 2..2.5
    s.Join(tweens.ScaleXTo(t, 2, 1.0f));              // joins the insert: 2..3
    // Shifts the earlier placements: y to 0.5..1.5, z to 2.5..3 and the x scale to 2.5..3.5. That
    // leaves a gap from 1.5 to 2.5, and the checks at 2.25 fall inside it.
    s.Prepend(tweens.ScaleYTo(t, 2, 0.5f));           // everything moves 0.5 later
    EXPECT_NEAR(s.Duration(), 3.5f, 1e-6f);
    Seconds(2.25);  // the prepended step and the first append are done, nothing else has started
    EXPECT_EQ(t.localScale().y, 2.0f);
    EXPECT_EQ(t.localPosition().y, 1.0f);
    EXPECT_EQ(t.localPosition().z, 0.0f);
    EXPECT_EQ(t.localScale().x, 1.0f);
    Seconds(1.25);
    EXPECT_EQ(t.localPosition().z, 1.0f);
    EXPECT_EQ(t.localScale().x, 2.0f);
    EXPECT_FALSE(s.IsActive());
}
