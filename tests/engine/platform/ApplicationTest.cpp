/*
 * Checks which addresses Application agrees to open and how it hands them on, then its pause
 * notices, screen size and quit flag, and the default data path. The first test replaces the
 * opener with a counter, while the next two let OpenURL look for `xdg-open` through PATH. Tests
 * that change PATH or XDG_DATA_HOME put the old value back before they end, because the
 * environment belongs to the whole test process.
 */
#include "engine/platform/Application.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(ApplicationTest, RefusesAddressesThatAreNotOneSafeArgument) {
    struct Case {
        std::string address;
        bool ok;
    };
    // The explicit length 21 covers the 20 characters up to the last slash plus the NUL; without
    // it the string would end at the NUL and be an ordinary, accepted address.
    const Case cases[] = {
        {"market://details?id=com.example.game", true},
        {"market://details?id=", true},
        {"https://example.com/a b?q='x'&r=\"y\";$(id)", true},  // harmless: no shell ever sees it
        {"", false},
        {"-e", false},
        {"--help", false},
        {"https://example.com/\nrm -rf /", false},
        {std::string("https://example.com/\0x", 21), false},
        {"https://example.com/\x1b[2J", false},
        {"https://example.com/\x7f", false},
        {std::string(9000, 'a'), false},
    };
    World world;
    Application app(world);
    int opened = 0;
    app.SetAddressOpener([&](const std::string&) { return ++opened, true; });
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    int expectedOpened = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 40));
        EXPECT_EQ(Application::IsOpenableAddress(c.address), c.ok);
        EXPECT_EQ(app.OpenURL(c.address), c.ok);
        expectedOpened += c.ok;
        EXPECT_EQ(opened, expectedOpened);
    }
    // Eleven cases less three accepted leaves eight refusals, so a refused address logs one
    // warning across both calls.
    EXPECT_EQ(log.Count(LogLevel::Warning), 8u);
}

// The real opener path: a stand-in `xdg-open` first in PATH records the arguments it receives.
TEST(ApplicationTest, OpenerReceivesTheAddressAsOneArgumentWithoutAShell) {
    // A writable array, since mkdtemp replaces the X's in place.
    char tmpl[] = "/tmp/foam-app-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string record = dir + "/args";
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(dir + "/xdg-open");
        // Writing to a `.tmp` file and renaming it means the record appears only when complete, so
        // the polling loop below can't read half of it.
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '" << record << ".tmp'\nmv '"
               << record << ".tmp' '" << record << "'\n";
    }
    fs::permissions(dir + "/xdg-open", fs::perms::owner_all);
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old PATH stays behind the new directory because the script still has to find `mv`.
    setenv("PATH", (dir + ":" + oldPath).c_str(), 1);

    const std::string address = "market://details?id=a;touch " + dir + "/pwned $(touch " + dir + "/pwned2) `id`'\"";
    World world;
    Application app(world);
    EXPECT_TRUE(app.OpenURL(address));
    for (int i = 0; i < 500 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    setenv("PATH", oldPath.c_str(), 1);
    app.EndOfFrame(world);

    std::ifstream in(record);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "[" + address + "]\n");
    EXPECT_FALSE(fs::exists(dir + "/pwned"));
    EXPECT_FALSE(fs::exists(dir + "/pwned2"));
    fs::remove_all(dir);
}

TEST(ApplicationTest, MissingOpenerIsAFailureNotACrash) {
    // posix_spawn learns of a failed exec from its child through memory they share; qemu's user mode
    // runs that child as a plain fork, so there a missing program looks started.
#ifdef FOAM_TEST_EMULATOR
    GTEST_SKIP() << "under an emulator, posix_spawn cannot report a failed exec";
#endif
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent-foam-dir", 1);
    World world;
    Application app(world);
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    // EXPECT, not ASSERT: a failed ASSERT would return before PATH is restored.
    EXPECT_FALSE(app.OpenURL("https://example.com"));
    setenv("PATH", oldPath.c_str(), 1);
    EXPECT_TRUE(log.Contains("xdg-open"));
}

struct PauseCounter final : WorldService {
    void OnApplicationPause(World&, bool paused) override { notices.push_back(paused); }
    std::vector<bool> notices;
};

TEST(ApplicationTest, PauseNoticesAreMergedAndScreenSizeIsKept) {
    World world;
    auto& counter = world.AddService(std::make_unique<PauseCounter>());
    Application& app = Application::Of(world);
    EXPECT_EQ(&Application::Of(world), &app);
    app.SetPaused(true);  // minimise
    app.SetPaused(true);  // and focus loss
    app.SetPaused(false);
    // The second SetPaused(true) changes nothing, so three calls give two notices.
    EXPECT_EQ(counter.notices, (std::vector<bool>{true, false}));

    app.SetScreenSize(720, 1280);
    EXPECT_EQ(app.screenWidth(), 720);
    EXPECT_EQ(app.screenHeight(), 1280);
    app.SetScreenSize(0, -5);
    EXPECT_EQ(app.screenWidth(), 1);

    EXPECT_FALSE(app.quitRequested());
    app.Quit();
    EXPECT_TRUE(app.quitRequested());
}

TEST(ApplicationTest, DefaultDataPathFollowsXdg) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied before setenv, which may invalidate the pointer from getenv; `old` then only tells
    // set from unset.
    std::string saved = old ? old : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(DefaultPersistentDataPath(), "/data/home/foamrun");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_NE(DefaultPersistentDataPath().find("/.local/share/foamrun"), std::string::npos);
    if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace engine
