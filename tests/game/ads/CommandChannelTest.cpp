// The host's command lines: cutting, the command word, argument splitting, per-line failure, the
// refresh after every message and what it re-arranges.
#include "game/ads/AutoAdSettings.h"

#include <gtest/gtest.h>

#include "engine/platform/Application.h"
#include "game/ads/CmdManager.h"
#include "game/ads/EyeManager.h"
#include "game/platform/PlatformHarmony.h"
#include "tests/game/ads/AdTestWorld.h"

namespace {

// Holds a command receiver, an eye-care panel and a refresh counter, all past their first frame.
// The counter and the log are cleared at the end, so a test sees only what its own messages cause.
struct ChannelWorld : AdTestWorld {
    ChannelWorld() {
        // Set before the components exist, because they take their starting orientation from the
        // screen. This is why the table below expects orientation 1 wherever no command changes
        // it.
        engine::Application::Of(world).SetScreenSize(720, 1280);  // a phone held upright
        engine::GameObject& s = world.CreateGameObject("Settings holder");
        settings = &s.AddComponent<AutoAdSettings>();
        engine::GameObject& eyeObject = world.CreateGameObject("EyeCare");
        // The child order is the contract with the eye manager: the orientation number is used as
        // the child index, so landscape must be child 0 and portrait child 1.
        world.CreateGameObject("Landscape", &eyeObject.transform());
        world.CreateGameObject("Portrait", &eyeObject.transform());
        eye = &eyeObject.AddComponent<APK::EyeManager>();
        refreshes = AutoAdSettings::OnRefresh.AddListener([this] { ++refreshCount; });
        Step();
        // The first frame already refreshes once from the configured values; without the reset the
        // tests would count that one too.
        refreshCount = 0;
        log.Clear();
    }
    // OnRefresh is static and outlives this world. The listener captures this, so leaving it
    // registered would make a later test's refresh write into a destroyed object.
    ~ChannelWorld() { AutoAdSettings::OnRefresh.RemoveListener(refreshes); }

    // Counts failed lines, not failed messages: each bad line logs its own error. Other errors are
    // ignored because of the prefix.
    size_t InvalidTokens() const {
        size_t n = 0;
        for (const auto& e : log.entries()) n += e.level == engine::LogLevel::Error && e.text.starts_with("Invalid token : ");
        return n;
    }

    AutoAdSettings* settings = nullptr;
    APK::EyeManager* eye = nullptr;
    engine::ListenerId refreshes = 0;
    int refreshCount = 0;
};

}  // namespace

