// Bubbles: pairing with a flattened partner, the pop timeline and the recovery that waits until the
// character has left the bubble.
#include "engine/tween/TweenSystem.h"
#include "tests/game/foam/FoamTestWorld.h"

using namespace engine;
using foam_test::FoamWorldTest;

namespace {

// Adds to the foam fixture a partner lookup that sees freshly made models, and a check of whether
// a bubble is drawn.
class BubbleTest : public FoamWorldTest {
protected:
    // Pairing after the flat models exist: the index is built on first use.
    Transform* Partner(GameObject& bubble) {
        // Lowering the flag forces a rebuild. Without it, flat models added, removed or activated
        // since the last lookup would be judged from the old index.
        ControlPlayer::s_foamSurfaceCacheReady = false;
        Transform* flat = nullptr;
        ControlPlayer::EnsureFoamSurfaceCache(world);
        ControlPlayer::TryFindPairedFlattenedBubble(&bubble.transform(), flat);
        // Stays null when no candidate qualifies, which the tests use as "no partner".
        return flat;
    }
    // Reads the renderer's own flag, since a popped bubble is hidden through its renderer. The
    // object must have one.
    bool Visible(GameObject& g) { return g.GetComponent<MeshRenderer>()->enabled(); }
};

}  // namespace

TEST_F(BubbleTest, PairingScoresDistancePenaltyAndVariant) {
    GameObject& sheet = world.CreateGameObject("Sheet");
    GameObject& other = world.CreateGameObject("OtherSheet");
    GameObject& bubble = Box("paomo_01", {0, 0, 0}, Vector3::one(), &sheet.transform());

    GameObject& tooFar = Flat("paomobian_far", {0.61f, 0, 0}, &sheet.transform());
    EXPECT_EQ(Partner(bubble), nullptr) << "same parent: 0.61 is beyond 0.6";
    GameObject& foreign = Flat("paomobian_foreign", {0.2f, 0, 0}, &other.transform());
    EXPECT_EQ(Partner(bubble), &foreign.transform()) << "another parent pairs within 1.2 at a penalty";
    GameObject& sibling = Flat("paomobian_sib", {0.5f, 0, 0}, &sheet.transform());
    EXPECT_EQ(Partner(bubble), &sibling.transform()) << "0.5 beats 0.2 + 0.4";

    // All earlier candidates go, so that only the two variants below compete.
    world.DestroyImmediate(&foreign);
    world.DestroyImmediate(&tooFar);
    world.DestroyImmediate(&sibling);
    // Both variants lie 0.3 away, so distance cannot decide: the matching one scores 0.3 and the
    // other 0.3 + 0.5 = 0.8.
    GameObject& wrongVariant = Flat("paomobian_02", {0, 0, 0.3f}, &sheet.transform());
    GameObject& sameVariant = Flat("paomobian_01", {0, 0, -0.3f}, &sheet.transform());
    EXPECT_EQ(Partner(bubble), &sameVariant.transform()) << "a variant mismatch costs 0.5";
    sameVariant.SetActive(true);
    // With its rival active, the wrong variant still pairs at a score of 0.8. The 0.6 limit
    // therefore applies to the plain distance, not to distance plus penalty.
    EXPECT_EQ(Partner(bubble), &wrongVariant.transform()) << "an active flat model is never a partner";
}

TEST_F(BubbleTest, SiblingDistanceIsMeasuredInTheParentsSpace) {
    GameObject& sheet = world.CreateGameObject("BigSheet");
    sheet.transform().SetLocalScale({10, 10, 10});
    sheet.transform().SetRotation(Quaternion::Euler(0, 30, 0));
    GameObject& bubble = world.CreateGameObject("paomo_1", &sheet.transform());
    bubble.AddComponent<MeshFilter>(MeshBuilder::Box());
    bubble.AddComponent<MeshRenderer>();
    GameObject& flatModel = Flat("paomobian_1", {0, 0, 0}, &sheet.transform());
    // The limit of 0.6 is compared with the local 0.5. Measured in world units the 5 would be far
    // out of reach, so a scaled sheet would lose all its pairs.
    flatModel.transform().SetLocalPosition({0.5f, 0, 0});  // 5 world units away
    EXPECT_EQ(Partner(bubble), &flatModel.transform());
}

