/*
 * Builds a two-row glass bridge in a bot test world and plays the mini-game on it, from drawing
 * the holding panels and sending the bots to the entry to a bot's choice, fall and new choice.
 * Panels and bots are tied together by a number made of row and index: a ReChoose event carries
 * it, and a bot reacts only if it matches its own row and choice and the row is not yet crossed.
 * Choices come after a random delay, so the tests step the world before reading them. Each test
 * that adds a bot calls Bake first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/bots/BotController.h"
#include "game/events/EventDispatcher.h"
#include "game/minigames/bridge/BridgeGameManager.h"
#include "game/minigames/bridge/BridgeRowEntry.h"
#include "game/minigames/bridge/GlassPanel.h"
#include "tests/game/bots/BotTestWorld.h"

using engine::Vector3;
using Framework::EventDispatcher;
using Framework::EventID;
using Framework::EventParam;

namespace {

// Counts entries whose whole text equals the given one. The cast is needed because count_if
// returns a signed number and the test compares with an unsigned one.
size_t CountLines(const engine::CaptureLogSink& log, const std::string& text) {
    return static_cast<size_t>(std::count_if(log.entries().begin(), log.entries().end(),
                                             [&](const engine::LogEntry& e) { return e.text == text; }));
}

// A bridge as the arena builds it: rows of three panels 4 wu apart along +z, each panel with its
// "Across" and "Front" points, its glass and its hole, and the manager drawing the holding panels.
class GlassBridgeTest : public ::testing::Test, public BotTestWorld {
protected:
    static constexpr int Rows = 2;

    GlassBridgeTest() {
        engine::GameObject& root = world().CreateGameObject("GlassBridge");
        for (int r = 0; r < Rows; ++r) {
            engine::GameObject& row = world().CreateGameObject("Row" + std::to_string(r + 1), &root.transform());
            for (int i = 0; i < 3; ++i) {
                engine::GameObject& p = world().CreateGameObject("Panel" + std::to_string(i), &row.transform());
                // Panels stand at x -3, 0 and 3, and the rows at z 4 and 8; the first panel of row
                // 2 is at (-3, 0, 8).
                p.transform().SetPosition({(i - 1) * 3.0f, 0, 4.0f + r * 4.0f});
                p.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
                // The order in which the children are made matters, because the tests reach these
                // points by index through AcrossChild and FrontChild. Across lies 2 units beyond
                // the panel and Front 2 before it, so row 1's Across and row 2's Front share z 6.
                engine::Transform& across = world().CreateGameObject("Across", &p.transform()).transform();
                across.SetLocalPosition({0, 0, 2});
                engine::Transform& front = world().CreateGameObject("Front", &p.transform()).transform();
                front.SetLocalPosition({0, 0, -2});
                GlassPanel& panel = p.AddComponent<GlassPanel>();
                panel.glass = &world().CreateGameObject("Glass", &p.transform());
                engine::GameObject& hole = world().CreateGameObject("Hole", &p.transform());
                // This is the tag of the volume that makes a bot fall. The hole stays inactive
                // until its panel breaks.
                hole.SetTag("NoGround");
                hole.SetActive(false);
                panel.hole = &hole;
                panels[r][i] = &panel;
            }
            rows.push_back(&row.transform());
        }
        manager = &root.AddComponent<BridgeGameManager>();
        manager->bridgseCollection = {rows[0], rows[1]};
        // The rows have to be assigned first, since the draw works on them. Every test therefore
        // starts with the holding panels already chosen.
        manager->DrawPanels();
    }
    EventDispatcher& bus() { return EventDispatcher::Instance(world()); }
    // A bot on the bridge (stats.playing 2), out of the red-light course.
    BotController& BridgeBot(Vector3 at) {
        BotController& bot = Bot(at);
        // Stats is fetched from the object here, and bot.stats is used only after the Step, once
        // the bot has run a frame.
        bot.gameObject().GetComponent<Stats>()->gameFinished = 1;
        Step();
        bot.stats->playing = 2;
        return bot;
    }
    // The tests hand the collider straight to EnterVolume, so only its tag matters, not where it
    // stands.
    engine::Collider& Volume(const char* tag) {
        engine::GameObject& v = world().CreateGameObject(tag);
        v.SetTag(tag);
        return v.AddComponent<engine::BoxCollider>();
    }

    BridgeGameManager* manager = nullptr;
    std::vector<engine::Transform*> rows;
    GlassPanel* panels[Rows][3] = {};
};

TEST_F(GlassBridgeTest, EveryRowHasExactlyOneHoldingPanelNumberedByRowAndIndex) {
    ASSERT_EQ(manager->answers.size(), 2u);
    for (int r = 0; r < Rows; ++r) {
        int holding = 0;
        for (int i = 0; i < 3; ++i) {
            // Row 1 uses 10 to 12 and row 2 uses 20 to 22, so the number alone tells both row and
            // panel.
            EXPECT_EQ(panels[r][i]->Identifier(), (r + 1) * 10 + i);
            if (!panels[r][i]->fragile) {
                ++holding;
                EXPECT_EQ(manager->answers[r], i);
            }
        }
        EXPECT_EQ(holding, 1) << "row " << r + 1;
    }
}

TEST_F(GlassBridgeTest, SetUpLogsOnceAndSendsTheWaitingContestants) {
    Bake();
    engine::CaptureLogSink log;
    engine::ScopedLogSink scope(log);
    BotController& bot = BridgeBot({0, 0, -5});
    engine::Transform& entry = world().CreateGameObject("Entry").transform();
    manager->entry = &entry;
    manager->contestants = {&bot};
    EXPECT_FALSE(bot.target);
    // The second post must change nothing: the setup line may appear in the log only once.
    bus().PostEvent(EventID::Game2);
    bus().PostEvent(EventID::Game2);
    EXPECT_TRUE(manager->start);
    EXPECT_EQ(CountLines(log, "Game 2 started"), 1u);
    EXPECT_EQ(bot.target.get(), &entry);
}

TEST_F(GlassBridgeTest, ReChooseReachesOnlyTheBotThatChoseThatPanel) {
    Bake();
    struct Case {
        int room, random;
        bool chooseRight, chooses;
    };
    // Only the first case matches panel 11, which is row 1, index 1. The others each differ in one
    // respect: another panel, a row already crossed, and another row.
    const Case cases[] = {{1, 1, false, true}, {1, 2, false, false}, {1, 1, true, false}, {2, 1, false, false}};
    std::vector<BotController*> bots;
    for (const Case& c : cases) {
        BotController& bot = BridgeBot({0, 0, -5});
        bot.chosenBridge = rows[0];
        bot.room = c.room;
        bot.random = c.random;
        bot.chooseRight = c.chooseRight;
        // Clearing the target lets the final check tell a new choice from a target set earlier.
        bot.target = nullptr;
        bots.push_back(&bot);
    }
    bus().PostEvent(EventID::ReChoose, EventParam(int32_t{11}));
    Step(40);  // the choice comes after 0.1 to 0.5 s
    for (size_t k = 0; k < bots.size(); ++k)
        EXPECT_EQ(static_cast<bool>(bots[k]->target), cases[k].chooses) << "case " << k;
}

TEST_F(GlassBridgeTest, EnteringGate2ClearsChooseRightAndChoosesAPanelOfTheRow) {
    Bake();
    BotController& bot = BridgeBot({0, 0, -3});
    // Set to true beforehand so that the gate's reset can be seen.
    bot.chooseRight = true;
    bot.chosenBridge = rows[0];
    bot.EnterVolume(Volume("Gate2"));
    EXPECT_FALSE(bot.chooseRight);
    EXPECT_EQ(bot.stats->playing, 2);
    Step(40);
    // The choice must be made before it is used as a child index on the next check.
    ASSERT_GE(bot.random, 0);
    // Heads first for the front of the panel it drew, the panel it will be told about if it breaks.
    EXPECT_EQ(bot.target.get(), &rows[0]->GetChild(bot.random).GetChild(GlassPanel::FrontChild));
}

TEST_F(GlassBridgeTest, BotsCrossFallAndChooseAgainAvoidingTheHoles) {
    Bake();
    BotController& bot = BridgeBot({0, 0, -3});
    engine::GameObject& entryObject = world().CreateGameObject("Entry1");
    BridgeRowEntry& entry = entryObject.AddComponent<BridgeRowEntry>();
    entry.row = rows[0];
    entry.rowNumber = 1;
    entry.Reach(bot);
    EXPECT_EQ(bot.chosenBridge.get(), rows[0]);
    EXPECT_EQ(bot.room, 1);
    // Walks to the front of its panel, then across it.
    Step(600);
    ASSERT_GE(bot.random, 0);
    GlassPanel& chosen = *panels[0][bot.random];
    EXPECT_EQ(bot.target.get(), &chosen.transform().GetChild(GlassPanel::AcrossChild));
    // The panel it drew is made to break, so it falls at least once.
    const int holds = (bot.random + 1) % 3;
    // This overrides the earlier draw and leaves manager->answers as it was. If the bot drew 2,
    // then holds is 0 and panels 1 and 2 break.
    for (int i = 0; i < 3; ++i) panels[0][i]->fragile = i != holds;
    int falls = 0;

    // Landing on it: a fragile panel breaks and the bot that chose it draws again, never the hole;
    // the holding panel marks the row crossed.
    for (int attempt = 0; attempt < 3 && !bot.chooseRight; ++attempt) {
        // Three attempts are enough: two panels are fragile and a broken one is not drawn again,
        // so the third landing at the latest is on the holding panel.
        GlassPanel& under = *panels[0][bot.random];
        // Read before Land, because landing may change the panel.
        const bool fragile = under.fragile;
        under.Land(*bot.stats);
        if (!fragile) break;
        ++falls;
        EXPECT_TRUE(under.LooksBroken());
        EXPECT_TRUE(under.hole->activeSelf());
        EXPECT_FALSE(under.Break());  // once only
        // The fall is triggered by hand with a separate volume. The agent is switched off during
        // the fall, and its return further down is the sign that the bot is back.
        bot.EnterVolume(Volume("NoGround"));
        EXPECT_FALSE(bot.navMeshAgent->enabled());
        // The new draw is delayed, so this still holds the panel that has just broken.
        const int before = bot.random;
        Step(40);
        EXPECT_NE(bot.random, before);
        EXPECT_FALSE(panels[0][bot.random]->LooksBroken());
        // The length of the fall is not fixed, so the loop waits for the agent for up to 900
        // frames. The 600 frames that follow give the bot time to walk to its new panel.
        for (int frame = 0; frame < 900 && !bot.navMeshAgent->enabled(); ++frame) Step();
        ASSERT_TRUE(bot.navMeshAgent->enabled()) << "back at its checkpoint, alive";
        Step(600);
    }
    EXPECT_GE(falls, 1);
    EXPECT_TRUE(bot.chooseRight);
    EXPECT_EQ(bot.random, holds);
    // A later post about that row leaves the bot alone.
    bot.target = nullptr;
    // The number matches the bot's row and panel exactly, so chooseRight alone keeps it from
    // choosing again.
    bus().PostEvent(EventID::ReChoose, EventParam(int32_t{10 + bot.random}));
    Step(40);
    EXPECT_FALSE(bot.target);
}

TEST_F(GlassBridgeTest, SetGameLayerRecursiveReachesEveryLevel) {
    engine::GameObject& root = manager->gameObject();
    BridgeGameManager::SetGameLayerRecursive(root, 12);
    EXPECT_EQ(root.layer(), 12);
    EXPECT_EQ(rows[1]->gameObject().layer(), 12);
    // The hole is three levels below the root and inactive, so the walk must not skip inactive
    // objects.
    EXPECT_EQ(panels[1][2]->hole->layer(), 12);
}

}  // namespace
