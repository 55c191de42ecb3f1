/*
 * Loads meshes, materials and prefabs through whole worlds and checks the components that come
 * out. Scenes are JSON texts written to the temp folder and read back with LoadSceneFileNow, and
 * each World gets the scene loader installed before its first load. Inside one world equal inline
 * definitions end up as one object, while two worlds get separate ones; named primitives are
 * shared even between worlds and so refuse edits in place. The remaining tests cover the error
 * text for rejected values and the life of a particle prefab from first step to removal.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Prefab.h"
#include "engine/io/SceneFile.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/RenderAssets.h"

using namespace engine;

namespace {

// The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
// before the path is returned, so a load right after sees the whole text. A file of the same name
// is truncated, which lets a loop reuse one name.
std::string WriteTemp(const std::string& name, const std::string& text) {
    auto path = std::filesystem::path(testing::TempDir()) / name;
    std::ofstream(path) << text;
    return path.string();
}

}  // namespace

TEST(RenderAssets, SceneFilesSetMeshesAndMaterialsAndShareIdenticalOnes) {
    World world;
    io::InstallSceneLoader(world);
    const std::string scene = WriteTemp("render_assets_scene.json", R"({"objects": [
      {"name": "Wrap", "grid": {"count": [3, 1, 2], "spacing": [0.5, 0, 0.5], "cell": {"name": "Bubble{i}",
        "components": [
          {"type": "MeshFilter", "mesh": {"primitive": "Dome", "radius": 0.2, "height": 0.15}},
          {"type": "MeshRenderer", "sharedMaterials": [{"color": "#66CCFF", "glossiness": 0.8}]}]}}},
      {"name": "Key", "components": [
          {"type": "MeshFilter", "mesh": "primitive:RoundedKey"},
          {"type": "MeshRenderer", "castShadows": false,
           "sharedMaterials": [{"color": [1, 0.5, 0], "transparent": true}]}]}
    ]})");
    std::string error;
    // A null return means the load failed; the error string then carries the reason into the test
    // output.
    ASSERT_NE(world.LoadSceneFileNow(scene, "Test", -1, LoadSceneMode::Single, &error), nullptr) << error;

    auto renderers = world.FindObjectsOfType<MeshRenderer>();
    // The grid has 3 * 1 * 2 = 6 cells and Key adds one more renderer, which makes 7.
    ASSERT_EQ(renderers.size(), 7u);
    // {i} in the cell name counts from 0, so Bubble0 and Bubble5 are the two ends of the six
    // cells.
    const MeshRenderer* first = world.Find("Wrap/Bubble0")->GetComponent<MeshRenderer>();
    const MeshRenderer* last = world.Find("Wrap/Bubble5")->GetComponent<MeshRenderer>();
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->sharedMaterial(), last->sharedMaterial());  // one batch for the whole sheet
    EXPECT_EQ(first->mesh(), last->mesh());
    // The dome's y extent has to come from "height" (0.15), not from "radius" (0.2).
    EXPECT_NEAR(first->mesh()->bounds().size().y, 0.15f, 1e-5f);
    // 0x66 is 102, and 102 / 255 = 0.4; 0xCC is 204, which gives 0.8; FF gives 1. The string has
    // no alpha digits, so alpha must come out as 1.
    EXPECT_TRUE(first->sharedMaterial()->color == Color(0.4f, 0.8f, 1.0f, 1));
    const MeshRenderer* key = world.Find("Key")->GetComponent<MeshRenderer>();
    EXPECT_FALSE(key->castShadows);
    EXPECT_EQ(key->sharedMaterial()->renderMode, RenderMode::Transparent);
}

TEST(RenderAssets, BadValuesNameTheProblem) {
    struct Case {
        const char* component;
        const char* expected;
    };
    // Each row spoils one thing in an otherwise valid component. The expected text is only a
    // fragment that must occur in the error, so the wording around it can change freely. The two
    // huge counts must be refused by a limit rather than reach the mesh builder.
    const Case cases[] = {
        {R"({"type": "MeshFilter", "mesh": "primitive:Teapot"})", "Teapot"},
        {R"({"type": "MeshFilter", "mesh": {"primitive": "Dome", "radius": "big"}})", "radius"},
        {R"({"type": "MeshFilter", "mesh": {"primitive": "Sphere", "segments": 2147483647}})", "segments must be at most"},
        {R"({"type": "MeshFilter", "mesh": {"primitive": "Plane", "subdivisions": 100000}})", "subdivisions must be at"},
        {R"({"type": "MeshRenderer", "sharedMaterials": [{"colour": "#FFFFFF"}]})", "colour"},
        {R"({"type": "MeshRenderer", "sharedMaterials": ["materials/Missing"]})", "materials/Missing"},
    };
    for (const Case& c : cases) {
        // A new world for each row keeps a failed load from influencing the next one.
        World world;
        io::InstallSceneLoader(world);
        CaptureLogSink log;
        ScopedLogSink scope(log);
        const std::string scene =
            WriteTemp("render_assets_bad.json", std::string(R"({"objects": [{"name": "X", "components": [)") +
                                                    c.component + "]}]}");
        std::string error;
        EXPECT_EQ(world.LoadSceneFileNow(scene, "Bad", -1, LoadSceneMode::Single, &error), nullptr) << c.component;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(RenderAssets, HitEffectPrefabPlaysOnceAndRemovesItself) {
    World world;
    io::InstallSceneLoader(world);
    auto prefab = world.resources().LoadResource<Prefab>("HitEffect");
    ASSERT_NE(prefab, nullptr);
    ASSERT_NE(prefab->root(), nullptr);
    GameObject& hit = world.Instantiate(*prefab->root(), {1, 1, 1}, Quaternion::LookRotation({1, 0, 0}));
    // The Ref turns false once the object is destroyed, whereas the plain reference and fx would
    // dangle. After the stepping loop only the Ref may be touched.
    Ref<GameObject> ref = &hit;
    auto* fx = hit.GetComponent<ParticleEffect>();
    ASSERT_NE(fx, nullptr);
    // Particles appear during a step, so the counts are read only after one has run.
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_GT(fx->particleCount(), 0);
    auto effects = hit.GetComponentsInChildren<ParticleEffect>();
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_GT(effects[1]->particleCount(), 0);
    // At most 120 steps of 1/60 s, two simulated seconds, and the loop ends early as soon as the
    // object is gone.
    for (int i = 0; i < 120 && ref; ++i) world.Step(1.0f / 60.0f);
    EXPECT_FALSE(ref) << "the hit effect should destroy itself once finished";
}

TEST(RenderAssets, TwoWorldsKeepTheirOwnMeshesAndMaterials) {
    const std::string scene = WriteTemp("render_assets_two_worlds.json", R"({"objects": [
      {"name": "Dome", "components": [
          {"type": "MeshFilter", "mesh": {"primitive": "Dome", "radius": 0.3}},
          {"type": "MeshRenderer", "sharedMaterials": [{"color": "#66CCFF"}]}]},
      {"name": "Crate", "components": [
          {"type": "MeshFilter", "mesh": "primitive:Box"}, {"type": "MeshRenderer"}]}
    ]})");
    World a, b;
    for (World* w : {&a, &b}) {
        io::InstallSceneLoader(*w);
        std::string error;
        ASSERT_NE(w->LoadSceneFileNow(scene, "Test", -1, LoadSceneMode::Single, &error), nullptr) << error;
    }
    auto* domeA = a.Find("Dome")->GetComponent<MeshRenderer>();
    auto* domeB = b.Find("Dome")->GetComponent<MeshRenderer>();
    // Inline definitions are interned per world: a material edited in one world stays in it.
    EXPECT_NE(domeA->sharedMaterial(), domeB->sharedMaterial());
    EXPECT_NE(domeA->mesh(), domeB->mesh());
    domeA->sharedMaterial()->color = Color::red();
    EXPECT_TRUE(domeB->sharedMaterial()->color == Color(0.4f, 0.8f, 1.0f, 1));

    // Shared meshes are read-only everywhere: an edit in place is refused with an error...
    MeshFilter& crateA = *a.Find("Crate")->GetComponent<MeshFilter>();
    MeshFilter& crateB = *b.Find("Crate")->GetComponent<MeshFilter>();
    // Unlike the inline dome, the named primitive gives both worlds the same Mesh object, so an
    // edit through one crate would show in the other.
    ASSERT_EQ(crateA.mesh, crateB.mesh);
    // This extra owner keeps the shared box reachable after crateA switches to its own copy.
    const std::shared_ptr<Mesh> box = crateA.mesh;
    const uint32_t version = box->version();
    {
        CaptureLogSink log;
        ScopedLogSink scope(log);
        // Both calls must be refused. SetNormals reports it by its result, RecalculateNormals only
        // through the unchanged version and the log, and each adds one error, hence the count of
        // 2.
        EXPECT_FALSE(box->SetNormals({}));
        box->RecalculateNormals();
        EXPECT_EQ(box->version(), version);
        EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    }
    // ...and the filter's own copy takes the edit, leaving the other world's crate as it was.
    Mesh& own = crateA.EditableMesh();
    EXPECT_NE(&own, box.get());
    // The copy has its own serial, so the two meshes can be told apart by more than their address.
    EXPECT_NE(own.serial(), box->serial());
    own.SetVertices({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_TRUE(own.SetTriangles({0, 1, 2}));
    EXPECT_EQ(&crateA.EditableMesh(), &own);  // copied once
    EXPECT_EQ(crateB.mesh, box);
    // A box has 6 faces with 4 vertices each, 24 in all, since corners are not shared between
    // faces with different normals.
    EXPECT_EQ(box->vertexCount(), 24);
    EXPECT_EQ(own.vertexCount(), 3);
}
