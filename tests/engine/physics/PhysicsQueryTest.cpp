#include "tests/engine/physics/PhysicsTestUtil.h"

#include <cmath>

namespace engine::test {

// The player's deadly-ground test: a sphere 0.14 above the feet, radius 0.28, against one layer.
TEST_F(PhysicsTest, CheckSphereTouchesTheMaskedLayerOnlyWhenOverlapping) {
    constexpr int kDeadly = 11;
    Box("Lava", {0, -0.5f, 0}, {4, 1, 4}, kDeadly);
    Box("Floor", {10, -0.5f, 0}, {4, 1, 4}, 0);
    Box("LavaTrigger", {20, -0.5f, 0}, {4, 1, 4}, kDeadly, /*trigger=*/true);
    physics.SyncTransforms();
    const int32_t mask = 1 << kDeadly;
    struct Case {
        Vector3 feet;
        QueryTriggerInteraction triggers;
        bool expected;
    };
    const Case cases[] = {
        {{0, 0.08f, 0}, QueryTriggerInteraction::UseGlobal, true},     // standing on it, skin gap
        {{0, 0.20f, 0}, QueryTriggerInteraction::UseGlobal, false},    // sphere bottom at 0.06 above
        {{10, 0.08f, 0}, QueryTriggerInteraction::UseGlobal, false},   // another layer
        {{2.1f, 0.08f, 0}, QueryTriggerInteraction::UseGlobal, true},  // past the edge, the sphere still reaches in
        {{20, 0.08f, 0}, QueryTriggerInteraction::UseGlobal, true},    // project setting: triggers count
        {{20, 0.08f, 0}, QueryTriggerInteraction::Ignore, false},
    };
    for (const Case& c : cases) {
        Vector3 centre = c.feet + Vector3(0, 0.14f, 0);
        EXPECT_EQ(Physics::CheckSphere(world, centre, 0.28f, mask, c.triggers), c.expected)
            << "feet " << c.feet.x << "," << c.feet.y;
    }
    physics.SetQueriesHitTriggers(false);
    EXPECT_FALSE(Physics::CheckSphere(world, {20, 0.22f, 0}, 0.28f, mask));
}

// The ground probe: a sphere cast straight down finds the floor with an upward normal, and a wall
// the start sphere already overlaps is not reported.
TEST_F(PhysicsTest, SphereCastDownFindsTheFloorAndSkipsWhatOverlapsTheStart) {
    Box("Floor", {0, -0.5f, 0}, {10, 1, 10});
    Box("Wall", {1.0f, 2, 0}, {0.4f, 4, 4});
    Box("Shelf", {-3, 1.0f, 0}, {1, 0.2f, 1});
    physics.SyncTransforms();

    RaycastHit hit;
    // Start sphere (radius 0.35 at x = 0.6) reaches into the wall whose face is at x = 0.8.
    ASSERT_TRUE(Physics::SphereCast(world, {0.6f, 1.0f, 0}, 0.35f, Vector3::down(), hit, 2.0f, Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Floor");
    EXPECT_GT(hit.normal.y, 0.1f);
    EXPECT_NEAR(hit.distance, 1.0f - 0.35f, 0.02f);

    // Starting inside the shelf: the shelf is skipped, the floor below is found.
    ASSERT_TRUE(Physics::SphereCast(world, {-3, 1.0f, 0}, 0.2f, Vector3::down(), hit, 3.0f));
    EXPECT_EQ(hit.collider->name(), "Floor");

    // From above the shelf it is the first hit.
    ASSERT_TRUE(Physics::SphereCast(world, {-3, 2.0f, 0}, 0.2f, Vector3::down(), hit, 3.0f));
    EXPECT_EQ(hit.collider->name(), "Shelf");
    EXPECT_NEAR(hit.distance, 2.0f - 1.1f - 0.2f, 0.02f);

    // Out of reach.
    EXPECT_FALSE(Physics::SphereCast(world, {5.5f, 3, 0}, 0.2f, Vector3::down(), hit, 10.0f));
}

TEST_F(PhysicsTest, QueriesFollowTheTriggerRuleAndLayerMask) {
    Box("Solid", {0, 0, 5}, {2, 2, 1}, 3);
    Box("Volume", {0, 0, 3}, {2, 2, 1}, 0, /*trigger=*/true);
    physics.SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, Vector3::forward(), hit, 10));
    EXPECT_EQ(hit.collider->name(), "Volume");
    ASSERT_TRUE(Physics::Raycast(world, {0, 0, 0}, Vector3::forward(), hit, 10, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->name(), "Solid");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, Vector3::forward(), 10, ~(1 << 3), QueryTriggerInteraction::Ignore));
    EXPECT_FALSE(Physics::Raycast(world, {0, 0, 0}, Vector3::forward(), 4.4f, 1 << 3));
    // The sphere cast obeys the mask the same way: the trigger in front is on another layer.
    ASSERT_TRUE(Physics::SphereCast(world, {0, 0, 0}, 0.3f, Vector3::forward(), hit, 10, 1 << 3));
    EXPECT_EQ(hit.collider->name(), "Solid");
    EXPECT_NEAR(hit.distance, 4.2f, 1e-2f);
    EXPECT_FALSE(Physics::SphereCast(world, {0, 0, 0}, 0.3f, Vector3::forward(), hit, 10, ~(1 << 3),
                                     QueryTriggerInteraction::Ignore));

    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 4}, 1.2f, found), 2);
    EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 4}, 1.2f, found, 1 << 3), 1);
    EXPECT_EQ(found[0]->name(), "Solid");
    EXPECT_EQ(Physics::OverlapSphere(world, {0, 0, 4}, 1.2f, found, Physics::AllLayers, QueryTriggerInteraction::Ignore), 1);
}

