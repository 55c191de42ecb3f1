// The foamrun program run in-process the way CI and players run it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/support/TempDir.h"

namespace {

using TempDir = test_support::TempDir;

// Calls the program's entry point in this process and returns its exit status. `args` is taken by
// value because the program name is put in front and RunApp receives writable pointers into these
// strings. The pointers are collected after the insert, which may move the strings, and stay valid
// until the call returns.
int RunFoamrun(std::vector<std::string> args) {
    args.insert(args.begin(), "foamrun");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return foam::RunApp(static_cast<int>(argv.size()), argv.data());
}

// A missing or broken dump makes parse throw, which gtest reports as a failed test.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream f(path);
    return nlohmann::json::parse(f);
}

// The result points into `dump`, so the caller has to keep that alive; nullptr means no object has
// this exact path.
const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

}  // namespace

TEST(HeadlessRun, BadFlagsExitWithStatusTwoAndTheUsageLine) {
    for (auto args : {std::vector<std::string>{"--bogus"}, std::vector<std::string>{"--frames", "x"}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunFoamrun(args), 2) << args[0];
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind("foamrun: ", 0), 0u) << err;
        EXPECT_NE(err.find(args[0]), std::string::npos) << "the reason names the flag: " << err;
        EXPECT_NE(err.find("\nusage: foamrun [--headless]"), std::string::npos) << err;
    }
}

TEST(HeadlessRun, RunsFramesAndLeavesTheStoreInTheSaveFolder) {
    TempDir dir;
    std::string save = dir.path + "/save";
    // The test does not create `save`, so the run has to make the folder itself. The frame count
    // is what ends the run: 300 frames at the default 1/60 s are 5 s of game time.
    EXPECT_EQ(RunFoamrun({"--headless", "--frames", "300", "--save-dir", save}), 0);
    EXPECT_TRUE(std::filesystem::exists(save + "/prefs.db"));
}

TEST(HeadlessRun, AMalformedSceneExitsOneNamingTheFileAndPathAndWritesNothing) {
    TempDir dir;
    std::string scene = dir.path + "/broken.json";
    // The size with two numbers is what makes the scene malformed; indexes in the reported path
    // start at 0, hence /objects/0/components/0/size. The unnamed stream closes at the end of this
    // statement, so the file is complete before the run reads it.
    std::ofstream(scene) << R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": [1, 2]}]}]})";
    std::string save = dir.path + "/save", dump = dir.path + "/dump.json";
    engine::CaptureLogSink log;
    engine::ScopedLogSink scoped(log);
    EXPECT_EQ(RunFoamrun({"--headless", "--frames", "10", "--scene", scene, "--save-dir", save, "--dump", dump}), 1);
    EXPECT_TRUE(log.Contains(scene + ": /objects/0/components/0/size:")) << "the message names the file and the JSON path";
    EXPECT_FALSE(std::filesystem::exists(save)) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST(HeadlessRun, ScriptsMustBeRegularFilesOfBoundedSize) {
    TempDir dir;
    std::string big = dir.path + "/big.txt";
    {
        std::ofstream f(big);
        // Each line would parse, so only the size can be the reason for the refusal.
        for (int i = 0; i < 200000; ++i) f << "frames 1\n";  // 1.8 MB of good lines
    }
    std::string save = dir.path + "/save";
    // A folder, a device that never reaches its end, a file that is too long and a missing one.
    // Reading /dev/zero to the end would never return, so a plain read of the whole file would
    // hang here.
    for (const std::string& script : {dir.path, std::string("/dev/zero"), big, dir.path + "/absent.txt"}) {
        SCOPED_TRACE(script);
        EXPECT_EQ(RunFoamrun({"--headless", "--script", script, "--save-dir", save}), 2);
    }
    EXPECT_FALSE(std::filesystem::exists(save)) << "nothing ran";
}

TEST(HeadlessRun, InvalidUtf8InSavedTextsAndLogLinesIsDumpedSafely) {
    TempDir dir;
    std::string save = dir.path + "/save", dump = dir.path + "/dump.json", script = dir.path + "/s.txt";
    {
        // The block destroys the store before foamrun opens the same folder.
        engine::KeyValueStore store(save);
        // 0xff never occurs in UTF-8. 0xc3 opens a two-byte character, but 0x28 is "(" and cannot
        // continue it, so in the dump only 0xc3 becomes U+FFFD (ef bf bd) and the bracket stays.
        store.SetString("name\xff", "bad \xc3\x28 bytes");
    }
    // The failing line's message echoes the script's bytes into the log (the run fails, the dump is
    // still written).
    std::ofstream(script) << "frames 2\ncall #Player\xfe\xfe Jump\n";
    // The second pass starts from the store and the dump file the first one left, so it covers
    // replacing an existing dump as well.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(RunFoamrun({"--headless", "--script", script, "--save-dir", save, "--dump", dump}), 1);
        nlohmann::json d = ReadJson(dump);
        EXPECT_EQ(d["keys"]["name\xef\xbf\xbd"]["value"], "bad \xef\xbf\xbd( bytes");
        // Two bad bytes give two replacement characters, one for each 0xfe.
        EXPECT_NE(d["log"].dump().find("#Player\xef\xbf\xbd\xef\xbf\xbd"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dump + ".tmp"));
    }
}

