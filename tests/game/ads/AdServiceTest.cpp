// The advert requests of a world: the null service until a facade is installed, one service per world.
#include "game/ads/AdService.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "game/ads/NullAdService.h"
#include "game/state/Stats.h"
#include "game/ui/UIManager.h"
#include "tests/game/state/StateTestWorld.h"

namespace {

// One counter serves all four requests, so a test can tell that a request reached this facade, but
// not which kind it was.
class CountingAds final : public AdService {
public:
    void ShowRewardAD(const std::string&, const std::string&) override { ++requests; }
    void ShowBox() override { ++requests; }
    void ShowBlackAd() override { ++requests; }
    void ShowInterstitial() override { ++requests; }
    int requests = 0;
};

// The object stays inactive until tipText is set, so the manager never becomes active without its
// label. The label lives on an object of its own and is not switched off with the manager.
UIManager& MakeUi(engine::World& w) {
    engine::GameObject& o = w.CreateGameObject("UIManager");
    o.SetActive(false);
    UIManager& ui = o.AddComponent<UIManager>();
    ui.tipText = &w.CreateGameObject("Tip").AddComponent<engine::Text>();
    o.SetActive(true);
    return ui;
}

TEST(AdServiceTest, WithoutAFacadeEveryRequestSaysAdvertsAreNotAvailableAndPaysNothing) {
    StateTestWorld t;
    engine::World& w = t.world();
    UIManager& ui = MakeUi(w);
    engine::GameObject& character = w.CreateGameObject("Player");
    character.AddComponent<Stats>().player = true;
    t.Step();
    Stats& stats = *character.GetComponent<Stats>();
    ASSERT_EQ(stats.hp, 3);

    AdService& ads = AdService::Of(w);
    EXPECT_NE(dynamic_cast<NullAdService*>(&ads), nullptr);
    const std::vector<std::function<void()>> requests = {
        [&] { ads.ShowRewardAD("Player", "AddHp2"); }, [&] { ads.ShowBox(); }, [&] { ads.ShowBlackAd(); },
        [&] { ads.ShowInterstitial(); }};
    for (size_t i = 0; i < requests.size(); ++i) {
        // All four requests show the same tip, so without this reset the text left by one request
        // would let the next pass without showing anything.
        ui.HideTipText();
        requests[i]();
        EXPECT_EQ(ui.tipText->text, NullAdService::UnavailableTip) << "request " << i;
    }
    t.Step(180);
    EXPECT_EQ(stats.hp, 3) << "no reward arrives";
    EXPECT_EQ(ui.tipText->text, "") << "the tip goes after its time";
}

TEST(AdServiceTest, AnInstalledFacadeServesOnlyItsOwnWorld) {
    StateTestWorld a, b;
    auto counting = std::make_unique<CountingAds>();
    // Taken before the move, because Install takes over the ownership and leaves the unique_ptr
    // empty. The pointer is only used while world a is alive.
    CountingAds* facade = counting.get();
    AdService::Install(a.world(), std::move(counting));
    EXPECT_EQ(&AdService::Of(a.world()), facade);
    AdService::Of(a.world()).ShowBox();
    EXPECT_EQ(facade->requests, 1);
    EXPECT_NE(dynamic_cast<NullAdService*>(&AdService::Of(b.world())), nullptr);
    AdService::Of(b.world()).ShowBox();  // no UI manager in that world: nothing to show, nothing breaks
    // The count is still 1 from world a's own ShowBox, so the request made in world b did not leak
    // into the other world's facade.
    EXPECT_EQ(facade->requests, 1);
}

}  // namespace
