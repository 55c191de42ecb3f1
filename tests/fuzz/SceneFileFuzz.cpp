// Scene and prefab files: the input is written as a scene and as the prefab "prefabs/Fuzz", then the
// scene is loaded into a fresh world (so "prefab": "prefabs/Fuzz" reads the same bytes as a prefab).
#include <stddef.h>
#include <stdint.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"
#include "tests/fuzz/ScratchDir.h"

namespace {

struct Folder {
    Folder() {
        std::filesystem::create_directories(root / "scenes");
        std::filesystem::create_directories(root / "prefabs");
    }
    fuzz::ScratchDir scratch{"foam-fuzz-scene-"};
    std::filesystem::path root = scratch.path();
};

// Messages of rejected files are expected by the thousand: keep them off stderr.
class QuietSink final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    static QuietSink quiet;
    static bool installed = [] {
        engine::AddLogSink(&quiet);
        return true;
    }();
    (void)installed;
    for (const char* name : {"scenes/Fuzz.json", "prefabs/Fuzz.json"}) {
        std::ofstream out(folder.root / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    engine::World world;
    world.resources().SetRoot(folder.root.string());
    engine::io::InstallSceneLoader(world);
    std::string error;
    world.LoadSceneFileNow((folder.root / "scenes/Fuzz.json").string(), "Fuzz", -1, engine::LoadSceneMode::Single,
                           &error);
    world.Step(0.02f);
    return 0;
}
