/*
 * Loads JSON scenes and prefabs into a real World and checks the resulting objects, references,
 * dumps and error texts. The fixture gives each test a private copy of the data folder and a fresh
 * World; tests then write extra files, load them and look objects up by path. Good files are
 * checked field by field, while bad ones are run from a table that pairs a text with the message
 * fragments it must produce. The static counter IoStats::awakes is shared by the whole process, so
 * the fixture resets it before each test, and the checks on it depend on that.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/io/DumpWriter.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneFile.h"
#include "tests/engine/io/IoTestTypes.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Each test works on its own copy of tests/engine/io/data, so bad files can be added next to good ones.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterIoClipLoader();
        // The counter is static and outlives the fixture, so without this reset the exact awake
        // counts below would depend on which tests ran earlier in the same process.
        IoStats::awakes = 0;
        // Process id plus test name keeps test processes running side by side out of each other's
        // folders. Within one process the test name alone tells the folders apart.
        root_ = fs::temp_directory_path() / ("foam_io_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that crashed before TearDown may have left a folder with the same name. It has to
        // go first, because fs::copy without an overwrite option fails on files that already
        // exist.
        fs::remove_all(root_);
        // The source path is relative, so the tests must be started from the directory that
        // contains tests/engine/io/data.
        fs::copy("tests/engine/io/data", root_, fs::copy_options::recursive);
        io::InstallSceneLoader(world_);
        // From here on, asset names such as "prefabs/Bullet" resolve inside the private copy,
        // which is how files added with Write become loadable by name.
        world_.resources().SetRoot(root_.string());
    }
    void TearDown() override { fs::remove_all(root_); }

    // Creates or replaces a file below root_ and returns its full path, ready for Load. Missing
    // folders are made on the way, and an existing file of that name is truncated, so a loop can
    // reuse one name.
    std::string Write(const std::string& relative, const std::string& text) {
        fs::path p = root_ / relative;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a caller loads it.
        std::ofstream(p) << text;
        return p.string();
    }
    // Returns null when the file is refused and puts the reasons into error. The text replaces
    // what the string held before, so callers may reuse one string for several loads.
    Scene* Load(const std::string& file, std::string* error) {
        return world_.LoadSceneFileNow(file, "Test", -1, LoadSceneMode::Single, error);
    }
    // A function that returns a value cannot use ASSERT_NE, so a failure is recorded with
    // EXPECT_NE and null is handed back. Callers therefore wrap the call in ASSERT_NE to stop
    // before they look for objects.
    Scene* LoadExample() {
        std::string error;
        Scene* s = Load((root_ / "scenes/Example.json").string(), &error);
        EXPECT_NE(s, nullptr) << error;
        return s;
    }
    // Finds an object by its full scene path, inactive ones included; the checks on switched-off
    // children such as /Level/Turret1/Shield need that. With duplicate paths the first one visited
    // is returned.
    GameObject& Get(std::string_view path) {
        GameObject* g = nullptr;
        world_.VisitObjects(true, [&](GameObject& o) {
            if (World::PathOf(o) == path) g = &o;
            // True asks for the next object, so the visit goes on until the first match has been
            // stored.
            return g == nullptr;
        });
        EXPECT_NE(g, nullptr) << path;
        // The function returns a reference, so there is nothing valid to return here. Throwing
        // ends the test at this point, and the failure recorded above already names the path.
        if (!g) throw std::runtime_error("missing object");
        return *g;
    }

    fs::path root_;
    World world_;
};

TEST_F(SceneFileTest, LoadsHierarchyAndFieldsOfEveryKind) {
    ASSERT_NE(LoadExample(), nullptr);
    GameObject& player = Get("/Player");
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(player.layer(), 5);  // "UI"
    Transform& t = player.transform();
    EXPECT_EQ(t.localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(t.localScale(), Vector3(2, 2, 2));
    EXPECT_EQ(t.forward(), Vector3(1, 0, 0));  // yaw 90 turns +Z to +X
    ASSERT_EQ(t.childCount(), 2);
    EXPECT_EQ(t.GetChild(0).gameObject().name(), "Head");
    EXPECT_FALSE(t.GetChild(1).gameObject().activeSelf());
    // The world height is 5 = 2 + 2 * 1.5: the player's own height plus its scale times a local
    // height of 1.5. The yaw of 90 degrees turns around that axis and leaves the offset unchanged.
    EXPECT_EQ(t.GetChild(0).position(), Vector3(1, 5, 3));  // scaled by 2 under the player

    auto* s = player.GetComponent<IoStats>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 7);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->label, "hero");
    EXPECT_EQ(s->mode, IoMode::C);
    EXPECT_EQ(s->offset, Vector3(0.5f, 0, -1));
    EXPECT_NEAR(s->tint.r, 1, 1e-6);
    // One step of an 8-bit channel is 1/255, about 0.0039, so this tolerance still tells 128 from
    // 127 and 129.
    EXPECT_NEAR(s->tint.a, 128 / 255.0, 1e-3);
    // A mask holds one bit per layer number: layers 0 and 5 give 1 + 32 = 33.
    EXPECT_EQ(s->mask.value, (1 << 0) | (1 << 5));
    EXPECT_EQ(s->weights, (std::vector<float>{1, 2.5f}));
    ASSERT_NE(s->clip, nullptr);
    EXPECT_EQ(s->clip->text, "pop");
    // The component is disabled while its object is active. It still counts as awakened in the
    // awake test below.
    EXPECT_FALSE(s->enabled());
    EXPECT_EQ(player.GetComponent<IoCollider>()->size, Vector3(1, 2, 1));
}

TEST_F(SceneFileTest, ResolvesReferencesToObjectsComponentsAndTemplates) {
    ASSERT_NE(LoadExample(), nullptr);
    GameObject& player = Get("/Player");
    auto* w = Get("/Level/Watcher").GetComponent<IoStats>();
    // The field's type decides what a reference yields: target holds the object itself, while aim,
    // other and collider hold a component of the object.
    EXPECT_EQ(w->target.get(), &player);
    EXPECT_EQ(w->aim.get(), &Get("/Level/Spawn").transform());  // a component found by the field's type
    EXPECT_EQ(w->other.get(), player.GetComponent<IoStats>());
    EXPECT_EQ(w->collider.get(), player.GetComponent<IoCollider>());
    // The null entry keeps its place in the list. Dropping it would give size 2 and shift the
    // indices of whatever follows it.
    ASSERT_EQ(w->targets.size(), 3u);
    EXPECT_EQ(w->targets[0].get(), &Get("/Player/Head").transform());
    EXPECT_EQ(w->targets[1].get(), &Get("/Level/Spawn").transform());
    EXPECT_FALSE(w->targets[2]);
    ASSERT_TRUE(w->ammo);
    EXPECT_TRUE(w->ammo->isTemplate());
    // The field points at the root of the cached prefab itself, not at a copy, so loading the
    // prefab by name must give the same address.
    EXPECT_EQ(w->ammo.get(), world_.resources().Load<Prefab>("prefabs/Bullet")->root());
    EXPECT_EQ(world_.Find("Bullet"), nullptr);  // templates are in no scene
}

TEST_F(SceneFileTest, AwakensActiveObjectsOnlyAfterTheWholeFileLoaded) {
    ASSERT_NE(LoadExample(), nullptr);
    // Active IoStats: Player (disabled still wakes), Watcher, two turrets, 11 bubbles; templates never.
    EXPECT_EQ(IoStats::awakes, 1 + 1 + 2 + 11);
}

TEST_F(SceneFileTest, PrefabInstancesGetOverridesAndTheirOwnInternalReferences) {
    ASSERT_NE(LoadExample(), nullptr);
    GameObject& t1 = Get("/Level/Turret1");
    GameObject& t2 = Get("/Level/Turret2");
    EXPECT_EQ(t1.tag(), "Enemy");
    EXPECT_EQ(t1.transform().localPosition(), Vector3(5, 0, 0));
    auto* s1 = t1.GetComponent<IoStats>();
    auto* s2 = t2.GetComponent<IoStats>();
    // The two turrets come from one prefab but end up with different values. An override written
    // to the shared template, or leaking into the sibling, would make these pairs equal.
    EXPECT_FLOAT_EQ(s1->speed, 9);
    EXPECT_FLOAT_EQ(s2->speed, 4.5f);
    EXPECT_EQ(s1->target.get(), &Get("/Player"));
    EXPECT_FALSE(s2->target);
    EXPECT_EQ(Get("/Level/Turret1/Barrel").GetComponent<IoCollider>()->size, Vector3(0.3f, 0.3f, 2));
    EXPECT_EQ(Get("/Level/Turret2/Barrel").GetComponent<IoCollider>()->size, Vector3(0.1f, 0.1f, 1));
    EXPECT_FALSE(Get("/Level/Turret1/Shield").activeSelf());
    EXPECT_TRUE(Get("/Level/Turret2/Shield").activeSelf());
    // References inside the prefab point into each instance, references to other prefabs stay.
    EXPECT_EQ(s1->aim.get(), &Get("/Level/Turret1/Barrel").transform());
    // Copying an instance has to redirect references that stay inside the prefab. If they were
    // copied as they are, both turrets would aim at the template's barrel.
    EXPECT_EQ(s2->aim.get(), &Get("/Level/Turret2/Barrel").transform());
    EXPECT_EQ(s1->self.get(), s1);
    EXPECT_EQ(s1->ammo.get(), world_.resources().Load<Prefab>("prefabs/Bullet")->root());
}

TEST_F(SceneFileTest, PrefabsInsidePrefabsStayTemplatesAndInstanceAsOne) {
    // The override sits on Gun but names Base, which comes later in the file, so references can be
    // resolved only once the objects of the file exist. Inside a prefab file, paths start at the
    // prefab's own root name, here /Tower.
    Write("prefabs/Tower.json", R"({"name": "Tower", "children": [
        {"prefab": "prefabs/Turret", "name": "Gun", "transform": {"position": [0, 3, 0]},
         "overrides": {"#IoStats.speed": 2, "#IoStats.target": "@/Tower/Base"}},
        {"name": "Base"}]})");
    std::string file = Write("scenes/towers.json", R"({"objects": [{"prefab": "prefabs/Tower", "name": "T1"}]})");
    std::string error;
    ASSERT_NE(Load(file, &error), nullptr) << error;

    GameObject* tower = world_.resources().Load<Prefab>("prefabs/Tower")->root();
    // Find takes a path relative to the tower's transform, so the root's own name is left out.
    Transform* gunTemplate = tower->transform().Find("Gun/Barrel");
    ASSERT_NE(gunTemplate, nullptr);
    EXPECT_TRUE(gunTemplate->gameObject().isTemplate());
    io::DumpWriter writer(world_);
    // A template has no scene path. It is written as "prefab:", the asset path, the path below the
    // root without the root's name, and then the component type.
    EXPECT_EQ(writer.PathOf(gunTemplate), "prefab:prefabs/Tower/Gun/Barrel#Transform");

    auto* gun = Get("/T1/Gun").GetComponent<IoStats>();
    EXPECT_FLOAT_EQ(gun->speed, 2);
    // The reference was written as @/Tower/Base, but the instance is named T1. It must follow the
    // copied object, not look up the old name again.
    EXPECT_EQ(gun->target.get(), &Get("/T1/Base"));
    // This link is redirected twice: first when Turret is copied into the Tower template, then
    // when Tower is copied into the scene.
    EXPECT_EQ(gun->aim.get(), &Get("/T1/Gun/Barrel").transform());
    EXPECT_EQ(gun->self.get(), gun);
    // One gun exists in the scene. The Turret template and the gun inside the Tower template also
    // carry IoStats, and a higher count would mean that one of those woke.
    EXPECT_EQ(IoStats::awakes, 1);
}

TEST_F(SceneFileTest, GridGeneratesCellsWithPositionsVariationsAndPerCellValues) {
    ASSERT_NE(LoadExample(), nullptr);
    Transform& wrap = Get("/BubbleWrap").transform();
    ASSERT_EQ(wrap.childCount(), 11);  // 4 x 1 x 3, one skipped
    std::set<std::string> names;
    for (int i = 0; i < wrap.childCount(); ++i) names.insert(wrap.GetChild(i).gameObject().name());
    EXPECT_EQ(names.size(), 11u);
    // Names carry the x and z cell index. Children follow with x running fastest, so cell (3, 2)
    // would have index 3 + 4 * 2 = 11, the last of the twelve. Because the skipped cell is the
    // last one, child index and cell index agree for the other eleven.
    EXPECT_EQ(names.count("Bubble_3_2"), 0u);
    // Centred: x in {-0.75, -0.25, 0.25, 0.75}, z in {-1, 0, 1}; cell offset y 0.1; jitter ≤ 0.05.
    Transform& first = wrap.GetChild(0);
    EXPECT_EQ(first.gameObject().name(), "Bubble_0_0");
    // Four columns spaced 0.5 apart and centred start at -(4 - 1) / 2 * 0.5 = -0.75. The tolerance
    // is the jitter limit plus a little for float rounding.
    EXPECT_NEAR(first.localPosition().x, -0.75f, 0.05f + 1e-5f);
    // Height gets the cell's offset but no jitter, hence the much tighter tolerance than for x and
    // z.
    EXPECT_NEAR(first.localPosition().y, 0.1f, 1e-5f);
    EXPECT_NEAR(first.localPosition().z, -1, 0.05f + 1e-5f);
    Transform& last = wrap.GetChild(10);
    EXPECT_EQ(last.gameObject().name(), "Bubble_2_2");
    EXPECT_NEAR(last.localPosition().x, 0.25f, 0.05f + 1e-5f);
    EXPECT_NEAR(last.localPosition().z, 1, 0.05f + 1e-5f);
    // The range checks above would also pass with no jitter at all, so this one proves that some
    // was applied.
    EXPECT_NE(first.localPosition().x, -0.75f);  // jitter moved it
    for (int i = 0; i < 11; ++i) {
        auto* s = wrap.GetChild(i).gameObject().GetComponent<IoStats>();
        EXPECT_EQ(s->count, i);
        // i % 4 is the column, and columns 0 and 2 are flagged: i = 6 is column 2 and gives true,
        // i = 7 is column 3 and gives false.
        EXPECT_EQ(s->flag, i % 4 % 2 == 0) << i;  // every second column
    }
    // The per-cell list replaced the template's list, references included.
    auto* s0 = wrap.GetChild(0).gameObject().GetComponent<IoStats>();
    ASSERT_EQ(s0->targets.size(), 1u);
    EXPECT_EQ(s0->targets[0].get(), &Get("/Level/Spawn").transform());
    // An empty per-cell list also replaces the template's list; it does not mean "keep the
    // default".
    EXPECT_TRUE(wrap.GetChild(1).gameObject().GetComponent<IoStats>()->targets.empty());
    auto* s10 = wrap.GetChild(10).gameObject().GetComponent<IoStats>();
    ASSERT_EQ(s10->targets.size(), 2u);
    EXPECT_EQ(s10->targets[0].get(), &Get("/Player").transform());

    // A grid of prefab instances.
    Transform& keys = Get("/Keys").transform();
    ASSERT_EQ(keys.childCount(), 3);
    EXPECT_EQ(keys.GetChild(2).gameObject().name(), "Key2");
    EXPECT_EQ(keys.GetChild(2).localPosition(), Vector3(2, 0, 0));
    EXPECT_EQ(keys.GetChild(1).gameObject().layer(), 8);
    // Key 1 is a trigger and key 0 is not, so a value given for one cell must reach that instance
    // alone, even though the keys share one prefab.
    EXPECT_TRUE(keys.GetChild(1).gameObject().GetComponent<IoCollider>()->isTrigger);
    EXPECT_FALSE(keys.GetChild(0).gameObject().GetComponent<IoCollider>()->isTrigger);
    EXPECT_EQ(keys.GetChild(0).childCount(), 1);  // the prefab's Trail
}

TEST_F(SceneFileTest, JitterIsTheSameOnEveryLoad) {
    ASSERT_NE(LoadExample(), nullptr);
    // Kept by value, so the comparison does not depend on the first scene's objects still existing
    // after the second load.
    Vector3 a = Get("/BubbleWrap/Bubble_1_1").transform().localPosition();
    ASSERT_NE(LoadExample(), nullptr);
    EXPECT_EQ(Get("/BubbleWrap/Bubble_1_1").transform().localPosition(), a);
}

TEST_F(SceneFileTest, PrefabsLoadThroughResourcesAsTemplates) {
    auto bullet = world_.resources().Load<Prefab>("prefabs/Bullet");
    ASSERT_NE(bullet, nullptr);
    GameObject* root = bullet->root();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isTemplate());
    EXPECT_FALSE(root->activeInHierarchy());
    EXPECT_EQ(bullet->path(), "prefabs/Bullet");
    // Compares pointers, not contents: a second load must hand out the same prefab object. The
    // reference checks elsewhere rely on this when they compare addresses with a freshly requested
    // root.
    EXPECT_EQ(world_.resources().Load<Prefab>("prefabs/Bullet"), bullet);  // cached

    auto hit = world_.resources().LoadResource<Prefab>("HitEffect");
    ASSERT_NE(hit, nullptr);
    // Checked before Instantiate on purpose. Two prefabs are loaded by now and neither may have
    // woken; the copy made next accounts for the single awake counted below.
    EXPECT_EQ(IoStats::awakes, 0);
    GameObject& copy = world_.Instantiate(*hit->root(), Vector3(1, 2, 3), Quaternion::identity());
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_TRUE(copy.activeInHierarchy());
    EXPECT_EQ(copy.GetComponent<IoStats>()->label, "hit");
    EXPECT_EQ(IoStats::awakes, 1);

    CaptureLogSink log;
    // Declared after the sink it uses, so it is destroyed first and the sink outlives its
    // installation.
    ScopedLogSink scoped(log);
    // A missing prefab gives null and a log message, not an exception. This call has no error
    // string, so the log is where the reason can be read.
    EXPECT_EQ(world_.resources().Load<Prefab>("prefabs/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("no such file")) << (log.entries().empty() ? "" : log.entries().back().text);
}

TEST_F(SceneFileTest, DumpWritesRegisteredFieldsWithPaths) {
    ASSERT_NE(LoadExample(), nullptr);
    io::DumpWriter writer(world_);
    Json watcher = io::DumpComponents(Get("/Level/Watcher"), writer);
    // The array holds the Transform first and then the components in order. The fixed indices
    // below depend on that, and on this size check stopping the test before an index runs out of
    // range.
    ASSERT_EQ(watcher.size(), 2u);
    EXPECT_EQ(watcher[0]["type"], "Transform");  // as registered
    const Json& s = watcher[1];
    EXPECT_EQ(s["type"], "IoStats");
    EXPECT_EQ(s["enabled"], true);
    // References are written by kind: an object as its path, a component as path#Type, an empty
    // reference as null, and a prefab root as "prefab:" plus its asset path.
    EXPECT_EQ(s["target"], "/Player");
    EXPECT_EQ(s["aim"], "/Level/Spawn#Transform");
    EXPECT_EQ(s["other"], "/Player#IoStats");
    EXPECT_EQ(s["targets"], Json::array({"/Player/Head#Transform", "/Level/Spawn#Transform", nullptr}));
    EXPECT_EQ(s["ammo"], "prefab:prefabs/Bullet");
    EXPECT_EQ(s["speed"], 1.0);

    Json player = io::DumpComponents(Get("/Player"), writer);
    // An asset is written as the name it was loaded by, not as its contents.
    EXPECT_EQ(player[1]["clip"], "clips/pop");
    EXPECT_EQ(player[1]["enabled"], false);
    EXPECT_EQ(player[1]["offset"], Json::array({0.5, 0.0, -1.0}));
    EXPECT_EQ(player[2]["type"], "IoCollider");
    EXPECT_FALSE(player[2].contains("enabled"));  // not a behaviour

    GameObject* trail =
        &world_.resources().Load<Prefab>("prefabs/Bullet")->root()->transform().GetChild(0).gameObject();
    EXPECT_EQ(writer.PathOf(trail), "prefab:prefabs/Bullet/Trail");
}

TEST_F(SceneFileTest, BindingCodecsResolveTargetsAndReportTheirOwnErrors) {
    // Quit refers to Play, and Play to Shop. A target may name an object alone or, with #IoButton,
    // one of its components.
    std::string file = Write("scenes/ui.json", R"({"objects": [
        {"name": "Shop", "components": [{"type": "IoButton"}]},
        {"name": "Play", "components": [{"type": "IoButton", "onClick": {"target": "@/Shop", "operation": "Click"}}]},
        {"name": "Quit", "components": [{"type": "IoButton", "onClick": {"target": "@/Play#IoButton", "operation": "Click"}}]}
    ]})");
    std::string error;
    ASSERT_NE(Load(file, &error), nullptr) << error;
    auto* play = Get("/Play").GetComponent<IoButton>();
    // "@/Shop" names an object, so the codec has to pick the component on it that offers the
    // operation Click, here its IoButton.
    EXPECT_EQ(play->onClick.target.get(), Get("/Shop").GetComponent<IoButton>());
    EXPECT_EQ(Get("/Quit").GetComponent<IoButton>()->onClick.target.get(), play);

    // Two different failures: Shop has no component that offers Click, and Play has an IoButton
    // but no operation Open.
    file = Write("scenes/ui_bad.json", R"({"objects": [
        {"name": "Shop"},
        {"name": "Play", "components": [{"type": "IoButton", "onClick": {"target": "@/Shop", "operation": "Click"}},
                                        {"type": "IoButton", "onClick": {"target": "@/Play#IoButton", "operation": "Open"}}]}
    ]})");
    ASSERT_EQ(Load(file, &error), nullptr);
    // The whole text is compared, so both errors must be reported in one load, one per line, each
    // repeating the file name. The path stops at onClick because the codec reports for the binding
    // as a whole.
    EXPECT_EQ(error, file + ": /objects/1/components/0/onClick: no component of 'Shop' has the operation Click\n" +
                         file + ": /objects/1/components/1/onClick: the target has no operation Open");
}

// Uses no fixture, so it reads the real assets folder, relative to the working directory, and no
// test clip loader is registered for it.
TEST(SceneFileExample, TheFormatExampleInAssetsLoads) {
    World world;
    io::InstallSceneLoader(world);  // default asset root "assets"
    std::string error;
    ASSERT_NE(
        world.LoadSceneFileNow("assets/scenes/FormatExample.json", "FormatExample", -1, LoadSceneMode::Single, &error),
        nullptr)
        << error;
    GameObject* fence = world.Find("/Fence");
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(fence->transform().childCount(), 8);
    // World::Find is expected to pass over inactive objects, so a null result here means the cap
    // is switched off. The fixture's Get would have returned it.
    EXPECT_FALSE(world.Find("/Fence/Post0/Cap"));  // every second cap is off
    EXPECT_TRUE(world.Find("/Fence/Post1/Cap"));
}

// ---- bad files ------------------------------------------------------------------------------------

struct BadFile {
    // Shown by SCOPED_TRACE when a check fails, which is how a failing row is identified.
    const char* name;
    const char* text;
    // Fragments start with ": " and the path inside the JSON, the part that follows the file name
    // in a message. A fragment without the leading ": " can name the prefab file in which the
    // error really lies.
    std::vector<std::string> expected;  // each must appear in the message, in order of appearance
};

// The last row must stay last: EveryErrorIsReportedOnItsOwnLineAndRepeatsAreFolded takes it by
// position and counts its four lines. Some numbers sit just past a limit: 4294967301 is 2^32 + 5
// and would become layer 5 if cut to 32 bits, 1e39 is above the largest float of about 3.4e38, and
// two nested grids of 1000 already make 1,000,000 objects. A '/' within an override key appears as
// ~1 in the path, as in JSON Pointer.
const BadFile kBadFiles[] = {
    {"parse error", "{\"objects\": [\n  {\"name\": \"A\",}\n]}", {"parse error at line 2"}},
    {"not an object list", R"({"objects": 3})", {": /objects: expected an array of objects"}},
    {"unknown scene key", R"({"objects": [], "object": []})", {": /object: unknown key 'object'"}},
    {"unknown object key", R"({"objects": [{"nmae": "A"}]})", {": /objects/0/nmae: unknown key 'nmae'"}},
    {"unknown component",
     R"({"objects": [{"components": [{"type": "Nope"}]}]})",
     {": /objects/0/components/0/type: unknown component type 'Nope'"}},
    {"transform as component",
     R"({"objects": [{"components": [{"type": "Transform"}]}]})",
     {": /objects/0/components/0/type: every object has its Transform"}},
    {"unknown field",
     R"({"objects": [{"components": [{"type": "IoCollider", "sise": [1, 1, 1]}]}]})",
     {": /objects/0/components/0/sise: unknown field 'sise' of IoCollider (fields: size, isTrigger)"}},
    {"vector mismatch",
     R"({"objects": [{}, {"children": [{"components": [{"type": "IoCollider", "size": [1, 2]}]}]}]})",
     {": /objects/1/children/0/components/0/size: expected [x, y, z]"}},
    {"integer mismatch",
     R"({"objects": [{"components": [{"type": "IoStats", "count": 1.5}]}]})",
     {": /objects/0/components/0/count: expected an integer"}},
    {"string mismatch",
     R"({"objects": [{"components": [{"type": "IoStats", "label": 4}]}]})",
     {": /objects/0/components/0/label: expected a string"}},
    {"list element mismatch",
     R"({"objects": [{"components": [{"type": "IoStats", "weights": [1, "x"]}]}]})",
     {": /objects/0/components/0/weights[1]: expected a number"}},
    {"disabling a plain component",
     R"({"objects": [{"components": [{"type": "IoCollider", "enabled": false}]}]})",
     {": /objects/0/components/0/enabled: IoCollider is not a behaviour"}},
    {"bad layer", R"({"objects": [{"layer": 40}]})", {": /objects/0/layer: expected a layer number 0..31"}},
    {"layer one past the last", R"({"objects": [{"layer": 32}]})", {": /objects/0/layer: expected a layer number 0..31"}},
    {"enum number out of range",
     R"({"objects": [{"components": [{"type": "IoStats", "mode": 99}]}]})",
     {": /objects/0/components/0/mode: expected one of 0 (A), 1 (B), 2 (C), got 99"}},
    {"enum name unknown",
     R"({"objects": [{"components": [{"type": "IoStats", "mode": "D"}]}]})",
     {": /objects/0/components/0/mode: expected one of 0 (A), 1 (B), 2 (C), got \"D\""}},
    {"enum fraction",
     R"({"objects": [{"components": [{"type": "IoStats", "mode": 1.5}]}]})",
     {": /objects/0/components/0/mode: expected one of"}},
    {"slash in name", R"({"objects": [{"name": "a/b"}]})", {": /objects/0/name: object names cannot contain '/'"}},
    {"bad transform",
     R"({"objects": [{"transform": {"position": [0, 0, 0], "scal": 2}}]})",
     {": /objects/0/transform/scal: unknown transform key 'scal'"}},
    {"dangling reference",
     R"({"objects": [{"components": [{"type": "IoStats", "target": "@/Nobody"}]}]})",
     {": /objects/0/components/0/target: dangling reference '@/Nobody': no object /Nobody in this file"}},
    {"missing component in reference",
     R"({"objects": [{"name": "A", "components": [{"type": "IoStats", "other": "@/A#IoCollider"}]}]})",
     {": /objects/0/components/0/other: dangling reference '@/A#IoCollider': /A has no IoCollider component"}},
    {"reference of the wrong kind",
     R"({"objects": [{"name": "A", "components": [{"type": "IoCollider"}, {"type": "IoStats", "other": "@/A#IoCollider"}]}]})",
     {": /objects/0/components/1/other: '@/A#IoCollider' (type IoCollider) does not fit this field"}},
    {"no fitting component",
     R"({"objects": [{"name": "A", "components": [{"type": "IoStats", "collider": "@/A"}]}]})",
     {": /objects/0/components/0/collider: '@/A' has nothing that fits this field"}},
    {"malformed reference",
     R"({"objects": [{"components": [{"type": "IoStats", "target": "Player"}]}]})",
     {": /objects/0/components/0/target: expected a reference"}},
    {"missing prefab",
     R"({"objects": [{"prefab": "prefabs/Nope"}]})",
     {": /objects/0/prefab: prefab 'prefabs/Nope' could not be loaded: no such file", "prefabs/Nope.json"}},
    {"missing prefab reference",
     R"({"objects": [{"components": [{"type": "IoStats", "ammo": "prefab:prefabs/Gone"}]}]})",
     {": /objects/0/components/0/ammo: prefab 'prefabs/Gone' could not be loaded"}},
    {"prefab outside the assets",
     R"({"objects": [{"prefab": "../secret"}]})",
     {": /objects/0/prefab: prefab '../secret' could not be loaded: the path must stay inside the asset folder"}},
    {"bad prefab file",
     R"({"objects": [{"prefab": "prefabs/Broken"}]})",
     {": /objects/0/prefab: prefab 'prefabs/Broken' could not be loaded: its file has errors:",
      "prefabs/Broken.json: /children/0/components/0/size: expected [x, y, z]"}},
    {"prefab containing itself",
     R"({"objects": [{"prefab": "prefabs/Loop"}]})",
     {"prefabs/Loop.json: /children/0/prefab: prefab 'prefabs/Loop' cannot contain an instance of itself"}},
    {"override of a missing child",
     R"({"objects": [{"prefab": "prefabs/Turret", "overrides": {"Nope#IoCollider.size": [1, 1, 1]}}]})",
     {": /objects/0/overrides/Nope#IoCollider.size: no object 'Nope' under 'Turret'"}},
    {"override of a missing field",
     R"({"objects": [{"prefab": "prefabs/Turret", "overrides": {"Barrel/Tip#Transform.x": 1, "Barrel#IoCollider.mass": 1}}]})",
     {": /objects/0/overrides/Barrel#IoCollider.mass: unknown field 'mass' of IoCollider",
      ": /objects/0/overrides/Barrel~1Tip#Transform.x: unknown field 'x' of Transform"}},
    {"override with a bad value",
     R"({"objects": [{"prefab": "prefabs/Turret", "overrides": {"Shield.active": 0}}]})",
     {": /objects/0/overrides/Shield.active: expected true or false"}},
    {"overrides without a prefab",
     R"({"objects": [{"overrides": {}}]})",
     {": /objects/0/overrides: overrides belong to prefab instances"}},
    {"grid count",
     R"({"objects": [{"grid": {"count": [2, 2], "cell": {}}}]})",
     {": /objects/0/grid/count: expected [nx, ny, nz] of whole numbers >= 0"}},
    {"grid too large",
     R"({"objects": [{"grid": {"count": [1000, 1000, 1], "cell": {}}}]})",
     {": /objects/0/grid/count: a grid may have at most 100000 cells, this one has 1000000"}},
    {"nested grids multiply",
     R"({"objects": [{"grid": {"count": [1000, 1, 1], "cell": {"grid": {"count": [1000, 1, 1], "cell": {"grid": {"count": [1000, 1, 1], "cell": {}}}}}}}]})",
     {": /objects/0/grid/cell/grid/cell/grid/cell: the file makes more than 200000 objects"}},
    {"layer mask element beyond 32 bits",
     R"({"objects": [{"components": [{"type": "IoStats", "mask": [4294967301]}]}]})",
     {": /objects/0/components/0/mask: unknown layer 4294967301"}},
    {"layer mask beyond 32 bits",
     R"({"objects": [{"components": [{"type": "IoStats", "mask": 4294967301}]}]})",
     {": /objects/0/components/0/mask: layer mask out of range"}},
    {"vector beyond float range",
     R"({"objects": [{"components": [{"type": "IoCollider", "size": [1, 1e39, 1]}]}]})",
     {": /objects/0/components/0/size: number out of range in [x, y, z]"}},
    {"long bad value shown as an excerpt",
     R"({"objects": [{"layer": "LayerLayerLayerLayerLayerLayerLayerLayerLayerLayer"}]})",
     {": /objects/0/layer: expected a layer number 0..31 or a layer name, got \"LayerLayerLayerLayerLayerLayerLayerLayer\"…"}},
    {"grid without cell",
     R"({"objects": [{"grid": {"count": [2, 1, 1]}}]})",
     {": /objects/0/grid/cell: a grid needs a \"cell\" object"}},
    {"grid per-cell length",
     R"({"objects": [{"grid": {"count": [2, 1, 2], "cell": {"components": [{"type": "IoStats"}]}, "perCell": {"#IoStats.count": [1, 2, 3]}}}]})",
     {": /objects/0/grid/perCell/#IoStats.count: expected a list of 4 values (one per generated cell)"}},
    {"grid per-cell value",
     R"({"objects": [{"grid": {"count": [2, 1, 1], "cell": {"components": [{"type": "IoStats"}]}, "perCell": {"#IoStats.count": [1, "two"]}}}]})",
     {": /objects/0/grid/perCell/#IoStats.count/1: expected an integer"}},
    {"grid cell error reported once",
     R"({"objects": [{"grid": {"count": [50, 1, 1], "cell": {"components": [{"type": "IoCollider", "size": 1}]}}}]})",
     {": /objects/0/grid/cell/components/0/size: expected [x, y, z]"}},
    {"grid skip outside",
     R"({"objects": [{"grid": {"count": [2, 1, 1], "cell": {}, "skip": [[2, 0, 0]]}}]})",
     {": /objects/0/grid/skip/0: expected a cell [x, y, z] inside the grid"}},
    {"asset missing",
     R"({"objects": [{"components": [{"type": "IoStats", "clip": "clips/none"}]}]})",
     {": /objects/0/components/0/clip: clip 'clips/none' could not be loaded (cannot load asset 'clips/none': no such "
      "clip)"}},
    {"every error in one file",
     R"({"objects": [{"components": [{"type": "Nope"}, {"type": "IoStats", "count": "x", "target": "@/Gone"}]}, {"layer": -1}]})",
     {": /objects/0/components/0/type: unknown component type 'Nope'",
      ": /objects/0/components/1/count: expected an integer", ": /objects/1/layer: expected a layer number",
      ": /objects/0/components/1/target: dangling reference '@/Gone'"}},
};

TEST_F(SceneFileTest, RunawayNestingIsRefused) {
    std::string nested;
    // Each round adds an object and an array, so the file has about 803 JSON levels but 400 object
    // levels. It stays below the JSON limit of 1000 tested next, so the object limit of 200 is the
    // one that answers.
    for (int i = 0; i < 400; ++i) nested += "{\"children\": [";
    nested += "{}";
    for (int i = 0; i < 400; ++i) nested += "]}";
    std::string file = Write("scenes/deep.json", "{\"objects\": [" + nested + "]}");
    std::string error;
    ASSERT_EQ(Load(file, &error), nullptr);
    // Printing is limited to 300 characters because an error path this deep would flood the test
    // output.
    EXPECT_NE(error.find("objects are nested more than 200 levels deep"), std::string::npos) << error.substr(0, 300);
    EXPECT_EQ(world_.objectCount(), 0u);
}

TEST_F(SceneFileTest, DeeplyNestedValuesAreRefusedWithoutPrintingThem) {
    // 80,000 levels in 160 KB: in a layer, in a layer-mask element, in a field and in a scene key.
    std::string deep = std::string(80000, '[') + std::string(80000, ']');
    const std::string files[] = {
        R"({"objects": [{"layer": )" + deep + "}]}",
        R"({"objects": [{"components": [{"type": "IoStats", "mask": [)" + deep + "]}]}]}",
        R"({"objects": [{"components": [{"type": "IoCollider", "size": )" + deep + "}]}]}",
        R"({"objects": [], "x": )" + deep + "}",
    };
    for (const std::string& text : files) {
        std::string file = Write("scenes/deep.json", text);
        std::string error;
        ASSERT_EQ(Load(file, &error), nullptr);
        // An exact match with no path inside the file: the depth is refused for the file as a
        // whole, whichever key holds the value.
        EXPECT_EQ(error, file + ": arrays and objects are nested more than 1000 levels deep");
    }
    // Within the limit, a bad value's message shows its kind, not its content.
    std::string file = Write("scenes/deep.json", R"({"objects": [{"layer": )" + std::string(900, '[') +
                                                     std::string(900, ']') + "}]}");
    std::string error;
    ASSERT_EQ(Load(file, &error), nullptr);
    EXPECT_NE(error.find("/objects/0/layer: expected a layer number 0..31 or a layer name, got an array of 1 values"),
              std::string::npos)
        << error.substr(0, 300);
}

TEST_F(SceneFileTest, BadFilesNameTheFileThePathAndTheProblemAndKeepNothing) {
    // Two prefabs that the table refers to by name: one with a bad field value in a child, and one
    // that contains itself.
    Write("prefabs/Broken.json",
          R"({"name": "Broken", "children": [{"components": [{"type": "IoCollider", "size": "big"}]}]})");
    Write("prefabs/Loop.json", R"({"name": "Loop", "children": [{"prefab": "prefabs/Loop"}]})");
    // Valid prefabs used by the cases are loaded once up front, so the object count shows leftovers.
    ASSERT_NE(world_.resources().Load<Prefab>("prefabs/Turret"), nullptr);
    // Templates count as objects too. A new row that uses another valid prefab needs that prefab
    // loaded before this line, or its templates would look like leftovers.
    size_t objectsBefore = world_.objectCount();
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        std::string file = Write("scenes/bad.json", bad.text);
        std::string error;
        EXPECT_EQ(Load(file, &error), nullptr);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(error.rfind(file, 0), 0u) << error;  // starts with the file's name
        for (const std::string& fragment : bad.expected) {
            size_t found = error.find(fragment);
            EXPECT_NE(found, std::string::npos) << "missing: " << fragment << "\nin: " << error;
        }
        // Compared after each row, so objects left by a half-built scene or a failed prefab are
        // blamed on the row that left them.
        EXPECT_EQ(world_.objectCount(), objectsBefore) << error;
        EXPECT_TRUE(world_.loadedScenes().empty());
        // The counter is not reset between rows, so one object woken by a refused file would fail
        // this row and those after it.
        EXPECT_EQ(IoStats::awakes, 0);
    }
}

TEST_F(SceneFileTest, EnumFieldsTakeAnAllowedNumberOrTheEnumeratorName) {
    // The values are pasted into the JSON as they stand, so the second one brings its own quotes
    // and becomes a string while the first stays a number.
    for (const char* value : {"1", "\"B\""}) {
        std::string file = Write("scenes/enum.json", std::string(R"({"objects": [{"name": "E", "components": [{"type": "IoStats", "mode": )") +
                                                         value + "}]}]}");
        std::string error;
        ASSERT_NE(Load(file, &error), nullptr) << error;
        EXPECT_EQ(Get("/E").GetComponent<IoStats>()->mode, IoMode::B) << value;
        // Removes this round's object, so the next Get("/E") can find only the one from the next
        // load.
        world_.DestroyImmediate(&Get("/E"));
    }
}

TEST_F(SceneFileTest, EveryErrorIsReportedOnItsOwnLineAndRepeatsAreFolded) {
    // The last row of the table holds four separate mistakes.
    std::string file = Write("scenes/bad.json", kBadFiles[std::size(kBadFiles) - 1].text);
    std::string error;
    ASSERT_EQ(Load(file, &error), nullptr);
    // Messages are joined by newlines with none at the end, so four errors give three.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 3) << error;

    file = Write(
        "scenes/grid.json",
        R"({"objects": [{"grid": {"count": [50, 1, 1], "cell": {"components": [{"type": "IoCollider", "size": 1}]}}}]})");
    ASSERT_EQ(Load(file, &error), nullptr);
    // All 50 cells are built from the same bad cell, yet its error must appear once, which leaves
    // a single line without a newline.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 0) << error;
}

TEST_F(SceneFileTest, MissingSceneFileAndPathLookup) {
    std::string error;
    EXPECT_EQ(Load("scenes/NoSuchScene", &error), nullptr);
    // The message repeats the name as the caller gave it, not the path it was looked up under.
    EXPECT_EQ(error, "scenes/NoSuchScene: no such scene file");
    // Relative to the asset root, without the extension.
    EXPECT_NE(Load("scenes/Example", &error), nullptr) << error;
}

}  // namespace
