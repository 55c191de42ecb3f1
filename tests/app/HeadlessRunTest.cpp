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
#include "tests/support/TempDir.h"

namespace {

using TempDir = test_support::TempDir;

int RunFoamrun(std::vector<std::string> args) {
    args.insert(args.begin(), "foamrun");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return foam::RunApp(static_cast<int>(argv.size()), argv.data());
}

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream f(path);
    return nlohmann::json::parse(f);
}

const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

}  // namespace

TEST(HeadlessRun, BadFlagsExitWithStatusTwo) {
    EXPECT_EQ(RunFoamrun({"--bogus"}), 2);
    EXPECT_EQ(RunFoamrun({"--frames", "x"}), 2);
}

TEST(HeadlessRun, RunsFramesAndLeavesTheStoreInTheSaveFolder) {
    TempDir dir;
    std::string save = dir.path + "/save";
    EXPECT_EQ(RunFoamrun({"--headless", "--frames", "300", "--save-dir", save}), 0);
    EXPECT_TRUE(std::filesystem::exists(save + "/prefs.db"));
}

TEST(HeadlessRun, AMalformedSceneExitsOneNamingTheFileAndPathAndWritesNothing) {
    TempDir dir;
    std::string scene = dir.path + "/broken.json";
    std::ofstream(scene) << R"({"objects": [{"name": "A", "components": [{"type": "BoxCollider", "size": [1, 2]}]}]})";
    std::string save = dir.path + "/save", dump = dir.path + "/dump.json";
    engine::CaptureLogSink log;
    engine::ScopedLogSink scoped(log);
    EXPECT_EQ(RunFoamrun({"--headless", "--frames", "10", "--scene", scene, "--save-dir", save, "--dump", dump}), 1);
    EXPECT_TRUE(log.Contains(scene + ": /objects/0/components/0/size:")) << "the message names the file and the JSON path";
    EXPECT_FALSE(std::filesystem::exists(save)) << "nothing written";
    EXPECT_FALSE(std::filesystem::exists(dump));
}

TEST(HeadlessRun, TheWalkSceneEndsOnTheLowerBoxGrounded) {
    TempDir dir;
    std::string dump = dir.path + "/walk.json";
    ASSERT_EQ(RunFoamrun({"--headless", "--scene", "assets/scenes/test_physics_walk.json", "--frames", "150", "--save-dir",
                   dir.path + "/save", "--dump", dump}),
              0);
    nlohmann::json d = ReadJson(dump);
    EXPECT_EQ(d["frame"], 150);
    const nlohmann::json* player = FindObject(d, "/Player");
    ASSERT_NE(player, nullptr);
    EXPECT_NEAR((*player)["position"][0].get<double>(), 10.0, 0.15);
    EXPECT_NEAR((*player)["position"][1].get<double>(), -1.92, 0.02);
    bool grounded = false;
    for (const auto& c : (*player)["components"])
        if (c["type"] == "CharacterController") grounded = c["grounded"].get<bool>();
    EXPECT_TRUE(grounded);
}
