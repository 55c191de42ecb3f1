#include "game/economy/GameManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/ui/UIManager.h"
#include "tests/game/state/StateTestWorld.h"
#include "tests/support/RecordingAds.h"

namespace {

class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameManager::started = false;
    }
    void TearDown() override { GameManager::started = false; }

    // The manager with its counter, clock and coin template, woken as a scene load does.
    GameManager& MakeManager() {
        engine::World& w = t.world();
        AdService::Install(w, std::make_unique<test_support::RecordingAds>(adverts));
        // The UI manager of the scene holds the flying coins.
        engine::GameObject& uiObject = w.CreateGameObject("UIManager");
        uiObject.SetActive(false);
        holder = &w.CreateGameObject("SomeThingHolder");
        uiObject.AddComponent<UIManager>().SomeThingHolder = &holder->transform();
        uiObject.SetActive(true);
        auto& counter = w.CreateGameObject("Money").AddComponent<engine::Text>();
        counter.transform().SetPosition({300, 600, 0});
        auto& clock = w.CreateGameObject("Clock").AddComponent<engine::Text>();
        engine::GameObject& coin = w.CreateTemplate("AnimCoin");
        w.CreateTemplate("Label", &coin.transform()).AddComponent<engine::Text>();
        engine::GameObject& object = w.CreateGameObject("GameManager");
        object.SetActive(false);
        GameManager& gm = object.AddComponent<GameManager>();
        gm.moneyTxt = &counter;
        gm.timePlayedTxt = &clock;
        gm.animCoinTemplate = &coin;
        object.SetActive(true);
        return gm;
    }
    std::vector<engine::GameObject*> Coins() const {
        std::vector<engine::GameObject*> out;
        for (engine::Transform* c : holder->transform().children()) out.push_back(&c->gameObject());
        return out;
    }

    StateTestWorld t;
    engine::GameObject* holder = nullptr;
    std::vector<std::string> adverts;
};

TEST_F(GameManagerTest, FirstRunShows200AndAStoppedClock) {
    GameManager& gm = MakeManager();
    t.Step(90);
    EXPECT_EQ(GameManager::instance.get(), &gm);
    EXPECT_EQ(GameManager::money, 200);
    EXPECT_EQ(gm.moneyTxt->text, "200");
    EXPECT_EQ(gm.timePlayedTxt->text, "00:00");
    EXPECT_EQ(gm.timePlayed, 0);
}

TEST_F(GameManagerTest, ASavedPlayTimeBeyondTheClockRangeShowsTheLargestClock) {
    t.prefs().SetFloat("timePlayed", 3e9f);
    GameManager& gm = MakeManager();
    t.Step();
    EXPECT_EQ(gm.timePlayedTxt->text, "24855:03:14:07");
}

TEST_F(GameManagerTest, PlayTimeKeepsCountingPastTheFloatClockRange) {
    // 2^19 s saved: adding a frame's 1/60 s to a float of that size changes nothing.
    t.prefs().SetFloat("timePlayed", 524288.0f);
    GameManager& gm = MakeManager();
    GameManager::started = true;
    t.Step(600);
    EXPECT_GT(gm.timePlayed, 524288.0f);
    EXPECT_NEAR(gm.timePlayed, 524288.0f + 600 * StateTestWorld::kFrame, 0.07f);
}

TEST_F(GameManagerTest, StartGameRunsTheClockAndAsksForTheAdvertsInOrder) {
    GameManager& gm = MakeManager();
    gm.StartGame();
    EXPECT_TRUE(GameManager::started);
    EXPECT_EQ(adverts, (std::vector<std::string>{"ShowBox", "ShowBlackAd"}));
    t.Step(150);  // 2.5 s
    EXPECT_NEAR(gm.timePlayed, 2.5f, 1e-3f);
    EXPECT_EQ(gm.timePlayedTxt->text, "00:02");

    // Pausing the app saves the play time; the next run continues from it.
    t.world().SetPaused(true);
    t.Restart();
    GameManager& next = MakeManager();
    EXPECT_NEAR(next.timePlayed, 2.5f, 1e-3f);
}

TEST_F(GameManagerTest, SpendingShowsAtOnceAndMoneyIsSavedAs32BitFloat) {
    GameManager& gm = MakeManager();
    gm.UpdateMoney(-150);
    EXPECT_EQ(GameManager::money, 50);
    EXPECT_EQ(gm.moneyText, 50);
    EXPECT_EQ(gm.moneyTxt->text, "50");
    EXPECT_EQ(t.prefs().store().TypeOf("money"), engine::PrefType::Float);

    // 2^24 + 1 has no 32-bit float: the balance is exact in this run, rounded after a restart.
    gm.UpdateMoney(16777217.0 - 50);
    EXPECT_EQ(GameManager::money, 16777217.0);
    EXPECT_EQ(t.prefs().GetFloat("money", 0), 16777216.0f);
    t.Restart();
    MakeManager();
    EXPECT_EQ(GameManager::money, 16777216.0);
}

