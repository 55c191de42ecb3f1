/*
 * Drives a small scene and checks where the main camera ends up. Each test builds a Rig, changes
 * the scene and calls World::Step before it reads the camera's new pose. The enabled virtual
 * camera with the higher priority becomes the live one and the main camera takes its pose; with
 * none enabled, the main camera stays put. The first pose, or the first after ResetDamping, snaps
 * into place, and later ones trail the target if damping is set.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/ThirdPersonFollow.h"
#include "engine/render/VirtualCamera.h"

using namespace engine;

namespace {
// `world` has to stay the first member: members are initialised in declaration order, and the
// three references are created from it.
struct Rig {
    World world;
    GameObject& target = world.CreateGameObject("VexloCameraTarget");
    GameObject& mainCam = world.CreateGameObject("Main Camera");
    GameObject& vcamObject = world.CreateGameObject("VirtualCamera");
    Camera* camera = nullptr;
    VirtualCamera* vcam = nullptr;
    ThirdPersonFollow* body = nullptr;

    Rig() {
        mainCam.SetTag("MainCamera");
        camera = &mainCam.AddComponent<Camera>();
        body = &vcamObject.AddComponent<ThirdPersonFollow>();
        vcam = &vcamObject.AddComponent<VirtualCamera>();
        vcam->follow = &target.transform();
    }
};
}  // namespace

TEST(CameraRig, ThirdPersonFollowPlacesTheMainCameraAtTheSetDistance) {
    Rig rig;
    ASSERT_EQ(Camera::main(rig.world), rig.camera);
    rig.body->shoulderOffset = Vector3::zero();
    rig.body->verticalArmLength = 0;
    rig.body->cameraDistance = 6;
    rig.target.transform().SetPosition({1, 2, 3});
    rig.target.transform().SetRotation(Quaternion::Euler(20, 90, 0));
    rig.world.Step(1.0f / 60.0f);

    const Transform& cam = rig.camera->transform();
    EXPECT_NEAR(Vector3::Distance(cam.position(), {1, 2, 3}), 6.0f, 1e-4f);
    EXPECT_TRUE(cam.forward() == rig.target.transform().forward());  // looks along the target's rotation
    // Going 6 units forward from the camera lands on the target, so the camera is behind it and
    // not merely at the right distance.
    EXPECT_TRUE(cam.position() + cam.forward() * 6.0f == Vector3(1, 2, 3));
    EXPECT_EQ(CameraRig::Of(rig.world).liveCamera(), rig.vcam);

    // Changing the distance (the size slider does) moves the camera along the same line.
    rig.body->cameraDistance = 3;
    rig.world.Step(1.0f / 60.0f);
    EXPECT_NEAR(Vector3::Distance(cam.position(), {1, 2, 3}), 3.0f, 1e-4f);

    // With a shoulder offset and an arm, the distance is measured from the arm's end.
    rig.body->shoulderOffset = {0.5f, -0.4f, 0};
    rig.body->verticalArmLength = 0.4f;
    rig.target.transform().SetRotation(Quaternion::identity());
    rig.world.Step(1.0f / 60.0f);
    // Target (1, 2, 3) plus shoulder (0.5, -0.4, 0) plus 0.4 of arm upwards is (1.5, 2, 3); 3
    // units back along +Z gives z = 0.
    EXPECT_TRUE(cam.position() == Vector3(1.5f, 2.0f, 0.0f));
}

TEST(CameraRig, DisabledVirtualCameraLeavesTheMainCameraWhereItIs) {
    Rig rig;
    rig.body->cameraDistance = 4;
    rig.world.Step(1.0f / 60.0f);
    const Vector3 before = rig.camera->transform().position();

    rig.vcam->SetEnabled(false);
    rig.target.transform().SetPosition({50, 0, 50});
    for (int i = 0; i < 10; ++i) rig.world.Step(1.0f / 60.0f);
    EXPECT_TRUE(rig.camera->transform().position() == before);
    EXPECT_EQ(CameraRig::Of(rig.world).liveCamera(), nullptr);

    // Enabled again: it follows at once (no damping from the old place).
    rig.vcam->SetEnabled(true);
    rig.world.Step(1.0f / 60.0f);
    EXPECT_NEAR(Vector3::Distance(rig.camera->transform().position(), rig.vcamObject.transform().position()), 0, 1e-5f);
    // The target is at x = 50, so passing 40 shows the camera has really moved; the check above
    // alone would hold if both had stayed behind.
    EXPECT_GT(rig.camera->transform().position().x, 40.0f);
}

TEST(CameraRig, DampingTrailsThenCatchesUp) {
    Rig rig;
    rig.body->shoulderOffset = Vector3::zero();
    rig.body->verticalArmLength = 0;
    // With no offsets and no distance the camera's goal is the target itself, so the x values
    // below measure only the lag.
    rig.body->cameraDistance = 0;
    rig.body->damping = {0.5f, 0.5f, 0.5f};
    // This step gives damping a pose to trail from; without it the jump would be the first pose
    // and snap.
    rig.world.Step(1.0f / 60.0f);
    rig.target.transform().SetPosition({10, 0, 0});
    rig.world.Step(1.0f / 60.0f);
    float x = rig.camera->transform().position().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 2.0f);
    for (int i = 0; i < 60; ++i) rig.world.Step(1.0f / 60.0f);  // one second: twice the damping time
    EXPECT_NEAR(rig.camera->transform().position().x, 10.0f, 0.01f);
}

TEST(CameraRig, ShiftedDampingHistoryFollowsThatPartOfAMoveAtOnce) {
    Rig rig;
    rig.body->shoulderOffset = Vector3::zero();
    rig.body->verticalArmLength = 0;
    rig.body->cameraDistance = 0;
    rig.body->damping = {0.5f, 0.5f, 0.5f};
    rig.world.Step(1.0f / 60.0f);
    // The target jumps 3 up and 10 across; only the rise is handed over, the rest is still damped.
    rig.target.transform().SetPosition({10, 3, 0});
    // The remembered position rises by 3 with the target, leaving a lag of 0 in y and 10 in x.
    rig.body->ShiftDampingHistory({0, 3, 0});
    rig.world.Step(1.0f / 60.0f);
    Vector3 p = rig.camera->transform().position();
    EXPECT_NEAR(p.y, 3.0f, 1e-5f);
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 2.0f);

    // Before the first pose there is no history to move: the first pose snaps as always.
    rig.body->ResetDamping();
    rig.body->ShiftDampingHistory({100, 0, 0});
    rig.world.Step(1.0f / 60.0f);
    // This is the target's own position: the shift of 100 made before this pose left no trace.
    EXPECT_TRUE(rig.camera->transform().position() == Vector3(10, 3, 0));
}

TEST(CameraRig, HigherPriorityWinsAndMainCameraNeedsTheTag) {
    Rig rig;
    GameObject& other = rig.world.CreateGameObject("Other");
    auto& body = other.AddComponent<ThirdPersonFollow>();
    body.cameraDistance = 10;
    body.shoulderOffset = Vector3::zero();
    body.verticalArmLength = 0;
    auto& v2 = other.AddComponent<VirtualCamera>();
    v2.follow = &rig.target.transform();
    v2.priority = 20;
    rig.world.Step(1.0f / 60.0f);
    EXPECT_EQ(CameraRig::Of(rig.world).liveCamera(), &v2);
    // The target is still at the origin, so 10 is the second body's distance.
    EXPECT_NEAR(Vector3::Distance(rig.camera->transform().position(), Vector3::zero()), 10, 1e-4f);

    rig.mainCam.SetTag("Untagged");
    EXPECT_EQ(Camera::main(rig.world), nullptr);
}