// A body's colliders are tested one by one against the mask: a ray finds the child on a layer it takes,
// and passes through a body none of whose children it takes.
TEST_F(PhysicsTest, RaysSeeOnlyTheChildrenOfABodyOnTheirMaskedLayers) {
    GameObject& body = world.CreateGameObject("Body");
    body.transform().SetPosition({0, 0, 5});
    body.AddComponent<Rigidbody>().isKinematic = true;
    body.SetLayer(10);
    body.AddComponent<BoxCollider>();
    GameObject& shell = world.CreateGameObject("Shell");
    shell.transform().SetParent(&body.transform(), false);
    shell.transform().SetLocalPosition({0, 0, -2});
    shell.SetLayer(8);
    shell.AddComponent<BoxCollider>();
    Box("Wall", {0, 0, 10}, {2, 2, 1}, 0);
    Steps(1);
    struct Case {
        int32_t mask;
        const char* hit;
    };
    const Case cases[] = {{Physics::AllLayers, "Shell"}, {1 << 10, "Body"}, {1 << 8, "Shell"}, {1 << 0, "Wall"},
                          {1 << 3, nullptr}};
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(world, {0, 0, 0}, Vector3::forward(), hit, 20, c.mask);
        ASSERT_EQ(found, c.hit != nullptr) << c.mask;
        if (found) {
            EXPECT_EQ(hit.collider->name(), c.hit) << c.mask;
        }
    }
}

// The punch box: an oriented box turned 45° about Y.
TEST_F(PhysicsTest, OverlapBoxHonoursItsOrientation) {
    Box("OnDiagonal", {2.0f, 0, 2.0f}, {0.2f, 0.2f, 0.2f});
    Box("OnAxis", {2.6f, 0, 0}, {0.2f, 0.2f, 0.2f});
    physics.SyncTransforms();
    std::vector<Collider*> found;
    // Half extents (0.5, 1, 3): a long thin box along its forward.
    Physics::OverlapBox(world, Vector3::zero(), {0.5f, 1, 3}, Quaternion::identity(), found);
    EXPECT_TRUE(found.empty());
    Physics::OverlapBox(world, Vector3::zero(), {0.5f, 1, 3}, Quaternion::Euler(0, 45, 0), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "OnDiagonal");
    Physics::OverlapBox(world, Vector3::zero(), {0.5f, 1, 3}, Quaternion::Euler(0, 90, 0), found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->name(), "OnAxis");
}