TEST_F(GameManagerTest, EachGainFliesItsOwnCoinBeforeTheCounterCounts) {
    GameManager& gm = MakeManager();
    t.Step();
    gm.UpdateMoney(50);
    ASSERT_EQ(Coins().size(), 1u);
    engine::GameObject& first = *Coins()[0];
    EXPECT_EQ(first.transform().GetChild(0).gameObject().GetComponent<engine::Text>()->text, "+50");
    EXPECT_EQ(GameManager::money, 250);
    EXPECT_EQ(t.prefs().GetFloat("money", 0), 250.0f);
    EXPECT_EQ(gm.moneyTxt->text, "200");

    t.Step(60);  // 1 s: risen by 100
    EXPECT_NEAR(first.transform().position().y, 100, 1e-3f);
    gm.UpdateMoney(1.5);  // a second coin while the first is in flight
    EXPECT_EQ(Coins().size(), 2u);
    EXPECT_EQ(Coins()[1]->transform().GetChild(0).gameObject().GetComponent<engine::Text>()->text, "+1.5");
    EXPECT_EQ(gm.moneyTxt->text, "200");

    t.Step(62);  // the first lands at the counter
    EXPECT_EQ(Coins().size(), 1u);
    EXPECT_EQ(gm.moneyText, 250);
    EXPECT_EQ(gm.moneyTxt->text, "250");

    t.Step(62);
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(gm.moneyText, 251.5);
    EXPECT_EQ(gm.moneyTxt->text, "252");
}

TEST_F(GameManagerTest, TheCoinRisesThenPullsBackAndFliesToTheCounter) {
    GameManager& gm = MakeManager();
    t.Step();
    gm.UpdateMoney(10);
    engine::Ref<engine::GameObject> coin = Coins()[0];
    t.Step(30);
    EXPECT_NEAR(coin->transform().position().y, 50, 2.0f);  // linear rise
    t.Step(40);  // 1.17 s: the ease-in-back leg first pulls away from the counter
    EXPECT_LT(coin->transform().position().x, 0.0f);
    EXPECT_LT(coin->transform().position().y, 100.0f);
    t.Step(47);  // 1.95 s: closing in
    ASSERT_TRUE(coin);
    EXPECT_GT(coin->transform().position().x, 150.0f);
    t.Step(6);   // 2.05 s: landed and gone
    EXPECT_FALSE(coin);
    EXPECT_EQ(gm.moneyTxt->text, "210");
}

TEST_F(GameManagerTest, ACoinDestroyedInFlightEndsSilently) {
    GameManager& gm = MakeManager();
    t.Step();
    gm.UpdateMoney(40);
    t.Step(30);
    t.world().DestroyImmediate(Coins()[0]);
    t.Step(120);
    EXPECT_EQ(GameManager::money, 240);
    EXPECT_EQ(gm.moneyTxt->text, "200");
    // The next change shows the whole balance again.
    gm.UpdateMoney(-40);
    EXPECT_EQ(gm.moneyTxt->text, "200");
    EXPECT_EQ(gm.moneyText, 200);
}

TEST_F(GameManagerTest, SpendingDuringACoinFlightNeverShowsMoreThanTheBalance) {
    GameManager& gm = MakeManager();
    t.Step();
    gm.UpdateMoney(50);   // 250, 50 of it flying
    t.Step(30);
    gm.UpdateMoney(-100); // 150, 50 of it flying
    EXPECT_EQ(GameManager::money, 150);
    EXPECT_EQ(gm.moneyTxt->text, "100");
    t.Step(100);          // the coin lands
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(gm.moneyText, 150);
    EXPECT_EQ(gm.moneyTxt->text, "150");
}

TEST_F(GameManagerTest, ThePlayTimeIsSavedWhenTheWindowClosesAndOnTheWayHome) {
    GameManager& gm = MakeManager();
    gm.StartGame();
    t.Step(120);
    engine::Input::Of(t.world()).RequestQuit();  // no pause comes before a quit
    t.Step();
    EXPECT_NEAR(t.prefs().GetFloat("timePlayed", -1), 2.0f, 1e-3f);  // before the quit frame counts

    t.Step(60);
    EXPECT_EQ(gm.gameObject().SendMessage("SavePlayTime"), 1);  // bound to the loser panel's home button
    EXPECT_NEAR(t.prefs().GetFloat("timePlayed", -1), 3.0f + StateTestWorld::kFrame, 1e-3f);

    t.Step(60);
    UIManager::Of(t.world())->Exit();  // the exit button
    EXPECT_NEAR(t.prefs().GetFloat("timePlayed", -1), 4.0f + StateTestWorld::kFrame, 1e-3f);
    EXPECT_TRUE(engine::Application::Of(t.world()).quitRequested());
}

TEST_F(GameManagerTest, WithoutACoinTemplateTheGainCountsAtOnce) {
    GameManager& gm = MakeManager();
    gm.animCoinTemplate = nullptr;
    gm.UpdateMoney(1300);
    EXPECT_EQ(gm.moneyTxt->text, "1,5K");
}

}  // namespace
