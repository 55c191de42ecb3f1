/*
 * Checks the slider tutorials from trigger to saved completion. A CheckTut trigger entered by the
 * player starts the tutorial with its id, which sets the static Lock and shows the overlay, plus a
 * sliding finger if the slider is not yet at its goal. Slider changes reach TutorialController
 * through the call bound in SetUp, and reaching an end of the range saves the matching key and
 * clears the lock. Tests call OnTriggerEnter directly, so no physics contact is needed. SetUp must
 * wire everything before its single frame, which starts the components.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Slider.h"
#include "game/player/fingerScript.h"
#include "game/state/SavedKeys.h"
#include "game/ui/CheckTut.h"
#include "game/ui/TutorialController.h"
#include "tests/game/ui/UiTestWorld.h"

using namespace engine;

namespace {

class TutorialTest : public ui_test::UiWorldTest {
protected:
    void SetUp() override {
        // Lock is static and outlives each test's world, so it is reset here and in TearDown; a
        // test that ended locked would otherwise block the next one's triggers.
        TutorialController::Lock = false;
        GameObject& sliderObject = world.CreateGameObject("SizeSlider");
        slider = &sliderObject.AddComponent<Slider>();
        slider->minValue = 0;
        slider->maxValue = 1;
        GameObject& handle = world.CreateGameObject("Handle", &sliderObject.transform());
        // Height 40 differs from the finger's and the min point's 0, so the finger's jump to the
        // handle can be seen.
        handle.transform().SetPosition({0, 40, 0});
        minPoint = &world.CreateGameObject("Min").transform();
        minPoint->SetPosition({100, 0, 0});
        maxPoint = &world.CreateGameObject("Max").transform();
        maxPoint->SetPosition({100, 200, 0});
        finger = &world.CreateGameObject("Finger");
        finger->AddComponent<fingerScript>();
        finger->transform().SetPosition({120, 0, 0});
        overlay = &world.CreateGameObject("Overlay");
        overlay->SetActive(false);

        tut = &world.CreateGameObject("Tutorial").AddComponent<TutorialController>();
        tut->slider = slider;
        tut->scalingBtn = &handle.transform();
        tut->fingy = &finger->transform();
        tut->min = minPoint;
        tut->max = maxPoint;
        tut->BackGround = overlay;
        // The scene binds the slider's value change to the tutorial, passing the slider.
        UiCall call;
        call.target = tut;
        call.operation = "OnSliderValueChanged";
        call.pass = UiCall::Pass::Sender;
        // With this binding SetValue reaches the tutorial, while SetValueWithoutNotify lets a test
        // place the slider without running it.
        slider->onValueChanged.persistentCalls.push_back(call);

        for (int id = 0; id < 2; ++id) {
            triggers[id] = &world.CreateGameObject("Tut" + std::to_string(id)).AddComponent<CheckTut>();
            triggers[id]->id = id;
        }
        GameObject& player = world.CreateGameObject("Player");
        player.SetTag("Player");
        playerBody = &player.AddComponent<SphereCollider>();
        GameObject& bot = world.CreateGameObject("Bot");
        bot.SetTag("Bot");
        botBody = &bot.AddComponent<SphereCollider>();
        Frames(1);  // everything started: the finger is hidden
    }
    void TearDown() override { TutorialController::Lock = false; }

    // Asks for a tween on the finger's transform, which tells a stopped slide from one that is
    // merely hidden.
    bool FingerTweening() { return TweenSystem::Of(world).IsTweening(&finger->transform()); }

    Slider* slider = nullptr;
    Transform* minPoint = nullptr;
    Transform* maxPoint = nullptr;
    GameObject* finger = nullptr;
    GameObject* overlay = nullptr;
    TutorialController* tut = nullptr;
    CheckTut* triggers[2] = {};
    Collider* playerBody = nullptr;
    Collider* botBody = nullptr;
};

TEST_F(TutorialTest, EnteringWithTheSliderAlreadyAtTheMinimumKeepsTheOverlayUntilItComesBack) {
    slider->SetValueWithoutNotify(0);
    EXPECT_EQ(TutorialController::i.get(), tut);
    EXPECT_FALSE(finger->activeSelf());

    triggers[0]->OnTriggerEnter(*botBody);  // only the player starts a tutorial
    Frames(1);
    EXPECT_FALSE(TutorialController::Lock);
    EXPECT_FALSE(overlay->activeSelf());

    triggers[0]->OnTriggerEnter(*playerBody);
    Frames(2);
    EXPECT_TRUE(TutorialController::Lock);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_FALSE(finger->activeSelf());  // no finger: the slider is already where it should go
    EXPECT_FALSE(FingerTweening());

    // Leaving the minimum completes nothing; it only makes the later return to 0 a real change
    // that the tutorial is told about.
    slider->SetValue(0.5f);
    Frames(2);
    EXPECT_TRUE(TutorialController::Lock);
    EXPECT_TRUE(overlay->activeSelf());
    EXPECT_EQ(SavedKeys::Get(world, SavedKeys::Tut0), 0);

    slider->SetValue(0);
    // The overlay is checked after a frame has run; the next test shows that the lock, finger and
    // saved key change within SetValue itself.
    Frames(1);
    EXPECT_FALSE(TutorialController::Lock);
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(SavedKeys::Get(world, SavedKeys::Tut0), 1);
    EXPECT_EQ(SavedKeys::GetTut(world, 0), 1);

    // Completed: the trigger never starts it again.
    slider->SetValueWithoutNotify(0.5f);
    // At 0.5 the slider is away from its goal, so a tutorial that did start would show the finger.
    triggers[0]->OnTriggerEnter(*playerBody);
    Frames(1);
    EXPECT_FALSE(TutorialController::Lock);
    EXPECT_FALSE(finger->activeSelf());
}

TEST_F(TutorialTest, DraggingToTheMinimumDuringTutorialOneCompletesTutorialZeroAndClearsTheLock) {
    slider->SetValueWithoutNotify(0.5f);
    triggers[1]->OnTriggerEnter(*playerBody);
    EXPECT_TRUE(TutorialController::Lock);
    EXPECT_TRUE(finger->activeSelf());
    // Moved at once to the handle's height, then sliding to the max point.
    EXPECT_FLOAT_EQ(finger->transform().position().y, 40);

    Frames(30);  // half of the 1-second linear slide
    // The midpoint is (110, 120, 0). The path is about 161 units long, or 2.7 per frame, so the
    // tolerance of 4 allows for a little over one frame.
    Vector3 mid = Vector3::Lerp({120, 40, 0}, maxPoint->position(), 0.5f);
    EXPECT_LT(Vector3::Distance(finger->transform().position(), mid), 4.0f);
    // 75 frames make 1.25 s, a quarter into the second pass: y is near 40 + 0.25 * 160 = 80. A
    // slide that had ended would stand at 200, and one that ran back would be near 160.
    Frames(45);  // the slide restarts from its start without end
    EXPECT_TRUE(FingerTweening());
    EXPECT_LT(finger->transform().position().y, 120.0f);
    EXPECT_TRUE(overlay->activeSelf());

    // A tutorial in progress blocks the other trigger.
    triggers[0]->OnTriggerEnter(*playerBody);
    EXPECT_TRUE(FingerTweening());

    // Completion follows the end that was reached, not the tutorial that was started: the minimum
    // saves Tut0 even though trigger 1 began this one, and Tut1 stays at 0.
    slider->SetValue(0);
    EXPECT_FALSE(TutorialController::Lock);
    EXPECT_FALSE(finger->activeSelf());
    EXPECT_FALSE(FingerTweening());
    EXPECT_EQ(SavedKeys::Get(world, SavedKeys::Tut0), 1);
    EXPECT_EQ(SavedKeys::Get(world, SavedKeys::Tut1), 0);
    Frames(1);
    EXPECT_FALSE(overlay->activeSelf());

    // Tutorial 1 is still to be done; reaching the maximum completes it.
    triggers[1]->OnTriggerEnter(*playerBody);
    EXPECT_TRUE(TutorialController::Lock);
    // Trigger 1 could lock again because its own key was still 0; the maximum is the end that
    // saves it.
    slider->SetValue(1);
    EXPECT_FALSE(TutorialController::Lock);
    EXPECT_EQ(SavedKeys::Get(world, SavedKeys::Tut1), 1);
}

TEST_F(TutorialTest, UnknownIdsDoNothing) {
    slider->SetValueWithoutNotify(0.5f);
    // The valid ids are 0 and 1, so -1 and 2 lie just outside the range and 7 well beyond it. With
    // the slider at 0.5, a started tutorial would show the finger.
    for (int id : {-1, 2, 7}) {
        tut->ShowTut(id);
        EXPECT_FALSE(TutorialController::Lock) << id;
        EXPECT_FALSE(finger->activeSelf()) << id;
    }
}

}  // namespace
