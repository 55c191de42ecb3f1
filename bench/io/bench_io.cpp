// Scene load time: parse, build, bind fields, resolve references and wake 5,000 objects.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/io/SceneFile.h"

namespace {

// Writes two synthetic scenes of 5,000 objects and one prefab to a temporary folder, then times a
// World loading each scene, with the bare JSON parse of the first as a baseline. The scene
// builders put the component class names under "type" and their field names as keys, so the
// FOAM_REFLECT lists and the JSON must change together. A load run creates its own Fixture,
// installs the scene loader, sets the resource root and only then loads; every iteration unloads
// its scene before the next.
class BenchMover final : public engine::Behaviour {
public:
    float speed = 1;
    engine::Vector3 direction;
    engine::Color tint;
    std::string label;
    engine::Ref<engine::Transform> target;

protected:
    void Awake() override {}
};

class BenchBox final : public engine::Component {
public:
    engine::Vector3 size = engine::Vector3::one();
    bool isTrigger = false;
};

}  // namespace

FOAM_REFLECT(BenchMover, speed, direction, tint, label, target)
FOAM_REFLECT(BenchBox, size, isTrigger)

namespace {

namespace fs = std::filesystem;
using engine::Json;

// Speed runs through seven values, so i = 9 gives 1.5 + 2 = 3.5. The default target names Root0, a
// root that both scenes contain; the prefab passes its own root name instead.
Json Components(int i, const char* target = "@/Root0") {
    return Json::array({Json{{"type", "BenchMover"},
                             {"speed", 1.5 + i % 7},
                             {"direction", {0, 0, 1}},
                             {"tint", "#33AAFF"},
                             {"label", "obj" + std::to_string(i)},
                             {"target", target}},
                        Json{{"type", "BenchBox"}, {"size", {1, 0.5, 1}}}});
}

// 50 roots with 99 children each, every object with two components and a reference.
Json PlainScene() {
    Json objects = Json::array();
    for (int r = 0; r < 50; ++r) {
        Json root{{"name", "Root" + std::to_string(r)}, {"components", Components(r)}};
        Json children = Json::array();
        for (int c = 0; c < 99; ++c)
            children.push_back(Json{{"name", "Child" + std::to_string(c)},
                                    {"transform", {{"position", {c, 0, r}}, {"rotation", {0, c * 3, 0}}}},
                                    {"components", Components(c)}});
        root["children"] = std::move(children);
        objects.push_back(std::move(root));
    }
    return Json{{"objects", objects}};
}

// The same number of objects from a grid of prefab instances with a per-cell value.
Json GridScene() {
    Json labels = Json::array();
    // One label per instance: 100 x 1 x 50 cells minus the skipped one make 4,999, and Root0
    // brings the total to 5,000. Changing the count or the skip list means changing this bound
    // too.
    for (int i = 0; i < 4999; ++i) labels.push_back("b" + std::to_string(i));
    // 100 x 50 cells, one skipped: 4,999 instances under one root.
    Json grid{{"count", {100, 1, 50}},
              {"spacing", {0.3, 0, 0.3}},
              {"skip", {{99, 0, 49}}},
              {"cell", {{"prefab", "prefabs/BenchBubble"}, {"name", "Bubble_{x}_{z}"}}},
              {"perCell", {{"#BenchMover.label", labels}}}};
    return Json{{"objects", Json::array({Json{{"name", "Root0"}, {"grid", grid}}})}};
}

struct Fixture {
    fs::path root = fs::temp_directory_path() / "foam_bench_io";
    Fixture() {
        fs::create_directories(root / "scenes");
        fs::create_directories(root / "prefabs");
        // Each stream is a temporary destroyed at the end of its statement, so the file is flushed
        // and closed before a load reads it. The folders have to exist first, because ofstream
        // does not create them.
        std::ofstream(root / "scenes/plain.json") << PlainScene().dump();
        std::ofstream(root / "scenes/grid.json") << GridScene().dump();
        std::ofstream(root / "prefabs/BenchBubble.json")
            << Json{{"name", "Bubble"}, {"components", Components(0, "@/Bubble")}}.dump();
    }
    ~Fixture() { fs::remove_all(root); }
};

void LoadScene(benchmark::State& state, const char* file) {
    // Declared before the world and so destroyed after it, which keeps the files in place for as
    // long as the world exists.
    Fixture fixture;
    engine::World world;
    engine::io::InstallSceneLoader(world);
    world.resources().SetRoot(fixture.root.string());
    std::string path = (fixture.root / file).string();
    size_t objects = 0;
    for (auto _ : state) {
        std::string error;
        engine::Scene* scene = world.LoadSceneFileNow(path, "bench", -1, engine::LoadSceneMode::Additive, &error);
        if (!scene) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Unloading stays off the clock and stops scenes from piling up, as the load is additive.
        // The count has to be read first, while the objects still exist.
        state.PauseTiming();
        objects = world.objectCount();
        world.UnloadScene(*scene);
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_LoadPlainScene5000(benchmark::State& state) { LoadScene(state, "scenes/plain.json"); }

// The JSON parse alone (text to document), for comparison with the whole load.
void BM_ParsePlainScene5000(benchmark::State& state) {
    // The text is produced once outside the loop, so neither building the document nor dumping it
    // is part of the measured time.
    std::string text = PlainScene().dump();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    state.counters["bytes"] = static_cast<double>(text.size());
}
void BM_LoadPrefabGridScene5000(benchmark::State& state) { LoadScene(state, "scenes/grid.json"); }

}  // namespace

BENCHMARK(BM_LoadPlainScene5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParsePlainScene5000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPrefabGridScene5000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
