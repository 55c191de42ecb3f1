// The advert widgets: service buttons per channel, show-again triggers, the progress-bar box, the
// interstitial countdown and the timed treasure box.
#include "game/ads/APKButton.h"

#include <gtest/gtest.h>

#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AdButtons.h"
#include "game/ads/AutoAdSettings.h"
#include "game/ads/CDInter.h"
#include "game/ads/TreasureBox.h"
#include "game/ads/TreasureBoxManager.h"
#include "tests/game/ads/AdTestWorld.h"

namespace {

// Adds the command receiver and runs one frame, so that it has started before a test sends its
// first message.
struct WidgetWorld : AdTestWorld {
    WidgetWorld() {
        settings = &world.CreateGameObject("Settings").AddComponent<AutoAdSettings>();
        Step();
    }
    // The label child and the button type are in place before the object is activated, because the
    // button writes its caption into that label and picks it by type. The child is created first
    // so that it is child 0, where the test looks for the text.
    APKButton& Button(APKButton::BtnType type) {
        engine::GameObject& o = world.CreateGameObject("Service");
        o.SetActive(false);
        world.CreateGameObject("Label", &o.transform()).AddComponent<engine::Text>();
        o.AddComponent<APKButton>().btnType = type;
        o.SetActive(true);
        return *o.GetComponent<APKButton>();
    }
    AutoAdSettings* settings = nullptr;
};

}  // namespace

TEST(AdWidgetsTest, ServiceButtonsShowPerChannel) {
    WidgetWorld t;
    using T = APKButton::BtnType;
    // The order here is the order of the shown array in each case: index 0 is the first button,
    // index 3 the last.
    APKButton* buttons[] = {&t.Button(T::注销账号), &t.Button(T::更多精彩), &t.Button(T::联系客服), &t.Button(T::隐私政策)};
    EXPECT_EQ(buttons[3]->gameObject().transform().GetChild(0).gameObject().GetComponent<engine::Text>()->text, "隐私政策");
    struct Case {
        const char* channel;
        bool shown[4];
    };
    // One world runs through all the channels in turn, so each row also proves that buttons hidden
    // by the row before come back. From Hw to Oppo, for example, button 0 goes off while buttons 1
    // and 2 come on.
    for (const Case& c : {Case{"Hw", {true, false, false, true}}, Case{"Oppo", {false, true, true, true}},
                          Case{"Vivo", {false, false, true, true}}, Case{"Xm", {false, false, false, true}},
                          Case{"Harmony", {false, false, false, true}}, Case{"Google", {false, false, false, false}},
                          Case{"999", {false, false, false, false}}}) {
        // The warning is looked up by text in the whole log, so entries of earlier channels are
        // dropped first.
        t.log.Clear();
        t.settings->Receiver(std::string("SetPlatform ") + c.channel);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(buttons[i]->gameObject().activeSelf(), c.shown[i]) << c.channel << " button " << i;
        // Button 3 is shown on every supported channel in the table, so its absence marks the
        // channels that must log the warning instead.
        bool unsupported = !c.shown[3];
        EXPECT_EQ(t.log.Contains(std::string("不支持自动设置的平台 :") + c.channel), unsupported) << c.channel;
    }
    t.settings->Receiver("SetPlatform Oppo");
    // Switching the channel may itself call the host; only the calls made by the clicks are to be
    // compared.
    t.host->calls.clear();
    // Button 0 is hidden on this channel, yet its click is tested as well: OnClick is called
    // directly and does not depend on the object being active.
    for (APKButton* b : buttons) b->OnClick();
    std::vector<std::string> methods;
    for (const auto& call : t.host->calls) methods.push_back(call.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"CleanPackageData", "MoreWonderful", "ShowContact", "PrivacyPolicy"}));
}

TEST(AdWidgetsTest, ShowAgainTriggersSkipTheirScenesLoad) {
    AdTestWorld t;
    t.world.SetBuildList({{"Game", "game.json"}});
    // The loader creates the trigger while the scene is loading, so its first activation belongs
    // to the load. That is the one activation that must not ask for an advert.
    t.world.SetSceneLoader([](engine::World& w, engine::Scene&, const std::string&, std::string&) {
        w.CreateGameObject("Trigger").AddComponent<ShowBox>();
        return true;
    });
    ASSERT_NE(t.world.LoadSceneNow(0, engine::LoadSceneMode::Additive), nullptr);
    EXPECT_EQ(t.host->CountOf("BaoXiang"), 0u) << "not on its scene's load";
    engine::GameObject* trigger = t.world.Find("Trigger");
    ASSERT_NE(trigger, nullptr);
    // Off and on again gives the trigger a second activation, this time outside any load, and
    // exactly one request must follow.
    trigger->SetActive(false);
    trigger->SetActive(true);
    EXPECT_EQ(t.host->CountOf("BaoXiang"), 1u) << "shown again";

    engine::GameObject& kept = t.world.CreateGameObject("Kept");
    t.world.DontDestroyOnLoad(kept);
    // Switched off before the component is added, so the trigger's first activation is the
    // SetActive(true) below. Two activations follow in all, and both count because this object did
    // not come with a loading scene.
    kept.SetActive(false);
    kept.AddComponent<ShowBlackAd>();
    kept.SetActive(true);
    kept.SetActive(false);
    kept.SetActive(true);
    EXPECT_EQ(t.host->CountOf("ShowInterstitialAd2"), 2u) << "a persistent trigger fires on every activation";
}

