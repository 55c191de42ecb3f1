// The desktop and gamepad controls on the player controller's small course: jumps, camera, size,
// boosters, pause, and the pad handing South to the UI while it has a selection.
#include "game/input/PlayerControls.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Reflect.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/player/FixedTouchField.h"
#include "game/ui/UIManager.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

namespace {

// Stands in for the pause panel's owner: counts the operation sent by name.
class PauseProbe final : public Behaviour {
public:
    void TogglePause() { ++toggles; }
    int toggles = 0;
};

class PlayerControlsTest : public ControlPlayerTest {
protected:
    void SetUp() override {
        ControlPlayerTest::SetUp();
        controls = &player->gameObject().AddComponent<PlayerControls>();
        input.SetGamepadCount(1);
        Frames(1);
    }
    void Tap(GamepadButton b) {
        input.SetGamepadButton(b, true);
        input.SetGamepadButton(b, false);
        Frames(1);
    }

    Input& input = Input::Of(world);
    PlayerControls* controls = nullptr;
};

TEST_F(PlayerControlsTest, SouthJumpsAndJumpsAgainInTheAirAndFollowsItsBinding) {
    EXPECT_FALSE(input.gamepadButtonsAsKeys) << "the bindings map the pad, not the engine's key aliases";
    ASSERT_TRUE(player->Grounded());
    Tap(GamepadButton::South);
    EXPECT_GT(player->_verticalVelocity, 3);
    EXPECT_TRUE(player->isDoubleJump);
    Frames(10);
    ASSERT_FALSE(player->Grounded());
    Tap(GamepadButton::South);
    EXPECT_FALSE(player->isDoubleJump) << "the second jump";
    Frames(120);
    ASSERT_TRUE(player->Grounded());

    // Rebound to North: South does nothing, North jumps, and the keyboard's Space still does.
    ControlBindings b;
    std::vector<std::string> problems;
    b.Parse("jump.pad = North\nattack.pad = None\n", "c.ini", problems);
    ASSERT_TRUE(problems.empty());
    controls->SetBindings(b);
    Tap(GamepadButton::South);
    Frames(1);
    EXPECT_TRUE(player->Grounded());
    Tap(GamepadButton::North);
    EXPECT_GT(player->_verticalVelocity, 3);
    Frames(120);
    input.TapKey(KeyCode::Space);
    Frames(1);
    EXPECT_GT(player->_verticalVelocity, 3);
}

TEST_F(PlayerControlsTest, RightStickTurnsTheCameraAtTheLookSpeed) {
    GameObject& zone = world.CreateGameObject("LookArea");
    player->TouchZone = &zone.AddComponent<FixedTouchField>();
    player->VexloCameraTarget = &world.CreateGameObject("CameraRoot", &player->transform());
    float yaw0 = player->_vexloTargetYaw;
    input.SetGamepadAxis(GamepadAxis::RightX, 1);
    Frames(30);  // half a second
    EXPECT_NEAR(player->_vexloTargetYaw - yaw0, controls->bindings().lookSpeed * 0.5f, 0.5f);
    input.SetGamepadAxis(GamepadAxis::RightX, 0.1f);  // inside the dead zone
    input.SetGamepadAxis(GamepadAxis::RightY, 1);     // stick up looks up, down to the pitch limit
    float yaw1 = player->_vexloTargetYaw;
    Frames(60);
    EXPECT_FLOAT_EQ(player->_vexloTargetYaw, yaw1);
    EXPECT_FLOAT_EQ(player->_vexloTargetPitch, player->BottomClamp);
    ControlBindings inverted;
    inverted.lookInvertY = true;
    controls->SetBindings(inverted);
    Frames(90);
    EXPECT_FLOAT_EQ(player->_vexloTargetPitch, player->TopClamp);
}

TEST_F(PlayerControlsTest, TriggersAndShouldersMoveTheSizeSliderAsADragWould) {
    GameObject& s = world.CreateGameObject("SizeSlider");
    Slider& slider = s.AddComponent<Slider>();
    slider.minValue = 1;
    slider.maxValue = 7;
    slider.value = 2;
    std::vector<float> told;
    slider.onValueChanged.AddListener([&](float v) { told.push_back(v); });
    stats->slider = &slider;

    input.SetGamepadAxis(GamepadAxis::RightTrigger, 1);
    Frames(30);  // 6 units over 1.5 s: 2 units in half a second
    EXPECT_NEAR(slider.value, 4, 0.15f);
    EXPECT_FALSE(told.empty()) << "listeners are told, as with a drag";
    input.SetGamepadAxis(GamepadAxis::RightTrigger, 0);
    input.SetGamepadButton(GamepadButton::LeftShoulder, true);
    Frames(120);
    EXPECT_FLOAT_EQ(slider.value, 1) << "held to the end of the slider";
    input.SetGamepadButton(GamepadButton::LeftShoulder, false);
    input.PressKey(KeyCode::Equals);  // the keyboard's grow key
    Frames(15);
    EXPECT_NEAR(slider.value, 2, 0.15f);
    input.ReleaseKey(KeyCode::Equals);
    input.SetGamepadButton(GamepadButton::LeftShoulder, true);
    Frames(60);
    // Both ways at once cancel out; a hidden slider (in a mini-game) is left alone.
    input.SetGamepadAxis(GamepadAxis::RightTrigger, 1);
    Frames(10);
    EXPECT_FLOAT_EQ(slider.value, 1);
    input.SetGamepadButton(GamepadButton::LeftShoulder, false);
    s.SetActive(false);
    Frames(10);
    EXPECT_FLOAT_EQ(slider.value, 1);
}

TEST_F(PlayerControlsTest, WestAndEastUseTheBoostersAndStartSendsTogglePause) {
    stats->countSpeedBooster = 1;
    stats->countShieldBooster = 1;
    Tap(GamepadButton::West);
    EXPECT_FLOAT_EQ(ControlPlayer::speedBooster, 2);
    EXPECT_EQ(stats->countSpeedBooster, 0);
    Tap(GamepadButton::East);
    EXPECT_TRUE(stats->isUsingShield);
    EXPECT_EQ(stats->countShieldBooster, 0);

    GameObject& ui = world.CreateGameObject("UIManager");
    ui.AddComponent<UIManager>();
    auto& probe = ui.AddComponent<PauseProbe>();
    Tap(GamepadButton::Start);
    EXPECT_EQ(probe.toggles, 1);
    ControlBindings b;
    std::vector<std::string> problems;
    b.Parse("pause.key = P\n", "c.ini", problems);
    controls->SetBindings(b);
    input.TapKey(KeyCode::P);  // a keyboard pause key, once bound
    Frames(1);
    EXPECT_EQ(probe.toggles, 2);
}

TEST_F(PlayerControlsTest, WhileTheUiHasASelectionSouthPressesItInsteadOfJumping) {
    input.SetScreenSize(1280, 720);
    GameObject& c = world.CreateGameObject("Canvas");
    c.AddComponent<Canvas>().referenceResolution = {1280, 720};
    GameObject& b = world.CreateGameObject("Button", &c.transform());
    RectTransform& rt = RectTransform::Of(b);
    rt.sizeDelta = {200, 80};
    b.AddComponent<Image>();
    int clicks = 0;
    b.AddComponent<Button>().onClick.AddListener([&] {
        ++clicks;
        b.SetActive(false);  // the panel closes, as the play button does
    });
    Frames(1);
    Tap(GamepadButton::DpadDown);
    EXPECT_EQ(EventSystem::Of(world).selected(), &b);
    Frames(1);
    Tap(GamepadButton::South);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(player->Grounded()) << "the press went to the button";
    Frames(1);
    Tap(GamepadButton::South);  // nothing selected any more: South jumps again
    EXPECT_GT(player->_verticalVelocity, 3);
}

}  // namespace

FOAM_METHODS(PauseProbe, TogglePause)
