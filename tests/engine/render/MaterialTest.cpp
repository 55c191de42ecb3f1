#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;

namespace {
MeshRenderer& MakeRenderer(World& world, const char* name, std::shared_ptr<Material> material) {
    GameObject& go = world.CreateGameObject(name);
    go.AddComponent<MeshFilter>(MeshBuilder::Primitive("Box"));
    auto& r = go.AddComponent<MeshRenderer>();
    r.SetSharedMaterial(std::move(material));
    return r;
}
}  // namespace

TEST(Material, RendererMaterialIsAnOwnCopyMadeOnFirstAccess) {
    World world;
    auto shared = std::make_shared<Material>(Color::red());
    shared->name = "Belt";
    MeshRenderer& a = MakeRenderer(world, "A", shared);
    MeshRenderer& b = MakeRenderer(world, "B", shared);

    Material* own = a.material();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, shared.get());
    EXPECT_EQ(a.material(), own);  // the same copy on every later access
    EXPECT_EQ(own->name, "Belt (Instance)");
    EXPECT_NE(own->serial(), shared->serial());

    own->mainTextureOffset = {0.25f, 0.5f};
    own->color = Color::blue();
    EXPECT_TRUE(shared->mainTextureOffset == Vector2(0, 0));
    EXPECT_TRUE(shared->color == Color::red());
    EXPECT_EQ(b.sharedMaterial(), shared);  // the other renderer is untouched

    // Editing the shared material reaches every renderer still sharing it.
    shared->color = Color::green();
    EXPECT_TRUE(b.sharedMaterial()->color == Color::green());

    // Assigning a shared material again makes the next access copy it again.
    const uint64_t ownSerial = own->serial();
    a.SetSharedMaterial(shared);
    EXPECT_NE(a.material()->serial(), ownSerial);
    EXPECT_NE(a.material(), shared.get());

    // An instantiated copy starts sharing the original's current material and copies on its own access.
    GameObject& clone = world.Instantiate(b.gameObject());
    auto* cr = clone.GetComponent<MeshRenderer>();
    ASSERT_NE(cr, nullptr);
    EXPECT_EQ(cr->sharedMaterial(), shared);
    EXPECT_NE(cr->material(), shared.get());
}

TEST(Material, SlotsPerSubmeshAndWorldBounds) {
    World world;
    MeshRenderer& r = MakeRenderer(world, "Screen", std::make_shared<Material>());
    r.sharedMaterials.resize(3);
    auto right = std::make_shared<Material>(Color::green());
    r.sharedMaterials[1] = right;
    EXPECT_EQ(r.materials().size(), 3u);
    EXPECT_NE(r.sharedMaterials[1], right);  // materials() copies every slot
    EXPECT_EQ(r.GetMaterial(-1), nullptr);

    // World bounds follow the transform (a unit box scaled, rotated 90° about Y and moved).
    r.transform().SetPosition({10, 1, 0});
    r.transform().SetLocalScale({4, 1, 2});
    r.transform().SetRotation(Quaternion::Euler(0, 90, 0));
    Bounds b = r.bounds();
    EXPECT_TRUE(b.center == Vector3(10, 1, 0));
    EXPECT_NEAR(b.size().x, 2, 1e-4f);
    EXPECT_NEAR(b.size().y, 1, 1e-4f);
    EXPECT_NEAR(b.size().z, 4, 1e-4f);
}