TEST(CommandChannelTest, GrammarTable) {
    // A message followed by the state expected after it. Fields that the message does not touch
    // must keep their starting values: Hw, orientation 1, both switches off.
    struct Case {
        const char* message;
        GamePlatform platform;
        int orientation;
        bool simulated;
        bool eye;
        size_t invalid;
    };
    const GamePlatform Hw = GamePlatform::Hw;
    // The row that starts with "SetOrientation 0" shows the per-line rule: its first line sets 0,
    // "Bogus" and "SetOrientation x" fail and count 2, and "Reward True" still runs. Command words
    // and platform names are case-sensitive, True and False are not. A number is taken as a
    // platform even when no name belongs to it, as 999 shows.
    const Case cases[] = {
        {"", Hw, 1, false, false, 0},
        {"\r\n\n\r\r\n", Hw, 1, false, false, 0},
        {"SetPlatform Harmony\r\nReward True", GamePlatform::Harmony, 1, true, false, 0},
        {"SetPlatform 108", GamePlatform::Harmony, 1, false, false, 0},
        {"SetPlatform harmony", Hw, 1, false, false, 1},
        {"setplatform Oppo", Hw, 1, false, false, 1},
        {"SetPlatform 999\n", static_cast<GamePlatform>(999), 1, false, false, 0},
        {"SetPlatform ", Hw, 1, false, false, 1},
        {"SetPlatform Oppo Vivo", Hw, 1, false, false, 1},
        {"Reward true", Hw, 1, true, false, 0},
        {"Reward yes", Hw, 1, false, false, 1},
        {"EyePanel tRuE", Hw, 1, false, true, 0},
        {"EyePanel True False", Hw, 1, false, false, 1},
        {"SetOrientation 0\nBogus\nSetOrientation x\r\nReward True", Hw, 0, true, false, 2},
        {"SetOrientation  0", Hw, 1, false, false, 1},  // two spaces: an empty first argument and a second
        {"SetOrientation 99999999999", Hw, 1, false, false, 1},
        {"Reward True \n", Hw, 1, false, false, 1},     // the trailing space adds an empty argument
    };
    for (const Case& c : cases) {
        // A new world for each row, since a platform or reward setting left by one row would carry
        // over into the next.
        ChannelWorld t;
        t.settings->Receiver(c.message);
        SCOPED_TRACE(testing::Message() << "message \"" << c.message << "\"");
        EXPECT_EQ(t.settings->platform, c.platform);
        EXPECT_EQ(static_cast<int>(t.settings->orientation), c.orientation);
        EXPECT_EQ(t.ad->SimulatedRewards(), c.simulated);
        EXPECT_EQ(t.ad->RewardIconEnable(), c.simulated ? false : t.ad->RewardIconEnable());
        EXPECT_EQ(t.eye->Enabled, c.eye);
        EXPECT_EQ(t.InvalidTokens(), c.invalid);
        EXPECT_EQ(t.refreshCount, 1) << "one refresh per message, after every line";
        EXPECT_EQ(t.ad->CurrentGamePlatformType(), c.platform) << "the refresh copies the channel";
    }
}

TEST(CommandChannelTest, LogsOfQueriesAndFailures) {
    ChannelWorld t;
    // A command word with no argument is a query: it logs the current value and changes nothing.
    // This differs from "SetPlatform " in the table, where the trailing space makes an empty
    // argument and the line fails.
    t.settings->Receiver("SetPlatform\nReward\nEyePanel\nSetOrientation");
    EXPECT_TRUE(t.log.Contains("Current Platform:Hw"));
    EXPECT_TRUE(t.log.Contains("False\nTrue 表示直接发放奖励，无激励角标;False 反之"));
    EXPECT_EQ(t.InvalidTokens(), 0u);

    // The first line has one argument too many and throws; the exception is caught for that line
    // only, so the second line still takes effect.
    t.settings->Receiver("EyePanel True False\nReward False");
    EXPECT_TRUE(t.log.Contains(
        "Invalid token : EyePanel True False\n AdEvent::CmdException: Exception of type 'AdEvent.CmdException' was thrown."));
    EXPECT_TRUE(t.ad->RewardIconEnable()) << "the line after a failing one still runs";

    // The number has no enumerator, so the log shows it as digits, and the build platform falls
    // back to Android.
    t.settings->Receiver("SetPlatform 999");
    EXPECT_TRUE(t.log.Contains("设置当前发布平台为：Android"));
    EXPECT_TRUE(t.log.Contains("当前游戏运营平台：999"));
    t.settings->Receiver("SetPlatform");
    EXPECT_TRUE(t.log.Contains("Current Platform:999"));
}

TEST(CommandChannelTest, HarmonyChannelRefreshesToTheHarmonyBridge) {
    ChannelWorld t;
    // The host addresses an object called "AutoAdSettings", while the fixture created it as
    // "Settings holder". The message arrives only because the component renames its object.
    t.host->Command("SetPlatform Harmony\r\nReward True");  // through the host, as the phone sends it
    EXPECT_EQ(t.refreshCount, 0) << "delivered on the next frame";
    t.Step();
    EXPECT_EQ(t.refreshCount, 1);
    EXPECT_EQ(t.ad->CurrentAppPlatform(), AppPlatform::Harmony);
    // The refresh replaces the bridge object itself and not just the stored platform value, so the
    // concrete type is checked.
    EXPECT_NE(dynamic_cast<PlatformHarmony*>(t.ad->CurrentGamePlatform()), nullptr);
    EXPECT_TRUE(t.log.Contains("设置当前发布平台为：Harmony"));
}

