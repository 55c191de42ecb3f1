// The desktop host: rewards echoed by mode, overlays, queries answered from the settings.
#include "engine/host/DevelopmentHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

using engine::host::DevelopmentAdMode;
using engine::host::DevelopmentHost;
using engine::host::DevelopmentHostSettings;
using engine::host::HostCallError;

// The defaulted comparison lets a test compare whole lists of echoes, order included.
struct Echo {
    std::string object, method, text;
    bool operator==(const Echo&) const = default;
};

// The host keeps a reference to echoes inside its sink, so the vector must be declared before the
// host and outlive it.
DevelopmentHost MakeHost(const char* mode, std::vector<Echo>& echoes) {
    std::string error;
    auto settings = engine::host::ParseDevelopmentAdMode(mode, error);
    EXPECT_TRUE(settings) << error;
    // A mode that does not parse is reported by the EXPECT above, and the test then carries on
    // with default settings instead of reading an empty optional.
    DevelopmentHost host(settings.value_or(DevelopmentHostSettings{}));
    host.SetMessageSink([&echoes](std::string o, std::string m, std::string t) { echoes.push_back({o, m, t}); });
    return host;
}

}  // namespace

TEST(DevelopmentHostTest, RewardedVideoEchoesItsIdByMode) {
    engine::CaptureLogSink log;
    engine::ScopedLogSink scoped(log);
    const Echo reward{"Game Framework", "OnRewardedVideoAdSuccess", "0218414506729"};
    struct Case {
        const char* mode;
        float watch;  // seconds the player watches before anything else happens
        bool close;   // presses the close button afterwards
        bool paid;
    };
    // Watching "delay 2" for 2.5 s pays, closing it after 1 s does not. "skip" never pays however
    // long it is watched, and "delay 0" pays like "instant".
    for (const Case& c : {Case{"instant", 0, false, true}, Case{"delay 2", 2.5f, false, true},
                          Case{"delay 2", 1.0f, true, false}, Case{"skip", 5, false, false},
                          Case{"delay 0", 0, false, true}}) {
        std::vector<Echo> echoes;
        DevelopmentHost host = MakeHost(c.mode, echoes);
        host.Call("ShowRewardedVideoAd", {std::string("0218414506729")});
        // Time passes in half-second updates: a watch of 2.5 gives five, 1.0 gives two, and 0
        // gives none.
        for (float t = 0; t < c.watch; t += 0.5f) host.Update(0.5f);
        if (c.close) host.CloseOverlay();
        host.Update(10);  // an overlay closed early never pays later
        // Comparing the full list also catches a reward paid twice, which a check for its presence
        // would miss.
        EXPECT_EQ(echoes, c.paid ? std::vector<Echo>{reward} : std::vector<Echo>{}) << c.mode << " watch " << c.watch;
        EXPECT_FALSE(host.overlay()) << c.mode;
    }
    EXPECT_TRUE(log.Contains("[dev host] ShowRewardedVideoAd(0218414506729;)"));
    EXPECT_TRUE(log.Contains("closed early"));
}

TEST(DevelopmentHostTest, OverlaysQueriesAndFailures) {
    std::vector<Echo> echoes;
    DevelopmentHost host = MakeHost("delay 3", echoes);
    // Starts a rewarded overlay that still has time to run, so the calls below have something to
    // replace.
    host.Call("ShowRewardedVideoAd", {std::string("id")});
    host.Update(1.0f);
    ASSERT_TRUE(host.overlay());
    EXPECT_TRUE(host.overlay()->rewarded);
    // The delay of 3 s less the 1 s update.
    EXPECT_FLOAT_EQ(host.overlay()->remaining, 2.0f);
    // Each call replaces the overlay of the one before. The first replaces the rewarded video,
    // whose reward is then lost, as the empty echo list further down confirms.
    for (const char* method : {"ShowInterstitialAd2", "BaoXiang", "PrivacyPolicy", "ShowContact"}) {
        host.Call(method, {});
        ASSERT_TRUE(host.overlay()) << method;
        EXPECT_EQ(host.overlay()->method, method);
        EXPECT_FALSE(host.overlay()->rewarded) << "an interstitial takes over the screen: " << method;
    }
    // Well past the 3 s delay, so an overlay that closed on a timer would be gone by now.
    host.Update(10);
    EXPECT_TRUE(host.overlay()) << "closable overlays wait for the close button";
    host.CloseOverlay();
    EXPECT_TRUE(echoes.empty());

    DevelopmentHostSettings settings;
    settings.appType = "-1";
    settings.appLanguage = 7;
    settings.allowQuarnQuit = 1;
    // Settings can be swapped on a running host, and the queries below answer from the new values.
    host.SetSettings(settings);
    EXPECT_EQ(host.CallString("GetAppType", {}), "-1");
    EXPECT_EQ(host.CallInt("GetAppLanguage", {}), 7);
    EXPECT_EQ(host.CallInt("AllowQuarnQuit", {}), 1);
    EXPECT_THROW(host.Call("NoSuchMethod", {}), HostCallError);
    // GetAppType exists with a string result, so asking for an int fails just as an unknown name
    // does.
    EXPECT_THROW(host.CallInt("GetAppType", {}), HostCallError) << "a method is found with its result type";

    int quits = 0;
    host.SetQuitHandler([&] { ++quits; });
    host.Call("Quit", {int32_t{3}});
    EXPECT_EQ(quits, 1);

    // In this mode the ad call throws, and so does a query that was answered a moment ago.
    settings.mode = DevelopmentAdMode::Fail;
    host.SetSettings(settings);
    EXPECT_THROW(host.Call("ShowRewardedVideoAd", {std::string("id")}), HostCallError);
    EXPECT_THROW(host.CallInt("AllowQuarnQuit", {}), HostCallError);
    EXPECT_TRUE(echoes.empty());
}

TEST(DevelopmentHostTest, AdsModeTextIsChecked) {
    // The text must match exactly: the mode is case-sensitive, and a delay needs a plain number
    // with no unit, not negative, not NaN and below 601.
    for (const char* bad : {"", "Instant", "delay", "delay x", "delay -1", "delay 601", "delay 2s", "delay nan"}) {
        std::string error;
        EXPECT_FALSE(engine::host::ParseDevelopmentAdMode(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    std::string error;
    // Fractions of a second are accepted.
    auto s = engine::host::ParseDevelopmentAdMode("delay 1.5", error);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->mode, DevelopmentAdMode::Delay);
    EXPECT_FLOAT_EQ(s->delaySeconds, 1.5f);
}
