/*
 * Drives one bot through the mini-game field and checks how it reacts to lights, trigger volumes,
 * navigation links and being disabled. Each test bakes a navigation mesh, creates a bot and steps
 * once so that it finds its agent, stats and target; only then does the test change state or post
 * events. Events travel over the world's dispatcher, while volumes are handed straight to
 * EnterVolume and StayInVolume, without waiting for a physics contact. The playing number in the
 * bot's stats links it all: volumes set it, and it decides what the bot does each frame.
 */
#include "game/bots/BotController.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/nav/OffMeshLink.h"
#include "engine/physics/Collider.h"
#include "game/events/EventDispatcher.h"
#include "game/minigames/Room.h"
#include "game/minigames/SquidGameManager.h"
#include "tests/game/bots/BotTestWorld.h"

using engine::Vector3;
using Framework::EventDispatcher;
using Framework::EventID;

namespace {

// Hears the gate events; remembers whether the bot still existed at each post.
class GateEar final : public engine::Behaviour {
public:
    // A Ref turns false once its component is destroyed, so it can still be asked after the bot
    // has gone; a plain pointer could not.
    engine::Ref<BotController> bot;
    std::vector<EventID> heard;
    std::vector<bool> botAlive;
    void Game1() { Note(EventID::Game1); }
    void Game2() { Note(EventID::Game2); }
    void Game3() { Note(EventID::Game3); }
    void Game4() { Note(EventID::Game4); }

private:
    // The two lists grow together: botAlive[i] belongs to heard[i].
    void Note(EventID id) {
        heard.push_back(id);
        botAlive.push_back(static_cast<bool>(bot));
    }
};

class BotControllerTest : public ::testing::Test, public BotTestWorld {
protected:
    // The field and its end point must exist before the bot's first frame, because that is when
    // the bot takes endPos1 as its target. The end lies at z = 30, so progress shows as a growing
    // z.
    BotControllerTest() {
        engine::GameObject& field = world().CreateGameObject("Field");
        squid = &field.AddComponent<SquidGameManager>();
        end = &world().CreateGameObject("End", &field.transform()).transform();
        end->SetPosition({0, 0, 30});
        squid->endPos1 = end;
    }
    // A tagged volume the bot can be handed, as the trigger callbacks hand it.
    engine::Collider& Volume(const char* tag, Vector3 at = {}) {
        // The object's name and its tag are the same text; the bot decides by the tag. The
        // position is given separately, so a test can place the volume away from the bot.
        engine::GameObject& v = world().CreateGameObject(tag);
        v.SetTag(tag);
        v.transform().SetPosition(at);
        return v.AddComponent<engine::BoxCollider>();
    }
    EventDispatcher& bus() { return EventDispatcher::Instance(world()); }