TEST_F(BubbleTest, PopWithPartnerHidesTheBubbleAndRecoversAfterThePlayerLeaves) {
    GameObject& sheet = world.CreateGameObject("Sheet");
    GameObject& bubble = Box("paomo_1", {0, 0, 0}, Vector3::one(), &sheet.transform());
    GameObject& flat = Flat("paomobian_1", {0, -0.3f, 0}, &sheet.transform());
    // Places the feet on the bubble's top face, so the player counts as standing on it until
    // moved.
    Feet({0, 0.5f, 0});
    ASSERT_TRUE(player->TryPopBubbleSurface(&bubble.transform()));
    // A bubble stays popped until its recovery has finished; a second pop in between would start
    // from the squashed pose.
    EXPECT_FALSE(player->TryPopBubbleSurface(&bubble.transform())) << "popping again is refused";
    EXPECT_TRUE(flat.activeSelf());
    EXPECT_NEAR(flat.transform().localScale().y, 0.2f * 0.18f, 1e-5f) << "the flat model starts flat";

    // Long enough for the pop to finish: the bubble ends squashed and hidden while its flat
    // partner has grown from 0.036 to its full 0.2.
    Seconds(0.2f);
    EXPECT_FALSE(Visible(bubble));
    EXPECT_NEAR(bubble.transform().localScale().y, 0.18f, 1e-5f);
    EXPECT_NEAR(bubble.transform().localPosition().y, -0.224f, 1e-5f);
    EXPECT_NEAR(flat.transform().localScale().y, 0.2f, 1e-5f);

    // Longer than the 3 s delay, so only the player's presence can be holding the recovery back.
    Seconds(3.5f);  // still standing on it: no recovery
    EXPECT_TRUE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform()));
    EXPECT_FALSE(Visible(bubble));

    Feet({10, 0.5f, 10});
    Seconds(0.25f);  // the next re-check finds the bubble free and starts recovering
    EXPECT_TRUE(Visible(bubble));
    EXPECT_TRUE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform())) << "popped until recovery ends";
    // Lets the recovery run out. Afterwards the bubble must be back at its exact rest pose, or
    // repeated pops would drift.
    Seconds(0.4f);
    EXPECT_FALSE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform()));
    EXPECT_EQ(bubble.transform().localScale(), Vector3::one());
    EXPECT_EQ(bubble.transform().localPosition(), Vector3::zero());
    EXPECT_FALSE(flat.activeSelf());
    EXPECT_NEAR(flat.transform().localScale().y, 0.2f, 1e-5f);
    // A full cycle leaves the bubble ready to be popped again.
    EXPECT_TRUE(player->TryPopBubbleSurface(&bubble.transform()));
}

TEST_F(BubbleTest, PopWithoutPartnerSquashesAndRecoversAfterTheDelay) {
    GameObject& bubble = Box("paomo_1", {0, 0, 0}, {2, 2, 2});
    // Far away from the start, so the delay alone decides when recovery begins.
    Feet({20, 0, 20});
    ASSERT_TRUE(player->TryPopBubbleSurface(&bubble.transform()));
    Seconds(0.2f);
    EXPECT_TRUE(Visible(bubble)) << "without a flat model the squashed bubble stays visible";
    EXPECT_NEAR(bubble.transform().localScale().y, 2 * 0.18f, 1e-5f);
    // 2.9 s after the pop, just short of the 3 s delay.
    Seconds(2.7f);
    EXPECT_NEAR(bubble.transform().localScale().y, 2 * 0.18f, 1e-5f) << "3 s after the pop, not before";
    // 3.4 s after the pop: the delay and the recovery that follows are both over.
    Seconds(0.5f);
    EXPECT_FALSE(ControlPlayer::IsBubbleSurfacePopped(&bubble.transform()));
    EXPECT_EQ(bubble.transform().localScale(), (Vector3{2, 2, 2}));
}

TEST_F(BubbleTest, TinyPopScaleKeepsTheFlatModelAtFivePercent) {
    player->bubblePopScale = 0.01f;
    GameObject& sheet = world.CreateGameObject("Sheet");
    GameObject& bubble = Box("paomo_1", {0, 0, 0}, Vector3::one(), &sheet.transform());
    GameObject& flat = Flat("paomobian_1", {0, 0, 0}, &sheet.transform());
    Feet({20, 0, 20});
    ASSERT_TRUE(player->TryPopBubbleSurface(&bubble.transform()));
    // The flat model's starting factor is held at 0.05 at least, giving 0.2 * 0.05 = 0.01. The
    // bubble itself has no such floor and goes down to the configured 0.01.
    EXPECT_NEAR(flat.transform().localScale().y, 0.2f * 0.05f, 1e-6f);
    Seconds(0.2f);
    EXPECT_NEAR(bubble.transform().localScale().y, 0.01f, 1e-6f);
    Seconds(3.5f);  // recovered: the flat model is hidden again at its rest pose
    EXPECT_FALSE(flat.activeSelf());
    // The rest height must come from before the pop, not from the flattened start.
    EXPECT_NEAR(flat.transform().localScale().y, 0.2f, 1e-6f);
}

TEST_F(BubbleTest, DestroyedBubbleIsDroppedAtTheNextAttempt) {
    GameObject& bubble = Box("paomo_1", {0, 0, 0});
    Feet({20, 0, 20});
    ASSERT_TRUE(player->TryPopBubbleSurface(&bubble.transform()));
    world.Destroy(&bubble);
    // Passes the moment at which the recovery would have started on the destroyed bubble.
    Seconds(3.5f);  // nothing to recover, nothing crashes
    // No tween may outlive the bubble it was moving.
    EXPECT_EQ(TweenSystem::Of(world).activeCount(), 0);
}