TEST(AdWidgetsTest, ProgressBarBoxPaysAtHalfFull) {
    // The second value covers an empty bar: with a maximum of 0 the half mark is 0 too, so the box
    // must finish on the first frame without a click.
    for (float maxValue : {10.0f, 0.0f}) {
        AdTestWorld t;
        t.ad->SetSimulatedRewards(true);  // the box video is then delivered (and refused: it has no id)
        engine::GameObject& box = t.world.CreateGameObject("Box");
        // Kept off until the slider and the maximum are assigned, so the manager does not start
        // with its default values.
        box.SetActive(false);
        engine::Slider& slider = t.world.CreateGameObject("Bar", &box.transform()).AddComponent<engine::Slider>();
        auto& manager = box.AddComponent<TreasureBoxManager>();
        manager.BoxSlider = &slider;
        manager.MaxValue = maxValue;
        box.SetActive(true);
        t.Step();
        if (maxValue > 0) {
            EXPECT_FALSE(manager.IsFinish);
            // Each click adds to the bar and each frame drains a little. Four clicks stay below
            // the half mark of 5; the two further ones bring the total to six, which leaves enough
            // after the drain to pass it.
            for (int i = 0; i < 4; ++i) manager.OnClickOpenBox();
            t.Step();
            EXPECT_FALSE(manager.IsFinish) << "4 of 10, less the drain";
            EXPECT_LT(slider.value, 4.0f);
            manager.OnClickOpenBox();
            manager.OnClickOpenBox();
            t.Step();
        }
        EXPECT_TRUE(manager.IsFinish) << "max " << maxValue;
        EXPECT_FALSE(box.activeSelf());
        // The simulated reward is sent with an empty id, which is why nothing stands between the
        // colon and the full stop. The next message shows that an empty id is refused.
        EXPECT_TRUE(t.log.Contains("模拟发送奖励，参数:."));
        EXPECT_TRUE(t.log.Contains("发放奖励【null or empty】失败."));
    }
}

TEST(AdWidgetsTest, InterstitialCountdownCountsBelowZero) {
    AdTestWorld t;
    engine::GameObject& cd = t.world.CreateGameObject("CD");
    cd.SetActive(false);
    engine::Text& label = t.world.CreateGameObject("Label", &cd.transform()).AddComponent<engine::Text>();
    t.world.CreateGameObject("Fill", &cd.transform()).AddComponent<engine::Image>();
    cd.AddComponent<CDInter>();
    cd.SetActive(true);
    std::vector<std::string> shown;
    // One frame at a time, so that no change of the label can be skipped over.
    for (int frame = 0; frame < 7 * 60 - 1; ++frame) {  // just under 7 s
        t.Step();
        // Stores a text only when it differs from the last one stored. About 419 frames shrink to
        // six entries, and a label that jumped back would show up as an extra entry.
        if (shown.empty() || shown.back() != label.text) shown.push_back(label.text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"4s", "3s", "2s", "1s", "0s", "-1s"}));
    EXPECT_TRUE(t.log.Contains("Heslo"));
}

TEST(AdWidgetsTest, TreasureBoxTimersAndPanels) {
    WidgetWorld t;
    engine::GameObject& holder = t.world.CreateGameObject("TreasureBox");
    holder.SetActive(false);
    // The order of creation matters: the panel is chosen by child index, 0 for landscape and 1 for
    // portrait.
    t.world.CreateGameObject("Landscape", &holder.transform());
    t.world.CreateGameObject("Portrait", &holder.transform());
    TreasureBox& box = holder.AddComponent<TreasureBox>();
    box.boxEnabled = true;
    box.adEnabled = true;
    holder.SetActive(true);
    t.Step();
    EXPECT_EQ(box.boxPanel.get(), &holder.transform().GetChild(0).gameObject()) << "1280×720 is landscape";
    box.ShowBoxHanler();
    EXPECT_TRUE(box.boxPanel->activeSelf());
    // The box is open at this point, so the change has to do two things: point boxPanel at the
    // other child and hide the one that was showing.
    t.settings->Receiver("SetOrientation 1");
    EXPECT_EQ(box.boxPanel.get(), &holder.transform().GetChild(1).gameObject());
    EXPECT_FALSE(holder.transform().GetChild(0).gameObject().activeSelf());

    // Drops the calls made while the panels were tested, so the counts below belong to the timers
    // alone.
    t.host->calls.clear();
    // Coarse steps of 0.25 s cover 200 s in 800 steps instead of 12000 frames. The next advert
    // would be due at 225 s and stays outside the run.
    for (int i = 0; i < 4 * 200; ++i) t.world.Step(0.25f);  // 200 s: ads at 45, 90, 135, 180; the box at 180
    EXPECT_EQ(t.host->CountOf("ShowInterstitialAd2"), 4u);
    EXPECT_EQ(t.host->CountOf("BaoXiang"), 1u);
}