TEST_F(PhysicsTest, ClosestPointAndBoundsFollowScaleRotationAndParents) {
    GameObject& parent = world.CreateGameObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetLocalScale({2, 2, 2});
    GameObject& child = world.CreateGameObject("Child", &parent.transform());
    child.transform().SetLocalRotation(Quaternion::Euler(0, 45, 0));
    auto& box = child.AddComponent<BoxCollider>();
    box.SetSize({1, 1, 1});  // 2 units wide in the world, turned 45°
    Bounds b = box.bounds();
    EXPECT_NEAR(b.extents.x, std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(b.extents.y, 1.0f, 1e-4f);
    EXPECT_TRUE(box.ClosestPoint({10, 0.5f, 0}) == Vector3(10, 0.5f, 0));  // inside
    Vector3 q = box.ClosestPoint({10 + 5, 0, 0});
    EXPECT_NEAR(q.x, 10 + std::sqrt(2.0f), 1e-4f);  // the corner points along +X

    auto& sphere = *Ball("S", {0, 0, 0}, 0.5f, false).GetComponent<SphereCollider>();
    EXPECT_TRUE(sphere.ClosestPoint({3, 0, 0}) == Vector3(0.5f, 0, 0));
    EXPECT_TRUE(Physics::ClosestPoint({3, 0, 0}, sphere, {1, 0, 0}, Quaternion::identity()) == Vector3(1.5f, 0, 0));

    // The collider sits where the transform is, without the game doing anything.
    physics.SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {10, 5, 0}, Vector3::down(), hit, 10));
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    parent.transform().SetPosition({10, 3, 0});
    Steps(1);
    ASSERT_TRUE(Physics::Raycast(world, {10, 5, 0}, Vector3::down(), hit, 10));
    EXPECT_NEAR(hit.point.y, 4.0f, 1e-3f);
}

TEST_F(PhysicsTest, MeshCollidersAreHitAndBadMeshesAreReported) {
    GameObject& g = world.CreateGameObject("Ramp");
    auto& mesh = g.AddComponent<MeshCollider>();
    mesh.SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3});
    physics.SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {1, 5, 1}, Vector3::down(), hit, 10));
    EXPECT_EQ(hit.collider, &mesh);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    EXPECT_GT(hit.normal.y, 0.99f);  // faces the ray whatever the winding
    EXPECT_TRUE(mesh.ClosestPoint({1, 2, 1}) == Vector3(1, 0, 1));

    CaptureLogSink sink;
    ScopedLogSink scoped(sink);
    GameObject& bad = world.CreateGameObject("Broken");
    auto& broken = bad.AddComponent<MeshCollider>();
    broken.SetMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 7});
    physics.SyncTransforms();
    EXPECT_TRUE(sink.Contains("/Broken"));
    EXPECT_TRUE(sink.Contains("outside 0..2"));
    EXPECT_FALSE(Physics::Raycast(world, {0.2f, 1, 0.2f}, Vector3::down(), hit, 2) && hit.collider == &broken);
}

}  // namespace engine::test

