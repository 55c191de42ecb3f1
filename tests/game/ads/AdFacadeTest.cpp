// Reward delivery by object and method name, the single pending reward, the action variant and the
// log markup utilities.
#include "game/ads/ADManager.h"

#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "game/ads/AdEventManager.h"
#include "game/ads/AdService.h"
#include "game/ads/AdUtils.h"
#include "engine/io/SceneFile.h"
#include "engine/ui/Text.h"
#include "game/ads/Notification.h"
#include "game/ads/RewardManager.h"
#include "tests/game/ads/AdTestWorld.h"

namespace {

// Follows a reward from request to payment. A request registers an object and method name and
// calls the host; the host's report carries an id back, and the next world step runs the
// registered method, which RewardTarget counts. The other tests cover the variant that takes an
// action, simulated rewards, interstitials, release of a pending reward, colour markup and timed
// notices. Each test that needs a world builds its own AdTestWorld, so no registration passes from
// one to the next.
class RewardTarget final : public engine::Behaviour {
public:
    void Revive() { ++revives; }
    void AddHp() { ++hps; }
    int revives = 0;
    int hps = 0;
};

RewardTarget& MakeTarget(engine::World& w, const char* name) {
    return w.CreateGameObject(name).AddComponent<RewardTarget>();
}

}  // namespace

// Requests carry only strings, so the methods they name are registered here for lookup by name.
FOAM_REFLECT(RewardTarget)
FOAM_METHODS(RewardTarget, Revive, AddHp)

TEST(AdFacadeTest, RewardByNameArrivesAfterTheHostReportsSuccess) {
    AdTestWorld t;
    RewardTarget& player = MakeTarget(t.world, "Player");
    AdService::Of(t.world).ShowRewardAD("Player", "Revive");  // as Stats asks for a revive
    ASSERT_EQ(t.host->CountOf("ShowRewardedVideoAd"), 1u);
    EXPECT_EQ(t.host->calls.back().args, std::vector<std::string>{"0218414506729"});
    EXPECT_EQ(player.revives, 0) << "nothing before the host reports";

    t.host->Report("0218414506729");
    EXPECT_EQ(player.revives, 0) << "host messages wait for the main thread's next frame";
    t.Step();
    EXPECT_EQ(player.revives, 1);

    // A second report for the same request runs it again (the registration stays) ...
    t.host->Report("0218414506729", "OnFullScreeAdSuccess");
    t.Step();
    EXPECT_EQ(player.revives, 2);
    // ... a report for another id, or an empty one, runs nothing.
    t.host->Report("other");
    // Both reports are queued before one step. Each logs its own failure, with a placeholder where
    // the id is empty, and the count stays at 2.
    t.host->Report("");
    t.Step();
    EXPECT_EQ(player.revives, 2);
    EXPECT_TRUE(t.log.Contains("发放奖励other失败."));
    EXPECT_TRUE(t.log.Contains("发放奖励【null or empty】失败."));
}

TEST(AdFacadeTest, OnlyTheLatestRequestIsPaid) {
    AdTestWorld t;
    RewardTarget& player = MakeTarget(t.world, "Player");
    RewardTarget& card = MakeTarget(t.world, "Card");
    ADManager::Instance::ShowRewardAD("Player", "Revive");
    t.log.Clear();
    // Both requests use the same id, so this one must unregister the player's reward before
    // registering the card's. Otherwise the single report below could pay the wrong target.
    ADManager::Instance::ShowRewardAD("Card", "AddHp");
    EXPECT_TRUE(t.log.Contains("event:0218414506729 unregister <color=#00FF00FF>success</color>"));
    EXPECT_TRUE(t.log.Contains("<color=#00FFFFFF>event:0218414506729 register <color=#00FF00FF>success</color></color>"));
    t.host->Report("0218414506729");
    t.Step();
    EXPECT_EQ(player.revives, 0);
    EXPECT_EQ(card.hps, 1);
}

TEST(AdFacadeTest, SimulatedRewardsPayInsideTheRequest) {
    AdTestWorld t;
    RewardTarget& player = MakeTarget(t.world, "Player");
    // With simulation on, the reward is paid before ShowRewardAD returns, so no report or step is
    // needed. The target must therefore be registered before the payment is made.
    t.ad->SetSimulatedRewards(true);
    ADManager::Instance::ShowRewardAD("Player", "Revive");
    EXPECT_EQ(player.revives, 1);
    EXPECT_EQ(t.host->CountOf("ShowRewardedVideoAd"), 0u) << "no advert is shown";
    EXPECT_TRUE(t.log.Contains("模拟发送奖励，参数:0218414506729."));

    // The box reward video carries one empty argument, which the receiver refuses.
    AdUtils::BaoXiangReward();
    EXPECT_TRUE(t.log.Contains("发放奖励【null or empty】失败."));
    EXPECT_EQ(player.revives, 1);
}

