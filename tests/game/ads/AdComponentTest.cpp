// The advert component's bridges: choice per app platform, the app-type window, quit, Harmony's
// requests that stay on the phone, and how failed host calls are reported.
#include "game/ads/AdComponent.h"

#include <gtest/gtest.h>

#include "game/platform/PlatformAndroid.h"
#include "game/platform/PlatformHarmony.h"
#include "engine/platform/Application.h"
#include "tests/game/ads/AdTestWorld.h"

// Checks how the advert component turns its settings and the host's answers into behaviour.
// AdTestWorld supplies the component, a searchable log and a host whose answers are set by method
// name and whose received calls are recorded. A changed app platform reaches the bridge through
// Init(), so the setter comes first and Init() after it. Log and calls are cleared before exact
// counts, since setup leaves entries of its own.
TEST(AdComponentTest, InitLogsSettingsAndPicksTheBridgeForTheAppPlatform) {
    AdTestWorld t;
    for (const char* line : {"白包：True", "模拟发送奖励：False", "当前游戏发布平台：Android", "当前游戏运营平台：Hw",
                             "添加NativeMsgReceiver到Game Framework."})
        EXPECT_TRUE(t.log.Contains(line)) << line;
    EXPECT_NE(dynamic_cast<PlatformAndroid*>(t.ad->CurrentGamePlatform()), nullptr);

    struct Case {
        AppPlatform app;
        bool harmony;
    };
    for (const Case& c : {Case{AppPlatform::Pc, false}, Case{AppPlatform::Harmony, true},
                          Case{AppPlatform::Android, false}, Case{static_cast<AppPlatform>(7), false}}) {
        t.ad->SetCurrentAppPlatform(c.app);
        t.ad->Init();
        EXPECT_EQ(dynamic_cast<PlatformHarmony*>(t.ad->CurrentGamePlatform()) != nullptr, c.harmony)
            << AppPlatformName(c.app);
        EXPECT_NE(t.ad->CurrentGamePlatform(), nullptr);
    }
    // Holds the bridge made for the last case, 7. Comparing addresses shows that Init() kept the
    // same object, where a type check would also accept a new one of the same kind.
    IPlatform* before = t.ad->CurrentGamePlatform();
    t.ad->SetCurrentAppPlatform(AppPlatform::Ios);
    t.ad->Init();
    EXPECT_EQ(t.ad->CurrentGamePlatform(), before) << "Ios keeps the bridge it has";
    EXPECT_TRUE(t.log.Contains("已有NativeMsgReceiver,无需再次添加."));
    // Init() has run for four cases and for Ios by now, and must not have added a second receiver.
    EXPECT_EQ(t.world.FindObjectsOfType<Kelvanor::NativeMsgReceiver>(true).size(), 1u);
    t.ad->SetCurrentGamePlatformType(static_cast<GamePlatform>(999));
    t.ad->Init();
    EXPECT_TRUE(t.log.Contains("当前游戏运营平台：999"));
}

TEST(AdComponentTest, AppTypeIsAskedOnlyDuringTheFirstThirtySeconds) {
    AdTestWorld t;
    t.host->texts["GetAppType"] = "-1";
    t.ad->Init();
    EXPECT_EQ(t.ad->GetAppType(), -1);
    EXPECT_TRUE(t.ad->IsSea());
    EXPECT_FALSE(t.ad->IsFreeApp());
    // Changing the answer between calls shows that inside the window the host is asked again and
    // no cached value hides the new text.
    t.host->texts["GetAppType"] = "abc";
    EXPECT_EQ(t.ad->GetAppType(), 0) << "an answer that is no number counts as 0";
    t.host->texts["GetAppType"] = "-1";
    EXPECT_EQ(t.ad->GetAppType(), -1);

    t.world.Step(29.0f);
    EXPECT_EQ(t.ad->GetAppType(), -1) << "still inside the window";
    t.world.Step(11.0f);  // 40 seconds after start
    // Counted before the late calls, so the comparison at the end covers both the cached answer
    // and the new bridge's 0.
    size_t asked = t.host->CountOf("GetAppType");
    EXPECT_EQ(t.ad->GetAppType(), -1) << "the answer cached in the window";
    t.ad->Init();  // a refresh replaces the bridge
    // The cached -1 went with the old bridge and the new one may no longer ask, so it falls back
    // to 0, which counts as a free app.
    EXPECT_EQ(t.ad->GetAppType(), 0);
    EXPECT_TRUE(t.ad->IsFreeApp());
    EXPECT_EQ(t.host->CountOf("GetAppType"), asked) << "the host is not asked after the window";
}

