// Keyboard keys: the press at a fixed depth below rest, the release with its grace and its click, the
// gap ground test and the mover-contact press.
#include "engine/physics/ControllerColliderHit.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/foam/FoamTestWorld.h"

using namespace engine;
using foam_test::FoamWorldTest;

// Drives keyboard keys through their cycle: a press moves the key down at once, a release lets it
// rise over several frames, and its arrival at rest clicks. The player remembers one held key in
// currentPressedKeyboard, and that pointer decides whether a release waits for the grace time and
// whether mover contact may press another key. The remaining tests cover the ground check beside a
// key and the halting of loose bodies.
TEST_F(FoamWorldTest, KeyDropsFixedDepthWhateverItsScaleOrRotationAndReturnsToRest) {
    GameObject& board = world.CreateGameObject("Board");
    // With a tilted parent stretched to 3 on y, an offset applied in local space would come out
    // too long and slanted; the drop is measured straight down in world space.
    board.transform().SetLocalScale({2, 3, 2});
    board.transform().SetRotation(Quaternion::Euler(20, 35, 10));
    GameObject& key = Key("Key", {1, 2, 3}, {0.5f, 0.2f, 0.5f}, &board.transform());
    Vector3 rest = key.transform().position();
    ASSERT_TRUE(player->TryPressKeyboardSurface(&key.transform()));
    EXPECT_EQ(key.transform().position(), (rest + Vector3{0, -ControlPlayer::KeyboardPressDepth, 0}));
    EXPECT_EQ(player->currentPressedKeyboard.get(), &key.transform());
    // A key that is already down refuses a second press, so its lowered position is not taken as a
    // new rest height.
    EXPECT_FALSE(player->TryPressKeyboardSurface(&key.transform()));

    player->ReleaseKeyboardSurface(&key.transform());
    // The pressed state ends at the release itself, while the key is still on its way up: below
    // rest after 0.1 s, exactly at rest after 0.25 s.
    EXPECT_FALSE(ControlPlayer::IsKeyboardSurfacePressed(&key.transform()));
    Seconds(0.1f);
    EXPECT_GT(key.transform().position().y, rest.y - 0.56f);
    EXPECT_LT(key.transform().position().y, rest.y);
    Seconds(0.15f);
    EXPECT_EQ(key.transform().position(), rest);
}

TEST_F(FoamWorldTest, PressAndReleaseBothClickIgnoringTheCooldown) {
    GameObject& key = Key("Key", {0, 0, 0});
    FoamSurfaceEntry e{&key.transform(), key.GetComponent<MeshRenderer>(), key.GetComponent<FoamSurfaceObject>(),
                       ControlPlayer::FoamSurfaceKind::Keyboard};
    player->nextFoamSurfaceSoundTime = Now() + 10;  // deep in a cool-down
    ASSERT_TRUE(player->TryAnimateFoamSurface(e));
    EXPECT_TRUE(player->PlayFoamSurfaceSound(e, true));
    EXPECT_EQ(SoundObjects("中按键声"), 1);
    player->ReleaseKeyboardSurface(&key.transform());
    // 20 frames are about 0.33 s, enough for the 0.25 s in which a released key is back at rest.
    EXPECT_TRUE(SoundWithin("中按键声", 20)) << "the key clicks again when it is back up";
    // The click overwrites the 10 s wait set above instead of keeping the later time. The
    // tolerance of 0.02 s is a little more than one frame.
    EXPECT_NEAR(player->nextFoamSurfaceSoundTime, Now() + 0.16f, 0.02f) << "the click starts a new cool-down";
}

TEST_F(FoamWorldTest, ReleaseGraceKeepsAKeyDownOnlyBriefly) {
    GameObject& key = Key("jianpan_1", {0, 0, 0});
    key.GetComponent<FoamSurfaceObject>()->kind = FoamSurfaceObject::SurfaceKind::Keyboard;
    ASSERT_TRUE(player->TryPressKeyboardSurface(&key.transform()));
    // Null means that no key is under the player now. Unlike ReleaseKeyboardSurface, this call may
    // leave the key down for a while.
    player->ReleasePressedKeyboard(nullptr);  // a hop right after the press
    EXPECT_TRUE(ControlPlayer::IsKeyboardSurfacePressed(&key.transform()));
    Seconds(0.1f);
    key.GetComponent<FoamSurfaceObject>()->MarkPlayerContact();
    player->ReleasePressedKeyboard(nullptr);
    EXPECT_TRUE(ControlPlayer::IsKeyboardSurfacePressed(&key.transform())) << "its trigger still reports contact";
    // Longer than the 0.25 s for which a contact stays fresh, so neither the recent press nor the
    // trigger holds the key any more.
    Seconds(0.3f);
    player->ReleasePressedKeyboard(nullptr);
    EXPECT_FALSE(ControlPlayer::IsKeyboardSurfacePressed(&key.transform()));
    EXPECT_EQ(player->currentPressedKeyboard.get(), nullptr);
}