TEST(CommandChannelTest, ConfiguredChannelGoesThroughTheSamePathAtStart) {
    AdTestWorld t;
    engine::GameObject& holder = t.world.CreateGameObject("Ads");
    // The platform must be set before the component wakes up, as a scene file would do it; only
    // then does the first frame apply Oppo without any command.
    holder.SetActive(false);
    holder.AddComponent<AutoAdSettings>().platform = GamePlatform::Oppo;
    holder.SetActive(true);
    EXPECT_EQ(holder.name(), "AutoAdSettings") << "renamed to the name the host addresses";
    t.Step();
    EXPECT_EQ(t.ad->CurrentGamePlatformType(), GamePlatform::Oppo);
    EXPECT_TRUE(t.log.Contains("当前游戏运营平台：Oppo"));

    // A copy in a later scene removes itself; the first keeps its values.
    t.world.CreateGameObject("Second").AddComponent<AutoAdSettings>().platform = GamePlatform::Vivo;
    t.Step();
    // The search includes inactive objects, so a copy that was merely switched off would still be
    // counted.
    EXPECT_EQ(t.world.FindObjectsOfType<AutoAdSettings>(true).size(), 1u);
    EXPECT_EQ(AutoAdSettings::Instance->platform, GamePlatform::Oppo);
    EXPECT_EQ(t.ad->CurrentGamePlatformType(), GamePlatform::Oppo);
}

TEST(CommandChannelTest, EyeCarePanelFollowsOrientationAndTimers) {
    ChannelWorld t;
    engine::Transform& eyeRoot = t.eye->transform();
    EXPECT_EQ(t.eye->eyePanel.get(), &eyeRoot.GetChild(1).gameObject()) << "an upright screen starts in portrait";
    t.settings->Receiver("SetOrientation 0");
    EXPECT_EQ(t.eye->eyePanel.get(), &eyeRoot.GetChild(0).gameObject());

    t.eye->ShowEye();
    EXPECT_TRUE(eyeRoot.GetChild(0).gameObject().activeSelf());
    // An empty message holds no command, but it still ends in a refresh, and that alone must close
    // the panel.
    t.settings->Receiver("");
    EXPECT_FALSE(eyeRoot.GetChild(0).gameObject().activeSelf()) << "a refresh hides the visible panel";

    // The eye object has only children 0 and 1, so index 5 finds nothing and the panel pointer
    // must become null instead of keeping the old panel.
    t.settings->Receiver("SetOrientation 5");
    EXPECT_EQ(t.eye->eyePanel.get(), nullptr) << "no panel for an orientation without a child";
    t.settings->Receiver("SetOrientation 1");

    // Reminders at 180 s and then every 120 s; only an enabled one shows the panel and an advert.
    t.host->calls.clear();
    t.log.Clear();
    // Only the reminder at 180 s falls into this run. It logs "RepeatEye", but the panel is not
    // enabled, so nothing is shown.
    for (int i = 0; i < 800; ++i) t.world.Step(0.25f);  // 200 s
    EXPECT_TRUE(t.log.Contains("RepeatEye"));
    EXPECT_FALSE(t.log.Contains("ShowEye"));
    t.settings->Receiver("EyePanel True");
    // These 400 steps add 100 s and take the clock from 200 s to 300 s. One reminder falls due in
    // that span, at 180 + 120 = 300 s, hence exactly one advert below.
    for (int i = 0; i < 400; ++i) t.world.Step(0.25f);  // 300 s
    EXPECT_TRUE(t.log.Contains("ShowEye"));
    EXPECT_TRUE(eyeRoot.GetChild(1).gameObject().activeSelf());
    EXPECT_EQ(t.host->CountOf("ShowInterstitialAd2"), 1u);
}