TEST(HeadlessRun, TheWalkSceneEndsOnTheLowerBoxGrounded) {
    TempDir dir;
    std::string dump = dir.path + "/walk.json";
    // The scene path is relative, so the test needs the folder that holds `assets` as its working
    // directory.
    ASSERT_EQ(RunFoamrun({"--headless", "--scene", "assets/scenes/test_physics_walk.json", "--frames", "150", "--save-dir",
                   dir.path + "/save", "--dump", dump}),
              0);
    nlohmann::json d = ReadJson(dump);
    EXPECT_EQ(d["frame"], 150);
    const nlohmann::json* player = FindObject(d, "/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR((*player)["position"][0].get<double>(), 10.0, 0.15);
    EXPECT_NEAR((*player)["position"][1].get<double>(), -1.92, 0.02);
    // Starts false, so a player without a CharacterController fails as well.
    bool grounded = false;
    for (const auto& c : (*player)["components"])
        if (c["type"] == "CharacterController") grounded = c["grounded"].get<bool>();
    EXPECT_TRUE(grounded);
}

TEST(HeadlessRun, AScriptStopsAtAFalseExpectationAndABadLineStopsBeforeRunning) {
    TempDir dir;
    std::string scene = "assets/scenes/test_physics_walk.json";
    struct Case {
        const char* script;
        // 2 when the script is refused before a frame runs, 1 when it runs and a line fails, 0
        // when it gets to its end.
        int status;
        const char* message;  // on stderr or in the log
    };
    // The step is at x = 4, so "> /Step.position.x - 1" asks for more than 3: reached within the 3
    // s that until allows, still false after only 2 frames. An empty message is found in any text,
    // so rows that pass need no special case.
    const Case cases[] = {
        {"frames 2\nexpect /Player.activeSelf == true\n", 0, ""},
        {"frames 2\nexpect /Player.activeSelf == false\n", 1, "s.txt:2: expect /Player.activeSelf == false failed: it is true"},
        {"frames 2\nexpect /Player.position.y > 100\nframes 1\n", 1, "s.txt:2: expect /Player.position.y > 100 failed"},
        {"frames 2\n# fine so far\nfly 3\n", 2, "s.txt:3: unknown command 'fly'"},
        // A value read from another object (the step at x = 4, the landing box at x = 9), with an offset.
        {"frames 2\nexpect /Player.position.x < /Step.position.x\nexpect /Player.position.y > /Landing.position.y + 2\n"
         "until 3 /Player.position.x > /Step.position.x - 1\nexpect /Player.position.x >= /Player.position.x\n",
         0, ""},
        {"frames 2\nexpect /Player.position.x > /Step.position.x - 1\n", 1,
         "s.txt:2: expect /Player.position.x > /Step.position.x - 1 failed: it is "},
        {"frames 2\nexpect /Player.position.z ~= /Landing.position.x\n", 1, ", against 9"},
        {"until 0.1 /Player.position.x > /Landing.position.x\n", 1, "did not happen within 0.1 s: it is "},
        {"expect /Player.position.x < /Nobody.position.x\n", 1, "the value /Nobody.position.x: no active object"},
        {"expect /Player.name != /Landing.name + 1\n", 1, "the value /Landing.name is \"Landing\", not a number"},
        {"expect /Player.position.x < /Step.position.x plus 1\n", 2, "s.txt:1: expect: expected PATH.FIELD, PATH"},
        {"until 1 /Player.position.x < /Step 1\n", 2, "s.txt:1: until: expected the value PATH.FIELD, got '/Step'"},
    };
    for (const Case& c : cases) {
        std::string script = dir.path + "/s.txt";
        std::ofstream(script) << c.script;
        engine::CaptureLogSink log;
        engine::ScopedLogSink scoped(log);
        testing::internal::CaptureStderr();
        int status = RunFoamrun({"--headless", "--scene", scene, "--script", script, "--save-dir", dir.path + "/save"});
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, c.status) << c.script;
        std::string message = std::string(c.message);
        bool found = err.find(message) != std::string::npos || log.Contains(message);
        EXPECT_TRUE(found) << "missing: " << message << "\nstderr: " << err;
    }
}

TEST(HeadlessRun, AnUnwritableDumpFailsNamingTheFileGiven) {
    TempDir dir;
    std::string dump = dir.path + "/no/such/folder/state.json";
    testing::internal::CaptureStderr();
    // The simulation has nothing to fail on; the status is 1 because the dump's parent folders do
    // not exist and are not made for it.
    EXPECT_EQ(RunFoamrun({"--headless", "--frames", "5", "--save-dir", dir.path + "/save", "--dump", dump}), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("'" + dump + "'"), std::string::npos) << err;
    EXPECT_EQ(err.find(".tmp"), std::string::npos) << "the temporary file is ours, not the user's: " << err;
}