namespace engine::test {

// Sphere casts take an exact path for boxes, spheres and capsules and Bullet's cast for meshes;
// both agree on distances and normals, also for colliders that are children of a body.
TEST_F(PhysicsTest, SphereCastDistancesOverEveryShape) {
    Ball("Sphere", {0, 0, 0}, 1.0f, false);
    GameObject& body = world.CreateGameObject("Body");
    body.transform().SetPosition({5, 0, 0});
    body.transform().SetRotation(Quaternion::Euler(0, 0, 90));  // capsule axis turned onto X
    body.AddComponent<CapsuleCollider>().SetRadius(0.5f);
    body.AddComponent<Rigidbody>().isKinematic = true;
    Box("Tilted", {10, 0, 0}, {2, 2, 2}, 0, false, Quaternion::Euler(0, 45, 0));
    GameObject& hull = world.CreateGameObject("Hull");
    hull.transform().SetPosition({15, 0, 0});
    hull.AddComponent<MeshCollider>().SetConvex(true);
    hull.GetComponent<MeshCollider>()->SetMesh({{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}, {0, 1, 0}}, {});
    GameObject& mesh = world.CreateGameObject("Mesh");
    mesh.transform().SetPosition({20, 0, 0});
    mesh.AddComponent<MeshCollider>().SetMesh({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {0, 1, 2, 0, 2, 3});
    Steps(1);
    struct Case {
        const char* name;
        float x;
        float top;  // height of the surface under the cast
    };
    const Case cases[] = {{"Sphere", 0, 1.0f}, {"Body", 5, 0.5f}, {"Tilted", 10, 1.0f}, {"Hull", 15, 1.0f}, {"Mesh", 20, 0.0f}};
    for (const Case& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::SphereCast(world, {c.x, 5, 0}, 0.25f, Vector3::down(), hit, 10)) << c.name;
        EXPECT_EQ(hit.collider->name(), c.name);
        EXPECT_NEAR(hit.distance, 5 - 0.25f - c.top, 0.02f) << c.name;
        EXPECT_GT(hit.normal.y, 0.95f) << c.name;
        EXPECT_NEAR(hit.point.y, c.top, 0.02f) << c.name;
    }
}

}  // namespace engine::test

namespace engine::test {

// Box overlaps take a separating-axis path for boxes; Bullet's general test (here through a convex
// hull of the same box) must agree with it wherever the answer is clear.
TEST_F(PhysicsTest, OverlapBoxAgreesWithTheGeneralTestAtAnyOrientation) {
    const Vector3 half(0.6f, 0.3f, 0.9f);
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i) corners.push_back({(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z});
    const Vector3 boxAt(0, 0, 0), hullAt(100, 0, 0);
    Quaternion targetRotation = Quaternion::Euler(20, 35, 50);
    Box("Target", boxAt, half * 2.0f, 0, false, targetRotation);
    GameObject& hull = world.CreateGameObject("Hull");
    hull.transform().SetPositionAndRotation(hullAt, targetRotation);
    auto& mesh = hull.AddComponent<MeshCollider>();
    mesh.SetConvex(true);
    mesh.SetMesh(corners, {});
    Steps(1);
    Random random(7);
    std::vector<Collider*> found;
    int checked = 0;
    for (int i = 0; i < 400; ++i) {
        Vector3 offset(random.Range(-1.8f, 1.8f), random.Range(-1.2f, 1.2f), random.Range(-1.8f, 1.8f));
        Quaternion q = Quaternion::Euler(random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f), random.Range(0.0f, 360.0f));
        Vector3 qhalf(0.5f, 0.4f, 0.7f);
        bool sat = Physics::OverlapBox(world, boxAt + offset, qhalf, q, found) > 0;
        bool generalSmall = Physics::OverlapBox(world, hullAt + offset, qhalf * 0.97f, q, found) > 0;
        bool generalLarge = Physics::OverlapBox(world, hullAt + offset, qhalf * 1.03f, q, found) > 0;
        if (generalSmall) {
            EXPECT_TRUE(sat) << i;
        }
        if (!generalLarge) {
            EXPECT_FALSE(sat) << i;
        }
        checked += generalSmall == generalLarge;
    }
    EXPECT_GT(checked, 300);  // most cases are clear-cut
}