TEST(AdComponentTest, FailedHostCallsAreLoggedAndReportFalse) {
    AdTestWorld t;
    t.host->ints.erase("AllowQuarnQuit");
    EXPECT_TRUE(t.ad->AllowQuarnQuit()) << "a missing method answers 0, which allows quitting";
    EXPECT_TRUE(t.log.Contains("调用Android层参数为【空】的方法【AllowQuarnQuit】时发生错误：NoSuchMethodError: AllowQuarnQuit"));
    EXPECT_TRUE(t.log.Contains("允许Quarn退出？：True，返回值为：0"));
    EXPECT_TRUE(t.ad->Quit());
    EXPECT_TRUE(engine::Application::Of(t.world).quitRequested());

    t.host->failCalls = true;
    t.log.Clear();
    // Each argument is logged as text plus a semicolon, so "a" and 2 become "a;2;".
    EXPECT_FALSE(t.ad->ShowOpenReward({std::string("a"), int32_t{2}}));
    ASSERT_EQ(t.log.entries().size(), 1u);
    EXPECT_EQ(t.log.entries()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(t.log.entries()[0].text, "调用Android层参数为【a;2;】的方法【ShowOpenReward】时发生错误：host down");

    // Harmony: errors are plain log lines, and six requests never reach the host.
    t.ad->SetCurrentAppPlatform(AppPlatform::Harmony);
    t.ad->Init();
    t.log.Clear();
    t.host->calls.clear();
    // failCalls is still on, so a true result here cannot come from the host.
    EXPECT_TRUE(t.ad->ShowRewardedVideoAd({std::string("0218414506729")}));
    EXPECT_TRUE(t.ad->ShowInterstitialAd({}));
    EXPECT_TRUE(t.ad->ShowInterstitialAd2({}));
    EXPECT_TRUE(t.ad->PrivacyPolicy({}));
    EXPECT_TRUE(t.host->calls.empty());
    EXPECT_FALSE(t.ad->MoreWonderful({}));
    EXPECT_EQ(t.log.Count(engine::LogLevel::Warning), 0u);
    EXPECT_TRUE(t.log.Contains("的方法【MoreWonderful】时发生错误：host down"));
}

TEST(AdComponentTest, QuitWhenTheHostKeepsTheAppSendsTheLanguage) {
    AdTestWorld t;
    ASSERT_NE(Kelvanor::GameEntry::Localization(), nullptr);
    EXPECT_EQ(Kelvanor::GameEntry::Localization()->Language, Kelvanor::Language::ChineseSimplified)
        << "taken from the host at start";
    t.host->ints["AllowQuarnQuit"] = 1;
    t.host->calls.clear();
    EXPECT_TRUE(t.ad->Quit());
    EXPECT_FALSE(engine::Application::Of(t.world).quitRequested());
    ASSERT_EQ(t.host->calls.size(), 2u);
    EXPECT_EQ(t.host->calls[1].method, "Quit");
    EXPECT_EQ(t.host->calls[1].args, std::vector<std::string>{"1"});
    // An empty argument list gets a word of its own, the one also seen in the AllowQuarnQuit
    // failure message.
    EXPECT_EQ(PlatformAndroid::GetArgsStr({}), "空");
}
