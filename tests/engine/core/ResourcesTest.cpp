// Loading by path: TryLoad is silent about absence only; Load reports every failure once per path.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

struct Note {
    std::string text;
};

// "<path>.note" files; an empty one is a broken asset.
std::shared_ptr<void> LoadNote(World&, const std::string& fullPath, std::string& error) {
    std::ifstream in(fullPath + ".note");
    if (!in) return nullptr;  // no message: Resources says "not found"
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.empty()) {
        error = "the note is empty";
        return nullptr;
    }
    return std::make_shared<Note>(Note{text});
}

}  // namespace

TEST(ResourcesTest, TryLoadIsSilentAboutAbsenceAndLoadKeepsItsError) {
    RegisterAssetLoader(typeid(Note), &LoadNote);
    test_support::TempDir dir{"foam-resources"};
    std::ofstream(dir.path + "/hello.note") << "hi";
    std::ofstream(dir.path + "/broken.note");
    World world;
    world.resources().SetRoot(dir.path);
    CaptureLogSink log;
    ScopedLogSink scoped(log);

    ASSERT_NE(world.resources().TryLoad<Note>("hello"), nullptr);
    EXPECT_EQ(world.resources().TryLoad<Note>("hello")->text, "hi");
    EXPECT_EQ(world.resources().TryLoad<Note>("absent"), nullptr);
    EXPECT_EQ(world.resources().TryLoadResource<Note>("absent"), nullptr);
    EXPECT_TRUE(log.entries().empty()) << log.entries().front().text;

    // Asking with Load for what TryLoad found absent still reports it, once.
    EXPECT_EQ(world.resources().Load<Note>("absent"), nullptr);
    EXPECT_EQ(world.resources().Load<Note>("absent"), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("asset 'absent': not found"));

    // A file that is there but broken, or a path leaving the folder, is an error even for TryLoad.
    log.Clear();
    EXPECT_EQ(world.resources().TryLoad<Note>("broken"), nullptr);
    EXPECT_EQ(world.resources().TryLoad<Note>("../outside"), nullptr);
    EXPECT_TRUE(log.Contains("asset 'broken': the note is empty"));
    EXPECT_TRUE(log.Contains("must stay inside the asset folder"));
    std::string why;
    EXPECT_EQ(world.resources().LoadUntyped(typeid(Note), "broken", &why), nullptr);
    EXPECT_EQ(why, "the note is empty") << "the cached failure keeps its reason";
}