// Changes to a collider already in the world (shape fields, trigger, layer, its own or a parent's
// transform) reach queries at the next sync, never before, wherever in the hierarchy they happen.
TEST_F(PhysicsTest, ChangesToRegisteredCollidersReachQueriesAtTheNextSync) {
    struct Case {
        const char* name;
        float probeX;           // ray straight down at (x, 5, 0) from the box's origin
        bool hitsBefore, hitsAfter;
        bool checkBeforeSync;   // re-enabling a collider reaches queries at once
        void (*change)(GameObject& box, BoxCollider& collider);
    };
    const Case cases[] = {
        {"size", 1.5f, false, true, true, [](GameObject&, BoxCollider& c) { c.SetSize({4, 1, 4}); }},
        {"center", 1.5f, false, true, true, [](GameObject&, BoxCollider& c) { c.SetCenter({1.5f, 0, 0}); }},
        {"trigger", 0, true, false, true, [](GameObject&, BoxCollider& c) { c.SetIsTrigger(true); }},
        {"layer", 0, true, false, true, [](GameObject& g, BoxCollider&) { g.SetLayer(5); }},
        {"parent moved", 1.5f, false, true, true,
         [](GameObject& g, BoxCollider&) { g.transform().parent()->Translate({1.5f, 0, 0}); }},
        {"parent scaled", 1.5f, false, true, true,
         [](GameObject& g, BoxCollider&) { g.transform().parent()->SetLocalScale({4, 1, 1}); }},
        {"re-enabled, then moved", 1.5f, false, true, false,
         [](GameObject& g, BoxCollider& c) {
             c.SetEnabled(false);
             c.SetEnabled(true);
             Physics::SyncTransforms(g.world());
             g.transform().Translate({1.5f, 0, 0});
         }},
    };
    const int32_t mask = 1 << 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.name);
        Vector3 origin(20.0f * static_cast<float>(i), 0, 0);
        GameObject& parent = world.CreateGameObject(std::string("Parent ") + k.name);
        parent.transform().SetPosition(origin);
        GameObject& box = Box(k.name, origin, {1, 1, 1});
        box.transform().SetParent(&parent.transform());
        physics.SyncTransforms();
        auto hits = [&] {
            return physics.Raycast(origin + Vector3(k.probeX, 5, 0), Vector3::down(), 10.0f, mask,
                                   QueryTriggerInteraction::Ignore);
        };
        ASSERT_EQ(hits(), k.hitsBefore);
        k.change(box, *box.GetComponent<BoxCollider>());
        if (k.checkBeforeSync) {
            EXPECT_EQ(hits(), k.hitsBefore) << "seen before the sync";
        }
        physics.SyncTransforms();
        EXPECT_EQ(hits(), k.hitsAfter);
    }
}

// Objects listed for the next step may be destroyed or lose their colliders first.
TEST_F(PhysicsTest, ObjectsChangedAndThenDestroyedBeforeTheStepAreSkipped) {
    GameObject& gone = Box("Gone", {0, 0, 0}, {1, 1, 1});
    GameObject& stripped = Box("Stripped", {5, 0, 0}, {1, 1, 1});
    GameObject& kept = Box("Kept", {10, 0, 0}, {1, 1, 1});
    Steps(1);
    gone.transform().Translate({0, 0, 1});
    stripped.transform().Translate({0, 0, 1});
    kept.transform().Translate({0, 0, 3});
    world.DestroyImmediate(&gone);
    world.DestroyImmediate(stripped.GetComponent<BoxCollider>());
    Steps(1);
    EXPECT_EQ(physics.colliderCount(), 1);
    EXPECT_TRUE(physics.Raycast({10, 5, 3}, Vector3::down(), 10.0f));
    EXPECT_FALSE(physics.Raycast({5, 5, 1}, Vector3::down(), 10.0f));
}

}  // namespace engine::test