TEST_F(FoamWorldTest, SteppingToTheNextKeyReleasesTheFirstAtOnce) {
    // Keys known by name only have no contact flag: the first goes up as soon as the second is found.
    GameObject& a = Box("keyboard_A", {0, 0, 0}, {1, 0.4f, 1});
    // This key spans x from 0.7 to 1.7 and the first ends at 0.5, so the two foot points lie
    // clearly on different keys.
    GameObject& b = Box("keyboard_B", {1.2f, 0, 0}, {1, 0.4f, 1});
    player->SetGroundedForTest(true);
    player->wasGroundedForFoamAudio = true;
    Feet({0, 0.2f, 0});
    player->HandleFoamSurfaceAudio(true);
    ASSERT_TRUE(ControlPlayer::IsKeyboardSurfacePressed(&a.transform()));
    // One frame is too short for the grace time to run out, so the first key's release must come
    // from finding the second.
    Frames(1);  // within the grace time
    Feet({1.2f, 0.2f, 0});
    player->HandleFoamSurfaceAudio(true);
    EXPECT_FALSE(ControlPlayer::IsKeyboardSurfacePressed(&a.transform()));
    EXPECT_TRUE(ControlPlayer::IsKeyboardSurfacePressed(&b.transform()));
    EXPECT_EQ(player->currentPressedKeyboard.get(), &b.transform());
    EXPECT_TRUE(SoundWithin("中按键声", 20)) << "A clicks when it is back up";
}

TEST_F(FoamWorldTest, KeyGapCountsAsGroundBesideAKey) {
    Key("Key", {0, 0, 0}, {1, 0.4f, 1});  // x in [-0.5, 0.5], y in [-0.2, 0.2]
    struct Case {
        Vector3 feet;
        bool ground;
    };
    // Sideways, 0.44 beyond the edge passes and 0.47 fails; vertically, 0.74 above the top passes
    // and 0.77 fails, and 0.8 below the bottom fails too. {0.9, -0.9} is 0.4 out and 0.7 down,
    // about 0.81 in a straight line, yet passes: the axes are checked separately, not as one
    // distance.
    for (Case c : {Case{{0.94f, 0, 0}, true}, Case{{0.97f, 0, 0}, false}, Case{{0, 0.94f, 0}, true},
                   Case{{0, 0.97f, 0}, false}, Case{{0.9f, -0.9f, 0}, true}, Case{{0, -1.0f, 0}, false}}) {
        Feet(c.feet);
        EXPECT_EQ(player->IsAboveKeyboardGap(), c.ground) << c.feet.x << "," << c.feet.y;
    }
}

TEST_F(FoamWorldTest, MoverContactPressesAKeyOnlyWhenNoOtherIsHeldAndStopsLooseBodies) {
    GameObject& held = Key("KeyA", {0, 0, 0});
    GameObject& side = Key("KeyB", {3, 0, 0});
    ControllerColliderHit hit;
    hit.collider = side.GetComponent<BoxCollider>();
    ASSERT_TRUE(player->TryPressKeyboardSurface(&held.transform()));
    player->OnControllerColliderHit(hit);
    EXPECT_FALSE(ControlPlayer::IsKeyboardSurfacePressed(&side.transform()));
    // The contact is recorded even though the press was refused.
    EXPECT_TRUE(side.GetComponent<FoamSurfaceObject>()->PlayerInside());
    // Clearing the pointer is enough to allow the next press; the first key is not released here.
    player->currentPressedKeyboard = nullptr;
    player->OnControllerColliderHit(hit);
    EXPECT_TRUE(ControlPlayer::IsKeyboardSurfacePressed(&side.transform()));

    GameObject& crate = Box("Crate", {6, 0, 0}, Vector3::one(), nullptr, true);
    auto& body = crate.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.SetVelocity({3, 0, 1});
    body.SetAngularVelocity({0, 90, 0});
    hit.collider = crate.GetComponent<BoxCollider>();
    player->OnControllerColliderHit(hit);
    // No frame is stepped after the hit, so both velocities are zeroed by the contact call itself
    // and not by the physics step.
    EXPECT_EQ(body.velocity(), Vector3::zero());
    EXPECT_EQ(body.angularVelocity(), Vector3::zero());
}
