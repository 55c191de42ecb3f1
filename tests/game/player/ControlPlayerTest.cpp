// The player controller's rules on a small course made in code: a floor, the player with its mover,
// Stats and the controller; the stick and keys come from the scripted input.
#include "game/player/ControlPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/io/SceneFile.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ThirdPersonFollow.h"
#include "engine/render/VirtualCamera.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "game/audio/AudioPlayer.h"
#include "game/economy/GameManager.h"
#include "game/player/ButtonArea.h"
#include "game/player/FixedTouchField.h"
#include "game/player/JumpButton.h"
#include "game/player/MainCamVexlaCustomize.h"
#include "game/state/Stats.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

TEST(ControlPlayerRules, ClampAngleBringsBackOneTurnThenClamps) {
    struct Case {
        float angle, lo, hi, expected;
    };
    for (auto c : {Case{-400, -1000, 1000, -40}, Case{400, -1000, 1000, 40}, Case{-30, -30, 70, -30},
                   Case{80, -30, 70, 70}, Case{-750, -1000, 1000, -390}, Case{10, -30, 70, 10}})
        EXPECT_FLOAT_EQ(ControlPlayer::ClampAngle(c.angle, c.lo, c.hi), c.expected) << c.angle;
}

TEST(ControlPlayerScene, SceneFileSetsTheColliderList) {
    ui_test::TempDir dir;  // outlives the world, which saves on destruction
    World world;
    Application::Of(world).SetPersistentDataPath(dir.path);
    io::InstallSceneLoader(world);
    std::string path = dir.path + "/Player.json";
    std::ofstream(path) << R"({"objects": [
        {"name": "Floor", "components": [{"type": "BoxCollider"}]},
        {"name": "Player", "components": [{"type": "ControlPlayer", "targetSpeed": 6,
                                           "colliders": ["@/Floor#BoxCollider"]}]}]})";
    std::string error;
    ASSERT_NE(world.LoadSceneFileNow(path, "Player", -1, LoadSceneMode::Single, &error), nullptr) << error;
    auto* player = world.Find("Player")->GetComponent<ControlPlayer>();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->colliders.size(), 1u);
    EXPECT_EQ(player->colliders[0].get(), world.Find("Floor")->GetComponent<BoxCollider>());
}