    SquidGameManager* squid = nullptr;
    engine::Transform* end = nullptr;
};

TEST_F(BotControllerTest, StartsTowardsTheFieldsEndAndDispatchesOnItsMiniGame) {
    Bake();
    BotController& bot = Bot({0, 0, 0});
    Step();
    ASSERT_TRUE(bot.navMeshAgent && bot.stats && bot.animator);
    EXPECT_EQ(bot.target.get(), end);
    EXPECT_TRUE(bot.animator->enabled());
    // Links are crossed by the bot's own code, so the agent must not jump them by itself.
    EXPECT_FALSE(bot.navMeshAgent->autoTraverseOffMeshLink);
    Step(30);
    EXPECT_GT(bot.transform().position().z, 1.0f);  // walking to the end

    // Outside red light (0, 2, 4) the speed follows CheckSpeed every frame; 3 leaves it to the rooms.
    struct Case {
        int playing;
        bool dead;
        float expected;
    };
    for (Case c : {Case{0, false, 4}, Case{2, false, 4}, Case{4, false, 4}, Case{0, true, 0}, Case{4, true, 0},
                   Case{3, false, 1.5f}}) {
        bot.stats->playing = c.playing;
        bot.stats->dead = c.dead;
        // 1.5 is a marker that CheckSpeed never produces. It is gone after one frame if the bot
        // sets the speed, and survives only with playing 3.
        bot.navMeshAgent->speed = 1.5f;
        Step();
        EXPECT_FLOAT_EQ(bot.navMeshAgent->speed, c.expected) << "playing " << c.playing << " dead " << c.dead;
    }
    bot.stats->dead = false;
    bot.stats->playing = 0;
    // With the end moved onto the bot, the remaining distance drops below this value and the path
    // counts as finished. The 120 frames give the bot time to turn back and settle.
    bot.navMeshAgent->stoppingDistance = 0.5f;
    end->SetPosition(bot.transform().position());  // arrived: nothing left to walk
    Step(120);
    EXPECT_TRUE(bot.CheckEndPath());
    EXPECT_EQ(bot.navMeshAgent->speed, 0);
}

TEST_F(BotControllerTest, RedLightFreezesAfterTheReactionDelayAndGreenLetsItGo) {
    Bake();
    BotController& bot = Bot({0, 0, 0});
    Step(20);
    bus().PostEvent(EventID::Red);
    // Already false before any frame has run: the event is delivered inside PostEvent. Only the
    // freeze itself waits for the delay.
    EXPECT_FALSE(bot.green);
    Step();
    // The handle is set while the delay runs, which proves that the freeze was scheduled by this
    // frame and not applied at once.
    EXPECT_TRUE(bot.corDelaySetSpeed);
    Step(70);  // the delay is one frame or at most a second
    EXPECT_TRUE(bot.navMeshAgent->isStopped);
    EXPECT_EQ(bot.animator->speed, 0);
    // While red, "Speed" heads for the frozen run pose whatever the bot's velocity.
    EXPECT_GT(bot.animator->GetFloat("Speed"), 5.5f);
    Step(60);
    EXPECT_LT(bot.navMeshAgent->velocity().magnitude(), 0.05f);

    // Shot while frozen: still stopped when Green comes, and off again once back at its checkpoint.
    bot.stats->Die();
    bus().PostEvent(EventID::Green);
    // Green has arrived, but the bot is dead, so it must not start walking from the place where it
    // was shot.
    Step(10);
    EXPECT_TRUE(bot.navMeshAgent->isStopped);
    // Enough frames for the bot to be put back at its checkpoint and live again. Only after that
    // are the agent and the animation released.
    Step(130);
    EXPECT_FALSE(bot.stats->dead);
    EXPECT_FALSE(bot.navMeshAgent->isStopped);
    EXPECT_EQ(bot.animator->speed, 1);
    Step(30);
    EXPECT_GT(bot.navMeshAgent->velocity().magnitude(), 1.0f);

    // A bot dead when its delay ends is not touched.
    bus().PostEvent(EventID::Red);
    Step();
    ASSERT_TRUE(bot.corDelaySetSpeed);
    // The bot dies after the delay has started, so the check has to be made when the delay ends,
    // not when Red arrives.
    bot.stats->dead = true;
    Step(70);
    EXPECT_FALSE(bot.navMeshAgent->isStopped);
    EXPECT_EQ(bot.animator->speed, 1);
}

TEST_F(BotControllerTest, ADisabledAgentMeansNoWorkAtAll) {
    Bake();
    BotController& bot = Bot({0, 0, 0});
    Step(10);
    // From here on each value is a marker that a working bot would change: the animator's speed,
    // the agent's speed and, through the moved end, the destination. With green false, playing 1
    // would also start the freeze delay.
    bot.animator->SetFloat("Speed", 2.5f);
    bot.navMeshAgent->SetEnabled(false);
    bot.navMeshAgent->speed = 9;
    bot.green = false;
    Vector3 before = bot.navMeshAgent->destination();
    end->SetPosition({5, 0, 5});
    // Covers the three ways of working seen in this file: free walking, red light and the rooms.
    for (int playing : {0, 1, 3}) {
        bot.stats->playing = playing;
        Step(3);
        EXPECT_EQ(bot.navMeshAgent->speed, 9) << playing;
        EXPECT_EQ(bot.navMeshAgent->destination(), before) << playing;
        EXPECT_EQ(bot.animator->GetFloat("Speed"), 2.5f) << playing;
        EXPECT_FALSE(bot.corDelaySetSpeed) << playing;
    }
}

TEST_F(BotControllerTest, CrossesALinkByHandEndingExactlyOnItsEnd) {
    // Removes the default ground, so the mesh is baked from the two floors below alone.
    input.Clear();
    // The floors leave a gap from z = -1 to z = 1. The link, whose ends lie half a unit inside
    // each floor, is the only way across, and it has to exist before the bake.
    Floor({-3, -1, -8}, {3, 0, -1});
    Floor({-3, -1, 1}, {3, 0, 30});
    auto& link = world().CreateGameObject("Jump").AddComponent<engine::OffMeshLink>();
    link.startPoint = {0, 0, -1.5f};
    link.endPoint = {0, 0, 1.5f};
    Bake();
    BotController& bot = Bot({0, 0, -6});
    Step();
    bot.stats->playing = 0;
    bool sawLink = false;
    engine::OffMeshLinkData data;
    // Ends as soon as the bot is well past the link; the limit of 600 frames keeps a stuck bot
    // from hanging the test.
    for (int i = 0; i < 600 && bot.transform().position().z < 5; ++i) {
        Step();
        if (bot.navMeshAgent->isOnOffMeshLink()) {
            sawLink = true;
            // Copied while the bot is on the link, because the bound below needs the end point and
            // the agent only has link data during the crossing.
            data = bot.navMeshAgent->currentOffMeshLinkData();
        }
        // Never beyond the end point while on the link.
        if (bot.navMeshAgent->isOnOffMeshLink()) {
            EXPECT_LE(bot.transform().position().z, data.endPos.z + 1e-4f);
        }
    }
    // Without this the bound in the loop might never have been tested and the test would still
    // pass.
    ASSERT_TRUE(sawLink);
    EXPECT_GT(bot.transform().position().z, 5);  // completed and walked on
    EXPECT_FALSE(bot.navMeshAgent->isOnOffMeshLink());
}

TEST_F(BotControllerTest, GateVolumesSetTheMiniGameCheckpointAndPostTheirEvent) {
    Bake();
    struct Case {
        const char* tag;
        int playing;
        EventID event;
    };
    for (Case c : {Case{"Gate1", 1, EventID::Game1}, Case{"Gate2", 2, EventID::Game2}, Case{"Gate3", 3, EventID::Game3},
                   Case{"Gate4", 4, EventID::Game4}}) {
        // Every row gets its own bot and its own listener, because "Gate4" destroys the bot and
        // the heard list must hold one event only.
        BotController& bot = Bot({2, 0, 3});
        GateEar& ear = world().CreateGameObject("Ear").AddComponent<GateEar>();
        ear.bot = &bot;
        bus().RegisterListener(EventID::Game1, {&ear, &GateEar::Game1});
        bus().RegisterListener(EventID::Game2, {&ear, &GateEar::Game2});
        bus().RegisterListener(EventID::Game3, {&ear, &GateEar::Game3});
        bus().RegisterListener(EventID::Game4, {&ear, &GateEar::Game4});
        Step();
        bot.stats->playing = 0;
        // Set to true so that the reset done by "Gate2" can be seen.
        bot.chooseRight = true;
        Vector3 at = bot.transform().position();
        // The volume stands at (9, 9, 9), far from the bot, so a checkpoint taken from the wrong
        // object would not match.
        bot.EnterVolume(Volume(c.tag, {9, 9, 9}));
        EXPECT_EQ(bot.stats->playing, c.playing) << c.tag;
        EXPECT_EQ(bot.stats->checkpoint, at) << c.tag;  // where the bot is, not the volume
        ASSERT_EQ(ear.heard, std::vector<EventID>{c.event}) << c.tag;
        EXPECT_TRUE(ear.botAlive[0]) << c.tag;  // posted before anything is destroyed
        if (c.playing == 2) {
            EXPECT_FALSE(bot.chooseRight);
        }
        // From the next frame on the bot may be gone. The Ref shows that, while the plain
        // reference must not be touched any more.
        engine::Ref<BotController> held = &bot;
        Step();
        EXPECT_EQ(static_cast<bool>(held), c.playing != 4) << c.tag;  // "Gate4" ends the bot
        if (held) world().DestroyImmediate(&held->gameObject());
        world().DestroyImmediate(&ear.gameObject());
    }
}

TEST_F(BotControllerTest, WinRecordsTheFinishedGameAndKeepsTheLightsOnlyWhenInOne) {
    Bake();
    for (int playing : {1, 0}) {
        BotController& bot = Bot({1, 0, 1});
        Step();
        // The counts are read after the bot's first frame, when it has registered, and are
        // compared relative to that.
        size_t red = bus().ListenerCount(EventID::Red), green = bus().ListenerCount(EventID::Green);
        bot.stats->playing = playing;
        Vector3 at = bot.transform().position();
        bot.EnterVolume(Volume("Win", {0, 0, 28}));
        EXPECT_EQ(bot.stats->gameFinished, playing);
        EXPECT_EQ(bot.stats->playing, 0);
        EXPECT_EQ(bot.stats->checkpoint, at);
        // Winning while in game 1 keeps both light handlers. With playing 0 the bot gives up its
        // one handler for each light, so each count falls by 1.
        size_t dropped = playing == 0 ? 1 : 0;
        EXPECT_EQ(bus().ListenerCount(EventID::Red), red - dropped) << playing;
        EXPECT_EQ(bus().ListenerCount(EventID::Green), green - dropped) << playing;
        world().DestroyImmediate(&bot.gameObject());
    }
}

TEST_F(BotControllerTest, RoomNoGroundNoMiniAndJumpDown) {
    Bake();
    BotController& bot = Bot({0, 0, 0});
    Step();

    engine::GameObject& roomGo = world().CreateGameObject("Room 2");
    roomGo.AddComponent<Room>().roomNumber = 2;
    engine::Collider& roomVolume = Volume("Room");
    // The volume carries no Room itself; the number is found on its parent, as the call with a
    // bare "Room" volume confirms.
    roomVolume.transform().SetParent(&roomGo.transform());
    // Set to 0 so that the return to walking speed 4 on entering a room is visible.
    bot.navMeshAgent->speed = 0;
    bot.EnterVolume(roomVolume);
    EXPECT_EQ(bot.insideRoom, 2);
    EXPECT_EQ(bot.navMeshAgent->speed, 4);
    bot.EnterVolume(Volume("Room"));  // a room volume without its room changes nothing
    EXPECT_EQ(bot.insideRoom, 2);

    bot.StayInVolume(Volume("NoMini"));
    EXPECT_EQ(bot.stats->playing, 0);

    // "JumpDown" needs a bridge row whose child 2 has a child; otherwise the target stays.
    engine::Transform* before = bot.target.get();
    bot.StayInVolume(Volume("JumpDown"));
    EXPECT_EQ(bot.target.get(), before);
    engine::GameObject& row = world().CreateGameObject("Row");
    for (const char* n : {"A", "B", "Panels"}) world().CreateGameObject(n, &row.transform());
    // The row has three children, but "Panels", its child 2, is still empty. The target therefore
    // has to stay until "Landing" is added under it.
    bot.chosenBridge = &row.transform();
    bot.StayInVolume(Volume("JumpDown"));
    EXPECT_EQ(bot.target.get(), before);
    engine::GameObject& landing = world().CreateGameObject("Landing", &row.transform().GetChild(2));
    bot.StayInVolume(Volume("JumpDown"));
    EXPECT_EQ(bot.target.get(), &landing.transform());

    bot.currentRoom = 3;
    bot.EnterVolume(Volume("NoGround"));
    // From here physics moves the bot: the agent is off, the body is no longer kinematic, and the
    // layer changes so that it can fall. The room it had reached is kept in remember.
    EXPECT_FALSE(bot.navMeshAgent->enabled());
    EXPECT_FALSE(bot.GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_EQ(bot.gameObject().layer(), BotController::FallingLayer);
    EXPECT_EQ(bot.remember, 3);
    // With its agent switched off the bot has no path to follow, and the check must report it as
    // finished.
    EXPECT_TRUE(bot.CheckEndPath());
}

TEST_F(BotControllerTest, DisablingDropsTheLightAndRoomHandlersButNotTheBridgeOne) {
    Bake();
    BotController& bot = Bot({0, 0, 0});
    Step();
    for (EventID id : {EventID::Green, EventID::Red, EventID::ReChoose, EventID::Answer, EventID::Result})
        EXPECT_EQ(bus().ListenerCount(id), 1u);
    bot.SetEnabled(false);
    for (EventID id : {EventID::Green, EventID::Red, EventID::Answer, EventID::Result})
        EXPECT_EQ(bus().ListenerCount(id), 0u);
    // The bridge handler stays registered on a disabled bot, so code that posts ReChoose can still
    // reach it.
    EXPECT_EQ(bus().ListenerCount(EventID::ReChoose), 1u);
    // A destroyed bot's leftover registration is never called.
    world().DestroyImmediate(&bot.gameObject());
    // The post meets a registration whose bot no longer exists. It must skip it, and afterwards
    // the event has no entry left.
    bus().PostEvent(EventID::ReChoose, 11);
    EXPECT_FALSE(bus().HasEntry(EventID::ReChoose));
}

}  // namespace
