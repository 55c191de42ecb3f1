/*
 * Checks how layer names, ignored layer pairs and gravity get from physics settings into a World,
 * and which physics components and fields are registered by name. Settings come from the project,
 * are filled in by hand, or are parsed from JSON text; the first two reach name lookups through
 * the PhysicsWorld attached to a World. One test runs the simulation through the shared fixture to
 * show that ignored pairs really stop contacts, also when an object changes layer later.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::test {

TEST(PhysicsSettings, ProjectFileNamesTheGameLayersAndTheirMatrix) {
    World world;
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    // No settings are passed in here, so the expected names, pairs and gravity are the project's
    // own. Renumbering a layer there means changing these numbers too.
    const PhysicsSettings& s = physics.settings();
    EXPECT_EQ(s.layerNames[8], "Projectile");
    EXPECT_EQ(s.layerNames[12], "Falling");
    EXPECT_EQ(LayerFromName(&world, "Projectile"), 8);  // masks in scene files can name layers
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(8, 8));
    EXPECT_TRUE(physics.GetIgnoreLayerCollision(12, 11));
    EXPECT_FALSE(physics.GetIgnoreLayerCollision(8, 9));
    EXPECT_NEAR(physics.gravity().y, -9.81f, 1e-6f);
}

// Each world resolves layer names from its own physics settings: a second world in the same process
// neither sees nor overwrites the first one's names.
TEST(PhysicsSettings, LayerNamesBelongToTheirWorld) {
    PhysicsSettings a, b;
    a.layerNames[8] = "Projectile";
    b.layerNames[8] = "Ghost";
    b.layerNames[9] = "Projectile";
    // `bare` gets no physics service, which tests the lookup when no settings are attached.
    World first, second, bare;
    first.AddService(std::make_unique<PhysicsWorld>(first, a));
    second.AddService(std::make_unique<PhysicsWorld>(second, b));
    struct Case {
        const World* world;
        const char* name;
        int layer;
    };
    // The same name gives different answers: "Projectile" is 8 in the first world and 9 in the
    // second. An unknown name gives -1, and a null world is accepted. "Default" resolves even
    // without a physics service.
    const Case cases[] = {{&first, "Projectile", 8}, {&first, "Ghost", -1}, {&second, "Projectile", 9},
                          {&second, "Ghost", 8},     {&bare, "Projectile", -1}, {&bare, "Default", 0},
                          {nullptr, "Ghost", -1},    {&second, "Water", 4}};
    for (const Case& c : cases) EXPECT_EQ(LayerFromName(c.world, c.name), c.layer) << c.name;
    EXPECT_EQ(first.LayerName(8), "Projectile");
    EXPECT_EQ(second.LayerName(8), "Ghost");

    // Masks in data files read names through the world they are loaded into.
    struct Context final : ReadContext {
        // The smallest context a field reader can run with: it collects errors, drops references
        // and assets, and hands out the world whose names apply.
        explicit Context(World* w) : w_(w) {}
        void Error(const std::string& m) override { errors.push_back(m); }
        void DeferReference(const std::string&, std::function<bool(Object*)>) override {}
        std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
        World* world() override { return w_; }
        World* w_;
        std::vector<std::string> errors;
    };
    Context inFirst(&first), inSecond(&second);
    LayerMask mask;
    ASSERT_TRUE(FieldTraits<LayerMask>::Read(mask, Json::array({"Projectile"}), inFirst));
    EXPECT_EQ(mask.value, 1 << 8);
    // The mask still holds 1 << 8 (256) from the first read. Expecting exactly 1 << 9 (512) shows
    // that a read replaces the old value; adding bits would give 768.
    ASSERT_TRUE(FieldTraits<LayerMask>::Read(mask, Json::array({"Projectile"}), inSecond));
    EXPECT_EQ(mask.value, 1 << 9);
}

TEST(PhysicsSettings, BadInputIsReportedAndSkipped) {
    CaptureLogSink sink;
    ScopedLogSink scoped(sink);
    PhysicsSettings s;
    EXPECT_FALSE(s.LoadText("{ not json", "bad.json"));
    EXPECT_TRUE(sink.Contains("bad.json"));
    // Without this, the checks below could match messages left by the first load.
    sink.Clear();
    // Text that parses still loads when single entries are bad. Each bad entry is logged by its
    // key or index, and the good ones around it (layer 9, the pair [9, 9]) still apply.
    EXPECT_TRUE(s.LoadText(R"({"gravity": [0, "down"], "layers": {"40": "Far", "9": "Player"},
                              "ignoreCollisions": [["Player", "Nowhere"], [9, 9]]})",
                           "p.json"));
    EXPECT_TRUE(sink.Contains("\"gravity\""));
    EXPECT_TRUE(sink.Contains("layers.\"40\""));
    EXPECT_TRUE(sink.Contains("ignoreCollisions[0]"));
    EXPECT_NEAR(s.gravity.y, -9.81f, 1e-6f);  // kept
    EXPECT_EQ(s.layerNames[9], "Player");
    EXPECT_FALSE(s.LayersCollide(9, 9));
    EXPECT_TRUE(s.LayersCollide(9, 0));
    EXPECT_FALSE(s.LoadFile("no/such/physics.json"));
}

TEST_F(PhysicsTest, IgnoredLayersNeverTouch) {
    physics.IgnoreLayerCollision(3, 4);
    GameObject& floor = Box("Floor", {0, -0.5f, 0}, {10, 1, 10}, 3);
    (void)floor;
    GameObject& ball = Ball("Ball", {0, 1, 0}, 0.5f);
    // The layer changes before the first step, so the ball never meets the floor as a layer 0
    // object.
    ball.SetLayer(4);
    Steps(50);
    EXPECT_LT(ball.transform().position().y, -1.0f);  // fell through
    // Moving layers at run time takes effect: a ball on layer 0 lands.
    GameObject& other = Ball("Other", {3, 1, 0}, 0.5f);
    Steps(50);
    EXPECT_NEAR(other.transform().position().y, 0.5f, 0.05f);
    other.SetLayer(4);
    // This ball already rests on the floor, so the existing contact has to end. Free fall over 20
    // steps (0.4 s) is about 0.78 units, which takes the centre from 0.5 to well below 0.3.
    Steps(20);
    EXPECT_LT(other.transform().position().y, 0.3f);
}

// Scene files create physics components by name and set their registered fields.
TEST(PhysicsReflection, ComponentsAndFieldsAreRegistered) {
    struct Expect {
        const char* type;
        std::vector<const char*> fields;
    };
    const Expect expected[] = {
        {"BoxCollider", {"isTrigger", "friction", "bounciness", "center", "size"}},
        {"SphereCollider", {"isTrigger", "friction", "bounciness", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"MeshCollider", {"isTrigger", "vertices", "indices", "convex"}},
        {"Rigidbody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"}},
        {"CharacterController", {"center", "radius", "height", "slopeLimit", "stepOffset", "skinWidth", "minMoveDistance"}},
    };
    for (const Expect& e : expected) {
        const TypeInfo* info = TypeRegistry::instance().Find(e.type);
        ASSERT_NE(info, nullptr) << e.type;
        EXPECT_NE(info->create, nullptr) << e.type;
        // Only the listed names are required, so registering more fields does not fail the test,
        // but renaming one does.
        for (const char* f : e.fields) EXPECT_NE(info->FindField(f), nullptr) << e.type << "." << f;
    }
    // What the last move reported is shown, never set by a file.
    const TypeInfo* mover = TypeRegistry::instance().Find("CharacterController");
    EXPECT_EQ(mover->FindField("grounded"), nullptr);
    EXPECT_NE(mover->FindProperty("grounded"), nullptr);
}

}  // namespace engine::test