TEST_F(ControlPlayerTest, TopSpeedIsTargetPlusSizeTimesBoosterReachedIn16Frames) {
    ASSERT_TRUE(player->Grounded());
    EXPECT_FLOAT_EQ(player->scaleSpeed, 2);
    Input::Of(world).SetStick({0.2f, 0.1f});  // any deflection accelerates to the top speed
    Frames(15);
    EXPECT_FLOAT_EQ(player->speed, 7.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(player->speed, 8);
    Frames(5);
    EXPECT_FLOAT_EQ(player->speed, 8);
    ControlPlayer::speedBooster = 2;
    Frames(20);
    EXPECT_FLOAT_EQ(player->speed, 16);
    Input::Of(world).ReleaseStick();
    Frames(1);
    EXPECT_FLOAT_EQ(player->speed, 0) << "no deceleration: released means stopped";
}

TEST_F(ControlPlayerTest, TurnFollowsTheCriticallyDampedStep) {
    float yaw0 = player->transform().eulerAngles().y;
    float velocity = player->_rotationVelocity;
    Input::Of(world).SetStick({1, 0});  // right on the stick: 90 degrees from the camera's heading (0)
    Frames(1);
    float target = 90, dt = 1.0f / 60;
    float d = Mathf::Repeat(target - yaw0, 360);
    if (d > 180) d -= 360;
    float omega = 2 / 0.12f, x = omega * dt, k = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float t = (velocity + omega * -d) * dt;
    float expected = yaw0 + d + (-d + t) * k;
    EXPECT_NEAR(Mathf::DeltaAngle(player->transform().eulerAngles().y, expected), 0, 0.05f);
    Frames(60);
    EXPECT_NEAR(Mathf::DeltaAngle(player->transform().eulerAngles().y, 90), 0, 0.5f);
}

TEST_F(ControlPlayerTest, GroundJumpNeedsTheTimeoutAtZeroOrLess) {
    player->_jumpTimeoutDelta = 0.5f;  // as loaded from the construction default: no ground jump
    Input::Of(world).TapKey(KeyCode::Space);
    Frames(2);
    EXPECT_LE(player->_verticalVelocity, 0);
    player->_jumpTimeoutDelta = 0;
    Input::Of(world).TapKey(KeyCode::Space);
    Frames(1);
    EXPECT_NEAR(player->_verticalVelocity, std::sqrt(1.2f * 45.0f), 1e-4f) << "sqrt(JumpHeight x -3 x Gravity)";
    EXPECT_TRUE(player->isDoubleJump);
}

TEST_F(ControlPlayerTest, SecondJumpOncePerGroundJump) {
    Input::Of(world).TapKey(KeyCode::Space);
    // The ground probe reaches a little below the feet: the flight starts once that clears.
    for (int i = 0; i < 30 && player->Grounded(); ++i) Frames(1);
    ASSERT_FALSE(player->Grounded());
    ASSERT_GT(player->_verticalVelocity, 0) << "still rising";
    player->Jump();
    Frames(1);
    EXPECT_NEAR(player->_verticalVelocity, std::sqrt(1.2f * 37.5f), 1e-4f);
    EXPECT_FALSE(player->isDoubleJump);
    player->_verticalVelocity = 1;
    player->Jump();
    Frames(1);
    EXPECT_LE(player->_verticalVelocity, 1) << "no third jump";
}

TEST_F(ControlPlayerTest, SafeTrailSamplesTwiceASecondOnTheFreeCourse) {
    stats->playing = 0;
    player->movingPos.clear();
    Frames(60 * 3);
    EXPECT_GE(player->movingPos.size(), 5u);
    EXPECT_LE(player->movingPos.size(), 7u);
    EXPECT_NEAR(PlayerPrefs::Of(world).GetFloat("lastPosZ", 99), player->transform().position().z, 1e-4f);
}

TEST_F(ControlPlayerTest, DeadlyGroundKillsUnlessShielded) {
    GameObject& lava = world.CreateGameObject("Lava");
    lava.SetLayer(13);
    lava.transform().SetPosition({20, 0, 0});
    lava.AddComponent<BoxCollider>().SetSize({4, 0.2f, 4});
    player->GroundLayers.value = 1 << 13;
    stats->isUsingShield = true;
    player->Teleport({20, 0.1f, 0});
    Frames(3);
    EXPECT_FALSE(stats->dead);
    stats->isUsingShield = false;
    Frames(3);
    EXPECT_TRUE(stats->dead);
}

// The size slider as the game binds it: the controller and Stats both follow it.
class ControlPlayerSizeTest : public ControlPlayerTest {
protected:
    void SetUp() override {
        ControlPlayerTest::SetUp();
        GameObject& s = world.CreateGameObject("SizeSlider");
        slider = &s.AddComponent<Slider>();
        slider->minValue = 2;
        slider->maxValue = 5;
        slider->SetValueWithoutNotify(2);
        slider->onValueChanged.AddListener([this](float) { player->OnSliderValueChanged(slider); });
        stats->slider = slider;
    }
    float Size() const { return player->transform().localScale().x; }
    GameObject& Block(const char* name, Vector3 centre, Vector3 size) {
        GameObject& o = world.CreateGameObject(name);
        o.transform().SetPosition(centre);
        o.AddComponent<BoxCollider>().SetSize(size);
        return o;
    }
    Slider* slider = nullptr;
};

TEST_F(ControlPlayerSizeTest, AfterARespawnTheCharacterLandsAndWalks) {
    slider->SetValue(5);  // big when it dies: the respawn brings it back at size 2
    Frames(60);
    stats->checkpoint = {10, 0, 0};
    stats->Die();
    Frames(60 * 2 + 10);
    ASSERT_FALSE(stats->dead);
    EXPECT_FLOAT_EQ(Size(), 2);
    for (int i = 0; i < 120 && !player->_controller->isGrounded(); ++i) Frames(1);
    ASSERT_TRUE(player->_controller->isGrounded()) << "fell back onto the floor";
    EXPECT_NEAR(player->transform().position().y, 0, 0.15f);
    Vector3 before = player->transform().position();
    Input::Of(world).SetStick({0, 1});
    Frames(30);
    Input::Of(world).ReleaseStick();
    EXPECT_GT((player->transform().position() - before).magnitude(), 1.5f) << "the mover moves again";
}

TEST_F(ControlPlayerSizeTest, TheCharacterEasesToTheSliderSizeWhileSpeedAndJumpChangeAtOnce) {
    slider->SetValue(5);
    EXPECT_FLOAT_EQ(player->scaleSpeed, 5);
    EXPECT_FLOAT_EQ(player->JumpHeight, 1.2f * 5 * 0.5f);
    EXPECT_FLOAT_EQ(Size(), 2) << "not yet";
    Frames(1);
    EXPECT_GT(Size(), 2);
    EXPECT_LT(Size(), 3);
    Frames(17);  // 0.3 s: most of the way
    EXPECT_GT(Size(), 4.8f);
    Frames(42);
    EXPECT_FLOAT_EQ(Size(), 5);
    EXPECT_NEAR(player->transform().position().y, 0, 0.15f) << "grown from the feet, not into the floor";
    EXPECT_TRUE(player->Grounded());

    slider->SetValue(2);
    Frames(60);
    EXPECT_FLOAT_EQ(Size(), 2);
    // A size set by Stats (a checkpoint) holds at once and ends an easing under way.
    slider->SetValue(4);
    Frames(3);
    stats->ResetSize(3);
    Frames(30);
    EXPECT_FLOAT_EQ(Size(), 3);
}

// Under a ceiling too low for the new size the character stops growing where its head meets it and
// finishes once it walks out; beside a wall it grows all the same and steps out of the wall; between
// two walls it grows as wide as the gap.
TEST_F(ControlPlayerSizeTest, GrowingWaitsForRoomUnderACeilingAndBetweenWallsAndStepsAsideFromOne) {
    Block("Ceiling", {0, 6.5f, 0}, {6, 1, 6});  // underside at 6: room for size 3.3 at most (1.8 a unit)
    slider->SetValue(5);
    Frames(60);
    EXPECT_GT(Size(), 2.5f);
    EXPECT_LT(Size() * 1.8f, 6.0f) << "the head stays below the ceiling";
    EXPECT_NEAR(player->transform().position().y, 0, 0.15f) << "not pushed into the floor";
    Input::Of(world).SetStick({0, 1});
    for (int i = 0; i < 120 && Size() < 5; ++i) Frames(1);
    Input::Of(world).ReleaseStick();
    EXPECT_FLOAT_EQ(Size(), 5) << "out from under it, the growth goes on";
    EXPECT_GT(player->transform().position().z, 3);

    slider->SetValue(2);
    Frames(60);
    Vector3 p = player->transform().position();
    Block("Wall", p + Vector3{1.1f, 2, 0}, {1, 4, 6});  // its face 0.6 from the middle: touching at size 2
    slider->SetValue(5);
    Frames(60);
    EXPECT_FLOAT_EQ(Size(), 5);
    EXPECT_LT(player->transform().position().x, p.x + 0.6f - 1.5f + 0.05f) << "stepped out of the wall";
    EXPECT_NEAR(player->transform().position().y, p.y, 0.15f);

    // Between two walls 2.2 apart the character grows only as wide as the gap.
    slider->SetValue(2);
    Frames(60);
    p = player->transform().position();
    Block("Left", p + Vector3{-1.6f, 2, 0}, {1, 4, 6});
    Block("Right", p + Vector3{1.6f, 2, 0}, {1, 4, 6});
    slider->SetValue(5);
    Frames(60);
    EXPECT_GT(Size(), 3);
    EXPECT_LE(Size() * 0.3f, 1.1f) << "no wider than the gap";
    EXPECT_NEAR(player->transform().position().x, p.x, 0.05f);
}

// ---- the touch widgets ----------------------------------------------------------------------------

class TouchWidgetsTest : public ui_test::UiWorldTest {
protected:
    // A UI element covering `r` (screen pixels) on a canvas the size of the screen.
    GameObject& Element(const char* name, Rect r) {
        if (!canvas) {
            canvas = &world.CreateGameObject("Canvas");
            RectTransform::Of(*canvas);
            canvas->AddComponent<Canvas>().scaleMode = Canvas::ScaleMode::ConstantPixelSize;
        }
        GameObject& g = world.CreateGameObject(name, &canvas->transform());
        auto& rt = RectTransform::Of(g);
        rt.anchorMin = rt.anchorMax = {0, 0};
        rt.anchoredPosition = r.center();
        rt.sizeDelta = r.size();
        Frames(1);  // laid out by the UI system
        return g;
    }
    GameObject* canvas = nullptr;
    static PointerEventData Event(int id, Vector2 at) {
        PointerEventData e;
        e.pointerId = id;
        e.position = at;
        return e;
    }
};

TEST_F(TouchWidgetsTest, LookFieldKeepsItsFingerAndMeasuresItsDrag) {
    GameObject& g = Element("Look", {600, 0, 600, 600});
    FixedTouchField& field = g.AddComponent<FixedTouchField>();
    Input& input = Input::Of(world);
    input.TouchDown(0, {900, 300});
    Frames(1);
    auto down = Event(0, {900, 300});
    field.OnPointerDown(down);
    input.TouchMove(0, {910, 305});
    Frames(1);
    EXPECT_TRUE(field.TouchDist == Vector2(10, 5));
    auto other = Event(1, {700, 200});  // another finger lifted inside the area
    field.OnPointerUp(other);
    EXPECT_TRUE(field.Pressed);
    input.TouchMove(0, {1300, 305});  // outside: no turn
    Frames(1);
    EXPECT_TRUE(field.TouchDist == Vector2(0, 0));
    auto up = Event(0, {1300, 305});  // the look finger lifted outside ends the drag
    field.OnPointerUp(up);
    EXPECT_FALSE(field.Pressed);
    EXPECT_TRUE(field.IsTouchInButtonArea({600, 0})) << "bounds included";
    EXPECT_FALSE(field.IsTouchInButtonArea({599.9f, 10}));
}

TEST_F(TouchWidgetsTest, JumpButtonReleasesWithItsPointerOrWhenTheFingerDrifts) {
    GameObject& g = Element("Jump", {1000, 100, 200, 200});
    JumpButton& button = g.AddComponent<JumpButton>();
    ASSERT_EQ(JumpButton::ins.get(), &button);
    Input& input = Input::Of(world);
    auto negative = Event(-1, {1100, 200});
    button.OnPointerDown(negative);
    EXPECT_FALSE(button.pressing) << "negative pointer ids are ignored";
    input.TouchDown(2, {1100, 200});
    Frames(1);
    int raised = 0;
    button.onPointerDown.AddListener([&] { ++raised; });
    auto press = Event(2, {1100, 200});
    button.OnPointerDown(press);
    EXPECT_TRUE(button.pressing);
    auto again = Event(4, {1100, 200});
    button.OnPointerDown(again);  // a second finger while held is no new press
    EXPECT_EQ(raised, 1);
    auto otherUp = Event(3, {1100, 200});
    button.OnPointerUp(otherUp);
    EXPECT_TRUE(button.pressing) << "another finger released inside does not release it";
    input.TouchMove(2, {1100, 350});  // more than 100 pixels from the button
    Frames(1);
    EXPECT_FALSE(button.pressing);

    GameObject& second = Element("Jump2", {0, 0, 10, 10});
    second.AddComponent<JumpButton>();
    Frames(1);
    EXPECT_EQ(second.GetComponent<JumpButton>(), nullptr) << "a second jump button removes itself";
}

TEST_F(ControlPlayerTest, CrossingAGateLogsItInRedAndSetsTheMiniGame) {
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    GameObject& gate = world.CreateGameObject("Gate2");
    gate.SetTag("Gate2");
    gate.transform().SetPosition({0, 1, 6});
    auto& box = gate.AddComponent<BoxCollider>();
    box.SetIsTrigger(true);
    box.SetSize({6, 2, 1});
    player->Teleport({0, 0.05f, 4});
    Input::Of(world).SetStick({0, 1});
    Frames(40);
    EXPECT_EQ(stats->playing, 2);
    EXPECT_EQ(PlayerPrefs::Of(world).GetInt("isPlaying", -1), 2);
    EXPECT_TRUE(log.Contains("<color=#FF0000><b><size=14>----------------Gate2-------------</size></b></color>"));
}

TEST_F(TouchWidgetsTest, LookFieldFollowsItsOwnFingerWhenTheStickFingerLifts) {
    GameObject& g = Element("Look", {600, 0, 600, 600});
    FixedTouchField& field = g.AddComponent<FixedTouchField>();
    Input& input = Input::Of(world);
    input.TouchDown(0, {100, 100});  // the stick's finger, outside the area
    input.TouchDown(1, {900, 300});  // the look finger
    Frames(1);
    auto down = Event(1, {900, 300});
    field.OnPointerDown(down);
    input.TouchMove(1, {920, 300});
    Frames(1);
    EXPECT_TRUE(field.TouchDist == Vector2(20, 0));

    input.TouchUp(0, {100, 100});  // the look finger is now the only touch
    Frames(1);
    EXPECT_TRUE(field.TouchDist == Vector2(0, 0)) << "a finger at rest turns nothing";
    input.TouchMove(1, {930, 310});
    Frames(1);
    EXPECT_TRUE(field.TouchDist == Vector2(10, 10)) << "still the look finger's own drag";

    input.TouchUp(1, {930, 310});  // gone without the up event reaching the area
    Frames(2);
    EXPECT_TRUE(field.TouchDist == Vector2(0, 0));
}

TEST_F(TouchWidgetsTest, AreasMatchWhatAScaledCanvasDraws) {
    // A 1920 x 1080 layout on the 1280 x 720 screen: every unit is two thirds of a pixel.
    canvas = &world.CreateGameObject("Canvas");
    RectTransform::Of(*canvas);
    auto& c = canvas->AddComponent<Canvas>();
    c.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    c.referenceResolution = {1920, 1080};
    GameObject& g = Element("Jump", {150, 150, 300, 300});  // 150..450 units = 100..300 pixels
    struct Case {
        Vector2 at;
        bool inside;
    };
    for (const Case& k : {Case{{100, 100}, true}, Case{{299, 299}, true}, Case{{320, 200}, false},
                          Case{{200, 440}, false}, Case{{99, 200}, false}})
        EXPECT_EQ(player_area::Contains(g, k.at), k.inside) << k.at.x << "," << k.at.y;
}

TEST_F(ControlPlayerTest, HeldJumpButtonJumpsAgainOnEveryLanding) {
    GameObject& g = world.CreateGameObject("Jump");
    JumpButton& button = g.AddComponent<JumpButton>();
    button.pressing = true;  // held down, no touch list needed for the controller
    int jumps = 0;
    float before = player->_verticalVelocity;
    for (int i = 0; i < 60 * 4; ++i) {
        Frames(1);
        button.pressing = true;  // its own frame step would release it: no finger is on the screen
        if (player->_verticalVelocity > 5 && before <= 5) ++jumps;
        before = player->_verticalVelocity;
    }
    EXPECT_GE(jumps, 3);
    world.DestroyImmediate(&g);
}

TEST_F(ControlPlayerTest, NothingMovesBeforePlay) {
    GameManager::started = false;
    Vector3 at = player->transform().position();
    Input::Of(world).SetStick({0, 1});
    Input::Of(world).TapKey(KeyCode::Space);
    Frames(60);
    EXPECT_EQ(player->transform().position(), at);
    EXPECT_EQ(player->speed, 0);
}

TEST_F(ControlPlayerTest, BoostAndShieldRunThirtySecondsWithTheirGauges) {
    auto gauge = [&](const char* name) {
        GameObject& o = world.CreateGameObject(name);
        o.AddComponent<RectTransform>();
        return &o.AddComponent<Image>();
    };
    player->fillSpeed = gauge("SpeedFill");
    player->fillShield = gauge("ShieldFill");
    player->x2Speed = &world.CreateGameObject("X2");
    ControlPlayer::speedBooster = 2;
    stats->isUsingShield = true;
    Frames(60 * 15);
    EXPECT_NEAR(player->fillSpeed->fillAmount, 0.5f, 0.01f);
    EXPECT_NEAR(player->fillShield->fillAmount, 0.5f, 0.01f);
    EXPECT_TRUE(player->x2Speed->activeSelf());
    EXPECT_TRUE(stats->isUsingShield);
    Frames(60 * 15 + 2);
    EXPECT_EQ(ControlPlayer::speedBooster, 1);
    EXPECT_FALSE(stats->isUsingShield);
    EXPECT_EQ(player->fillSpeed->fillAmount, 0);
    EXPECT_EQ(player->fillShield->fillAmount, 0);
    EXPECT_FALSE(player->x2Speed->activeSelf());
    EXPECT_FLOAT_EQ(player->timeBoostSpeed, 30);  // ready for the next boost
}

TEST_F(ControlPlayerTest, CameraRigLetsGoDuringADeathAndKeepsItsDistanceBySize) {
    GameObject& gmObject = world.CreateGameObject("GameManager");
    gmObject.SetActive(false);
    gmObject.AddComponent<GameManager>().player = &player->gameObject();
    gmObject.SetActive(true);
    GameObject& rig = world.CreateGameObject("CM vcam");
    rig.SetActive(false);
    auto& cam = rig.AddComponent<VirtualCamera>();
    rig.AddComponent<ThirdPersonFollow>().cameraDistance = 4;
    auto& custom = rig.AddComponent<MainCamVexlaCustomize>();
    rig.SetActive(true);
    Frames(1);
    EXPECT_FLOAT_EQ(custom.vexloCam->cameraDistance, 8) << "4 at size 1, the character is size 2";

    stats->Die();
    EXPECT_FALSE(cam.enabled()) << "the camera stays where the character died";
    Frames(60 * 2 + 10);
    EXPECT_TRUE(cam.enabled()) << "back with the character";

    GameObject& s = world.CreateGameObject("Slider");
    auto& slider = s.AddComponent<Slider>();
    slider.minValue = 2;
    slider.maxValue = 5;
    slider.SetValueWithoutNotify(3);
    player->OnSliderValueChanged(&slider);  // the slider calls both, as in the game scene
    custom.OnSliderValueChanged(&slider);
    // The distance eases with the size: on its way after a frame, nearly there at 0.3 s, there after a second.
    Frames(1);
    EXPECT_GT(custom.vexloCam->cameraDistance, 8);
    EXPECT_LT(custom.vexloCam->cameraDistance, 11);
    Frames(17);
    EXPECT_GT(custom.vexloCam->cameraDistance, 11.7f);
    Frames(42);
    EXPECT_FLOAT_EQ(custom.vexloCam->cameraDistance, 12);
}

TEST_F(ControlPlayerTest, ALandingThumpsButAStepOffAKerbDoesNot) {
    GameObject& audio = world.CreateGameObject("Audio");
    audio.SetActive(false);
    audio.AddComponent<AudioSource>().playOnAwake = false;
    auto& sounds = audio.AddComponent<AudioPlayer>();
    for (const char* name : {"OnLand", "Footstep"}) {
        AudioItem row;
        row.name = name;
        row.clip = {AudioClip::FromSamples(name, 1, 8000, std::vector<int16_t>(8000 * 2, 1000))};  // 2 s
        sounds.AudioList.push_back(row);
    }
    audio.SetActive(true);
    auto thumps = [&] {
        int n = 0;
        world.VisitObjects(true, [&](GameObject& o) {
            n += o.name() == "OnLand";
            return true;
        });
        return n;
    };

    // Walking off a kerb a little higher than a step is no landing.
    GameObject& kerb = world.CreateGameObject("Kerb");
    kerb.transform().SetPosition({0, 0.2f, -5.5f});
    kerb.AddComponent<BoxCollider>().SetSize({10, 0.4f, 10});
    player->Teleport({0, 0.45f, -2});
    Frames(10);
    ASSERT_TRUE(player->Grounded());
    Input::Of(world).SetStick({0, 1});
    Frames(40);
    Input::Of(world).SetStick({0, 0});
    Frames(10);
    ASSERT_GT(player->transform().position().z, 0.5f) << "walked off the kerb";
    ASSERT_LT(player->transform().position().y, 0.15f) << "down on the floor";
    EXPECT_EQ(thumps(), 0);

    // A drop from a jump's height lands with one thump.
    player->Teleport({20, 3, 0});
    Frames(2);
    ASSERT_FALSE(player->Grounded());
    for (int frame = 0; frame < 120 && !player->Grounded(); ++frame) Frames(1);
    ASSERT_TRUE(player->Grounded());
    Frames(5);
    EXPECT_EQ(thumps(), 1);
}
