// The follow camera while the character's size eases: the body's bounds, projected with the main
// camera, stay inside the picture on every frame of a grow and a shrink.
#include "game/player/MainCamVexlaCustomize.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/render/ThirdPersonFollow.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Slider.h"
#include "game/economy/GameManager.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

namespace {
class CameraFramingTest : public ControlPlayerTest {
protected:
    void SetUp() override {
        ControlPlayerTest::SetUp();
        GameObject& gmObject = world.CreateGameObject("GameManager");
        gmObject.SetActive(false);
        gmObject.AddComponent<GameManager>().player = &player->gameObject();
        gmObject.SetActive(true);
        // The game scene's rig: a point above the head, pitched down, followed from behind.
        GameObject& root = world.CreateGameObject("CameraRoot", &player->transform());
        root.transform().SetLocalPosition({0, 2.1f, 0});
        root.transform().SetRotation(Quaternion::Euler(16, 0, 0));
        GameObject& rig = world.CreateGameObject("CM vcam");
        rig.SetActive(false);
        rig.AddComponent<VirtualCamera>().follow = &root.transform();
        auto& body = rig.AddComponent<ThirdPersonFollow>();
        body.cameraDistance = 4;
        body.shoulderOffset = {0.6f, 0.4f, 0};
        body.damping = {0.1f, 0.3f, 0.1f};
        custom = &rig.AddComponent<MainCamVexlaCustomize>();
        rig.SetActive(true);
        GameObject& s = world.CreateGameObject("SizeSlider");
        slider = &s.AddComponent<Slider>();
        slider->minValue = 2;
        slider->maxValue = 5;
        Frames(2);
    }

    // The slider calls both, as in the game scene.
    void Slide(float value) {
        slider->SetValueWithoutNotify(value);
        player->OnSliderValueChanged(slider);
        custom->OnSliderValueChanged(slider);
    }

    // How far inside the picture the worst corner of the body's bounds is, as a share of the picture
    // (negative: that corner is cut off or behind the camera).
    float WorstMargin() {
        Camera* main = Camera::main(world);
        Bounds b = player->GetComponent<CharacterController>()->bounds();
        Vector2 size = main->pixelSize();
        float worst = 1;
        for (int corner = 0; corner < 8; ++corner) {
            Vector3 p{corner & 1 ? b.max().x : b.min().x, corner & 2 ? b.max().y : b.min().y,
                      corner & 4 ? b.max().z : b.min().z};
            Vector3 s = main->WorldToScreenPoint(p);
            if (s.z <= main->nearClipPlane) return -1;
            worst = std::min({worst, s.x / size.x, 1 - s.x / size.x, s.y / size.y, 1 - s.y / size.y});
        }
        return worst;
    }

    MainCamVexlaCustomize* custom = nullptr;
    Slider* slider = nullptr;
};
}  // namespace

TEST_F(CameraFramingTest, TheWholeCharacterStaysInViewOnEveryFrameOfASizeChange) {
    ASSERT_FLOAT_EQ(player->transform().localScale().x, 2);
    const float steady = WorstMargin();
    ASSERT_GT(steady, 0.03f) << "the feet clear the bottom of the picture";
    for (float to : {5.0f, 2.0f, 3.5f, 5.0f}) {
        Slide(to);
        for (int frame = 0; frame < 60; ++frame) {
            Frames(1);
            float scale = player->transform().localScale().x;
            EXPECT_FLOAT_EQ(custom->vexloCam->cameraDistance, 4 * scale) << "to " << to << ", frame " << frame;
            // The same share of the picture at every size: the rig is sized with the body.
            ASSERT_NEAR(WorstMargin(), steady, 0.002f) << "to " << to << ", frame " << frame << ", scale " << scale;
        }
        EXPECT_FLOAT_EQ(player->transform().localScale().x, to);
    }
}

TEST_F(CameraFramingTest, ASizeSetAtOnceMovesTheCameraWithIt) {
    // A respawn or a checkpoint sets the size without the slider: the framing follows it the same frame.
    player->ApplyScaleValue(5, true);
    Frames(1);
    EXPECT_FLOAT_EQ(custom->vexloCam->cameraDistance, 20);
    EXPECT_GT(WorstMargin(), 0.03f);
    player->ApplyScaleValue(2, true);
    Frames(1);
    EXPECT_FLOAT_EQ(custom->vexloCam->cameraDistance, 8);
    EXPECT_GT(WorstMargin(), 0.03f);
}
