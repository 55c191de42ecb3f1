/*
 * Checks the red and green cycle of the turning head and the turrets that shoot what its view cone
 * finds. The fixture wires head, cone, turrets and listeners before it adds the manager, whose
 * start posts the event that begins the first green phase. Tests then step the world and compare
 * event times, head state and newly fired bullets with a fixed timetable. That timetable holds
 * because the default phase ranges each allow a single length.
 */
#include "game/minigames/TurningHead.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "game/events/EventDispatcher.h"
#include "game/minigames/FieldOfView.h"
#include "game/minigames/SquidGameManager.h"
#include "game/props/ProjectileScript.h"
#include "game/props/Turret.h"
#include "game/state/Stats.h"
#include "tests/game/state/StateTestWorld.h"

using engine::Vector3;
using Framework::EventDispatcher;
using Framework::EventID;

namespace {

// A layer number, not a mask: the cone's mask needs 1 << 10, while bots are given the plain
// number.
constexpr int kTargetLayer = 10;

// Notes the world time at which each light event arrives, so that order and spacing can be checked
// after the run.
class LightEar final : public engine::Behaviour {
public:
    std::vector<std::pair<EventID, float>> heard;
    void OnRed() { heard.emplace_back(EventID::Red, world().time().time); }
    void OnGreen() { heard.emplace_back(EventID::Green, world().time().time); }
};

// The head at the origin (facing −X when red), its cone, two turrets with a bullet template, and the
// manager that starts the cycle.
class TurningHeadTest : public ::testing::Test, public StateTestWorld {
protected:
    TurningHeadTest() {
        engine::GameObject& go = world().CreateGameObject("Head");
        go.transform().SetLocalEulerAngles({0, TurningHead::AwayYaw, 0});
        fov = &go.AddComponent<FieldOfView>();
        fov->viewRadius = 20;
        fov->viewAngle = 90;
        fov->targetMask.value = 1 << kTargetLayer;
        head = &go.AddComponent<TurningHead>();
        // Lengths are whole seconds below the upper bound, so {2, 3} always gives 2 s of green and
        // {3, 4} always 3 s of red. Wider ranges would make the timing tests random.
        head->greenTime = {2, 3};
        head->redTime = {3, 4};
        head->filledBarTimer = &world().CreateGameObject("Bar").AddComponent<engine::Image>();
        bullet = &world().CreateTemplate("Bullet");
        bullet->AddComponent<ProjectileScript>();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject& t = world().CreateGameObject("Turret");
            t.transform().SetPosition({-1, 3, 0});
            Turret& turret = t.AddComponent<Turret>();
            turret.bulletTemplate = bullet;
            head->turrets.emplace_back(&turret);
        }
        ear = &world().CreateGameObject("Ear").AddComponent<LightEar>();
        EventDispatcher::Instance(world()).RegisterListener(EventID::Red, {ear, &LightEar::OnRed});
        EventDispatcher::Instance(world()).RegisterListener(EventID::Green, {ear, &LightEar::OnGreen});
        world().CreateGameObject("Manager").AddComponent<SquidGameManager>();
    }
    Stats& Bot(Vector3 at) {
        engine::GameObject& go = world().CreateGameObject("Bot");
        go.SetLayer(kTargetLayer);
        go.transform().SetPosition(at);
        go.AddComponent<engine::NavMeshAgent>();
        go.AddComponent<engine::CapsuleCollider>();
        return go.AddComponent<Stats>();
    }
    // First shots of volleys fired since the last call (a volley's first bullet keeps the template's layer).
    int NewVolleys() {
        int count = 0;
        // A volley's later bullets carry ProjectileLayer and are skipped, so each volley adds one
        // per shooting turret. insert().second is true just the first time a bullet is met.
        for (ProjectileScript* p : world().FindObjectsOfType<ProjectileScript>())
            if (p->gameObject().layer() != Turret::ProjectileLayer && seen_.insert(p).second) ++count;
        return count;
    }
    // Steps until the head faces the field.
    void UntilRed() {
        // The step limit turns a head that never goes red into a failure instead of an endless
        // loop. The helper has to return void for ASSERT_TRUE to compile.
        for (int i = 0; i < 600 && !head->red; ++i) Step();
        ASSERT_TRUE(head->red);
    }

    FieldOfView* fov = nullptr;
    TurningHead* head = nullptr;
    engine::GameObject* bullet = nullptr;
    LightEar* ear = nullptr;

private:
    // Kept between calls, which is what makes each count cover new shots alone.
    std::set<ProjectileScript*> seen_;
};

TEST_F(TurningHeadTest, PhasesAreWholeSecondsDrawnBelowTheUpperBound) {
    head->greenTime = {3, 6};
    Step();
    std::set<float> lengths;
    for (int i = 0; i < 200; ++i) {
        head->DareYouMove({});
        // Exact equality of the sets asks for two things: 3, 4 and 5 each turn up in 200 draws,
        // and neither 6 nor a fraction does.
        lengths.insert(head->countingTime);
    }
    EXPECT_EQ(lengths, (std::set<float>{3, 4, 5}));
}