TEST(AdFacadeTest, RewardManagerActionRunsOncePerRequest) {
    AdTestWorld t;
    int runs = 0;
    RewardManager::ShowRewardAD([&] { ++runs; });
    // The manager's object is found by name, and that name is the GUID constant.
    ASSERT_NE(t.world.Find(RewardManager::GUID), nullptr);
    t.host->Report("0218414506729");
    t.host->Report("0218414506729");
    t.Step();
    EXPECT_EQ(runs, 1) << "the action is taken by the first report";
    // Adding 10 tells the two actions apart: 1 + 10 gives 11, while a first action left registered
    // would bring the total to 12.
    RewardManager::ShowRewardAD([&] { runs += 10; });
    t.host->Report("0218414506729");
    t.Step();
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(t.world.FindObjectsOfType<RewardManager>().size(), 1u) << "its object is made once";
}

TEST(AdFacadeTest, InterstitialsAndBoxReachTheirHostMethods) {
    AdTestWorld t;
    // Drops the calls made during setup, so the list below holds just these five requests in
    // order.
    t.host->calls.clear();
    AdService& ads = AdService::Of(t.world);
    ads.ShowBlackAd();
    ads.ShowBox();
    ads.ShowInterstitial();
    ADManager::Instance::ShowWhiteAd();
    t.ad->BaoXiang({std::string("ignored")});
    std::vector<std::string> methods;
    for (const auto& c : t.host->calls) {
        methods.push_back(c.method);
        EXPECT_TRUE(c.args.empty()) << c.method;
    }
    // ShowBlackAd and ShowInterstitial share one host method, while ShowWhiteAd has another.
    // BaoXiang arrives without the argument it was given.
    EXPECT_EQ(methods, (std::vector<std::string>{"ShowInterstitialAd2", "BaoXiang", "ShowInterstitialAd2",
                                                 "ShowInterstitialAd", "BaoXiang"}));
}

TEST(AdFacadeTest, DisablingTheEventManagerReleasesThePendingReward) {
    AdTestWorld t;
    RewardTarget& player = MakeTarget(t.world, "Player");
    ADManager::Instance::ShowRewardAD("Player", "Revive");
    AdEvent::AdEventManager* manager = AdEvent::AdEventManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->transform().GetSiblingIndex(), 0);
    t.log.Clear();
    // Deactivating the manager's object unregisters what is pending, so the later report finds no
    // event and is logged as a failure.
    manager->gameObject().SetActive(false);
    EXPECT_TRUE(t.log.Contains("<color=#FF00FFFF>event:0218414506729 unregister <color=#00FF00FF>success</color></color>"));
    t.host->Report("0218414506729");
    t.Step();
    EXPECT_EQ(player.revives, 0);
    EXPECT_TRUE(t.log.Contains("发放奖励0218414506729失败."));

    manager->gameObject().SetActive(true);
    auto a = AdEvent::AdEventManager::AcquireEvent([] {});
    auto b = AdEvent::AdEventManager::AcquireEvent([] {});
    EXPECT_NE(a->EventId, b->EventId);
    EXPECT_EQ(a->EventId.size(), 36u);
    // Exactly two events also shows that the player's released reward did not come back when the
    // manager was reactivated.
    EXPECT_EQ(manager->events.size(), 2u);
    a->Release();
    EXPECT_EQ(manager->events.size(), 1u);
}

TEST(AdUtilsTest, ColourMarkup) {
    struct Case {
        engine::Color color;
        const char* hex;
    };
    // Each channel is multiplied by 255, cut to a whole number and reduced to its low byte,
    // without rounding or clamping. So 0.5 gives 127.5, then 7F; 2 gives 510, or 1FE, which leaves
    // FE; -1 gives -255, which leaves 01.
    for (const Case& c : {Case{{0, 1, 0, 1}, "00FF00FF"}, Case{{1, 1, 1, 1}, "FFFFFFFF"}, Case{{0, 0, 0, 0}, "00000000"},
                          Case{{0.5f, 0.999f, 0.1f, 1}, "7FFE19FF"}, Case{{2, -1, 0, 1}, "FE0100FF"}}) {
        EXPECT_EQ(AdUtils::ToHexString(c.color), c.hex);
    }
    EXPECT_EQ(AdUtils::SetColor("success", {0, 1, 0, 1}), "<color=#00FF00FF>success</color>");
    EXPECT_EQ(AdUtils::SetSize("x", 14), "<size=14>x</size>");
}

TEST(AdUtilsTest, NoticesShowForTheirTimeAndTheFirstTimerHidesALaterText) {
    AdTestWorld t;
    // The resource root and scene loader must be in place before the first Notify, which builds
    // the panel from the template.
    t.world.resources().SetRoot("assets");  // the notice template of the game
    engine::io::InstallSceneLoader(t.world);
    AdUtils::Notify("first");
    AdEvent::Notification* notice = AdEvent::Notification::Instance();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->obj && notice->text) << "made from Resources/Notification";
    EXPECT_TRUE(notice->obj->activeSelf());
    t.Step(60);  // 1 s
    AdUtils::Notify("second", {1, 0, 0, 1});
    EXPECT_EQ(notice->text->text, "second");
    // 60 + 61 steps of 1/60 s put the clock about 2.02 s after the first notice but only 1.02 s
    // after the second. The second call therefore did not restart the countdown.
    t.Step(61);  // just past 2 s after the first
    EXPECT_FALSE(notice->obj->activeSelf()) << "the first call's timer hides the panel";
    EXPECT_EQ(t.world.FindObjectsOfType<AdEvent::Notification>(true).size(), 1u);
}