TEST_F(TurningHeadTest, RedAndGreenComeOnTimeAndTheHeadFlipsAtTheEndOfEachTurn) {
    Step();  // the manager posts TurnHead: a green phase of 2 s begins
    EXPECT_TRUE(fov->noDraw);
    EXPECT_NEAR(head->filledBarTimer->fillAmount, 1.0f, 0.01f);
    float start = world().time().time;
    bool sawHalfBar = false, coneBeforeRed = false;
    // 7.6 s takes in the events at 2, 5 and 7 s and ends well before the next change at 10 s.
    while (world().time().time - start < 7.6f) {
        Step();
        float t = world().time().time - start;
        if (std::fabs(t - 1) < 0.01f) sawHalfBar = std::fabs(head->filledBarTimer->fillAmount - 0.5f) < 0.02f;
        // Event and head state are not simultaneous: Red is posted at 2 s, the cone is already
        // drawn at 2.15 s, and head->red is set by 2.25 s. The flag starts false, so a moment that
        // was never sampled fails too.
        if (std::fabs(t - 2.15f) < 0.01f) coneBeforeRed = !fov->noDraw && !head->red;
        if (std::fabs(t - 2.25f) < 0.01f) {
            EXPECT_TRUE(head->red);
            EXPECT_NEAR(head->transform().localEulerAngles().y, 270, 0.5f);  // −90
        }
        if (std::fabs(t - 5.1f) < 0.01f) {
            EXPECT_TRUE(head->red && fov->noDraw);  // turning away
        }
        if (std::fabs(t - 5.25f) < 0.01f) {
            EXPECT_FALSE(head->red);
        }
    }
    EXPECT_TRUE(sawHalfBar);
    EXPECT_TRUE(coneBeforeRed);
    // Red after green's 2 s, Green after red's 3 s, Red again 2 s later.
    ASSERT_EQ(ear->heard.size(), 3u);
    const float expected[] = {2, 5, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ear->heard[i].first, i == 1 ? EventID::Green : EventID::Red);
        EXPECT_NEAR(ear->heard[i].second - start, expected[i], 0.04f) << i;
    }
}

TEST_F(TurningHeadTest, TwoTurretsShootFiveTargetsInVolleysOfTwoTwoAndOne) {
    // Five bots in a row 6 units down -X, with z from -2 to 2. The outermost are about 18 degrees
    // off the axis, inside both the cone's angle and its radius of 20.
    for (int i = 0; i < 5; ++i) Bot({-6, 0, -2.0f + i});
    Step();
    UntilRed();
    std::vector<std::pair<float, int>> volleys;  // time and first shots
    float start = world().time().time;
    while (world().time().time - start < 1.5f) {
        Step();
        if (int n = NewVolleys()) volleys.emplace_back(world().time().time - start, n);
    }
    ASSERT_GE(volleys.size(), 6u);
    const int counts[] = {2, 2, 1, 2, 2, 1};
    // gaps[i] is the wait before volley i, and entry 0 is not used. Two turrets need three volleys
    // for five targets; 0.3 s separates volleys of one scan and 0.1 s precedes a new one. Volleys
    // thus fall at about 0.1, 0.4, 0.7, 0.8, 1.1 and 1.4 s, inside the 1.5 s watched.
    const float gaps[] = {0, 0.3f, 0.3f, 0.1f, 0.3f, 0.3f};
    EXPECT_NEAR(volleys[0].first, 0.1f, 0.02f);  // the first search, then 0.1 s
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(volleys[i].second, counts[i]) << i;
        if (i > 0) {
            EXPECT_NEAR(volleys[i].first - volleys[i - 1].first, gaps[i], 0.02f) << i;
        }
    }
}

TEST_F(TurningHeadTest, GreenStopsAVolleyUnderWayAndAGoneTargetIsSkipped) {
    for (int i = 0; i < 5; ++i) Bot({-6, 0, -2.0f + i});
    Step();
    UntilRed();
    while (NewVolleys() == 0) Step();
    // The copy of the search is the cone's list: its third entry leads the next volley.
    ASSERT_EQ(fov->targets.size(), 5u);
    // Entries 2 and 3 form the second volley. With entry 2 destroyed its turret must hold fire,
    // while entry 3 is still shot.
    world().DestroyImmediate(&fov->targets[2]->gameObject());
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(NewVolleys(), 1);  // only the fourth entry was shot

    // Green while the last volley of the next scan waits: none of it is fired.
    while (NewVolleys() == 0) Step();
    // Starts the change to green at once rather than waiting for the red phase to run out.
    head->StartCoroutine(head->DelayAnimChangingTrue(0));
    Step();
    // Twenty steps were enough above to bridge a 0.3 s gap, so sixty outlast both that and the 0.1
    // s search wait. Zero shots then means firing has stopped, not paused.
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_EQ(NewVolleys(), 0);
    EXPECT_TRUE(fov->noDraw);
}

}  // namespace
