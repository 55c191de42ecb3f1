// The player's course triggers and actions: gates, the abyss, the safe-position trail and revive, the
// boost and shield buttons with their adverts, the smash box and the hammer's button switch.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/events/EventDispatcher.h"
#include "game/ui/UIManager.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

namespace {

// Stands in for the advert service and writes down requests without showing anything or granting a
// reward. Tests call the reward methods themselves, which keeps asking and receiving apart.
class RecordingAds final : public AdService {
public:
    void ShowRewardAD(const std::string& objectName, const std::string& methodName) override {
        // Receiver and method are joined with a dot, so a single string comparison checks both, as
        // in "Player.BoostSpeedReward".
        rewards.push_back(objectName + "." + methodName);
    }
    void ShowBox() override {}
    void ShowBlackAd() override { ++blackAds; }
    void ShowInterstitial() override { ++otherInterstitials; }
    std::vector<std::string> rewards;
    int blackAds = 0;  // the full-screen advert of gates and the abyss
    int otherInterstitials = 0;
};

// Counts how often the event it is registered for arrives, to tell one post from a repeated one.
class GameProbe final : public Behaviour {
public:
    void OnGame() { ++posts; }
    int posts = 0;
};

class ControlPlayerActionsTest : public ControlPlayerTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since Install needs the world. The service is handed over
        // by unique_ptr, so ads is a borrowed pointer that must not be deleted here.
        ControlPlayerTest::SetUp();
        ads = &static_cast<RecordingAds&>(AdService::Install(world, std::make_unique<RecordingAds>()));
    }
    // The tag says what the volume does to the player. It is a trigger, so it reports contact
    // without blocking movement.
    GameObject& Volume(const char* tag, Vector3 pos, Vector3 size) {
        GameObject& o = world.CreateGameObject(tag);
        o.SetTag(tag);
        o.transform().SetPosition(pos);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize(size);
        return o;
    }
    UIManager& Ui() {
        GameObject& o = world.CreateGameObject("UIManager");
        // The object stays inactive until the text and buttons are assigned, so code that runs on
        // activation finds them set. Activating it earlier would expose null fields.
        o.SetActive(false);
        UIManager& ui = o.AddComponent<UIManager>();
        ui.tipText = &world.CreateGameObject("Tip").AddComponent<engine::Text>();
        ui.jumpBtn = &world.CreateGameObject("JumpButton");
        ui.smashBtn = &world.CreateGameObject("SmashButton");
        o.SetActive(true);
        return ui;
    }
    RecordingAds* ads = nullptr;
};

}  // namespace

TEST_F(ControlPlayerActionsTest, AGateActsOnceUntilAnotherCheckpointIsTaken) {
    GameProbe& probe = world.CreateGameObject("Probe").AddComponent<GameProbe>();
    Framework::EventDispatcher::Instance(world).RegisterListener(Framework::EventID::Game2, {&probe, &GameProbe::OnGame});
    const Vector3 gatePos{0, 1, 6};
    Volume("Gate2", gatePos, {6, 2, 1});
    // Teleporting to z = 4 and pushing the stick forward for 40 frames takes the player through
    // the gate, which spans z = 5.5 to 6.5. Each call starts from the same side, so crossings are
    // comparable.
    auto walkThrough = [&] {
        player->Teleport({0, 0.05f, 4});
        Input::Of(world).SetStick({0, 1});
        Frames(40);
        Input::Of(world).SetStick({0, 0});
    };
    walkThrough();
    PlayerPrefs& prefs = PlayerPrefs::Of(world);
    EXPECT_EQ(stats->playing, 2);
    EXPECT_EQ(prefs.GetInt("isPlaying", -1), 2);
    EXPECT_EQ(stats->checkpoint, gatePos);
    // The default of -1 matches no coordinate of the gate, so a key that was not written fails the
    // comparison.
    EXPECT_EQ((Vector3{prefs.GetFloat("lastPosX", -1), prefs.GetFloat("lastPosY", -1), prefs.GetFloat("lastPosZ", -1)}),
              gatePos);
    EXPECT_EQ(probe.posts, 1);
    EXPECT_EQ(ads->blackAds, 1);

    prefs.SetInt("isPlaying", 7);  // a second crossing would write it again
    walkThrough();
    EXPECT_EQ(probe.posts, 1) << "crossed again while it is the checkpoint: nothing";
    EXPECT_EQ(ads->blackAds, 1);
    EXPECT_EQ(prefs.GetInt("isPlaying", -1), 7);

    // What blocks a repeat is the gate still being the current checkpoint. Moving the checkpoint
    // elsewhere makes the same gate work again, and the counts go from 1 to 2.
    stats->checkpoint = {0, 0, -50};  // another checkpoint taken since
    walkThrough();
    EXPECT_EQ(probe.posts, 2);
    EXPECT_EQ(ads->blackAds, 2);
    EXPECT_EQ(ads->otherInterstitials, 0);
}

TEST_F(ControlPlayerActionsTest, TheAbyssKillsOnlyInThePuzzleRoomsAndWinEndsTheMiniGame) {
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    // Mini-game 3 comes last because blackAds is not reset: it must still be 0 through the other
    // four and reach 1 with the one deadly case.
    for (int32_t miniGame : {0, 1, 2, 4, 3}) {
        stats->playing = miniGame;
        stats->dead = false;
        GameObject& abyss = Volume("Abyss", player->transform().position(), {4, 4, 4});
        Frames(2);
        EXPECT_EQ(stats->dead, miniGame == 3) << "mini-game " << miniGame;
        EXPECT_EQ(ads->blackAds, miniGame == 3 ? 1 : 0) << "mini-game " << miniGame;
        // Removed before the next pass, so an old abyss cannot kill the player once playing has
        // changed.
        world.DestroyImmediate(&abyss);
        Frames(1);
    }
    EXPECT_TRUE(log.Contains("<color=#FF0000><b><size=14>----------------Die-------------</size></b></color>"));

    // The saved value starts at 3, as stats->playing does after the loop, so both zeros below must
    // come from the win volume.
    PlayerPrefs::Of(world).SetInt("isPlaying", 3);
    Volume("Win", player->transform().position(), {4, 4, 4});
    Frames(2);
    EXPECT_EQ(stats->playing, 0);
    EXPECT_EQ(PlayerPrefs::Of(world).GetInt("isPlaying", -1), 0);
}

TEST_F(ControlPlayerActionsTest, TrailKeepsTheLast101SamplesAndReviveGoesTenBack) {
    // Stops the timed sampling, so the trail holds just the samples the test takes itself.
    player->CancelInvoke("SavePos");
    // Sample i is taken at x = i, which lets a position's x tell which sample it came from. The
    // timer is cancelled again at the end so that no further sample slips in before Revive.
    auto sampleAt = [&](int count) {
        player->movingPos.clear();
        for (int i = 0; i < count; ++i) {
            player->Teleport({static_cast<float>(i), 0.05f, 0});
            player->SavePos();
        }
        player->CancelInvoke("SavePos");
    };
    sampleAt(130);
    // 130 samples run from x = 0 to 129; the last 101 of them begin at 29.
    ASSERT_EQ(player->movingPos.size(), 101u);
    EXPECT_EQ(player->movingPos.front().x, 29) << "the oldest samples dropped out";

    // (samples taken, x of the sample revive returns to)
    for (auto [count, expected] : {std::pair{130, 120}, {6, 0}, {10, 0}, {11, 1}}) {
        // Revive uses the entry at size - 10, or the first if there are fewer. For 130 samples the
        // size is 101, index 91 holds x = 29 + 91 = 120; for 11 it is index 1; for 6 and 10 it is
        // index 0.
        sampleAt(count);
        stats->hp = 0;
        stats->dead = true;
        player->Revive();
        EXPECT_EQ(player->transform().position().x, static_cast<float>(expected)) << count << " samples";
        EXPECT_EQ(stats->hp, 3);
        player->Teleport({0, 0.05f, 0});  // back on the floor, which ends at x = 100
        Frames(8);                        // alive again 0.1 s later
        EXPECT_FALSE(stats->dead);
    }

    player->movingPos.clear();
    // With an empty trail the player is placed 5 units above the checkpoint: y = 1 becomes 6.
    stats->checkpoint = {3, 1, 9};
    player->Revive();
    EXPECT_EQ(player->transform().position(), (Vector3{3, 6, 9})) << "no sample yet: above the checkpoint";
}

// The revive advert's reward reaches Stats and the controller on the player's object alike; the player
// comes back once, at one place: the trail on the free course, the checkpoint inside a mini-game (on
// the red-light field the trail would lead back to the course before gate 1).
TEST_F(ControlPlayerActionsTest, TheReviveRewardReturnsThePlayerOnceToTheTrailOrTheMiniGamesCheckpoint) {
    UIManager& ui = Ui();
    ui.loser = &world.CreateGameObject("Loser");
    Frames(1);
    player->CancelInvoke("SavePos");
    struct Case {
        int playing;
        Vector3 expected;
    };
    // In mini-game 1 the checkpoint's y of 0 becomes 5. On the course the trail is used; it has
    // three equal samples, fewer than ten, so its first entry is the target.
    for (Case c : {Case{1, {50, 5, 10}}, Case{0, {4, 0.05f, -2}}}) {
        player->movingPos.assign(3, Vector3{4, 0.05f, -2});  // samples on the course
        stats->checkpoint = {50, 0, 10};                       // where the red-light field starts
        stats->SetPlaying(c.playing);
        stats->hp = 0;
        stats->Die();
        // The loser panel appears about 2 s after death; five extra frames give it a margin.
        Frames(60 * 2 + 5);
        ASSERT_TRUE(ui.loser->activeSelf());
        // SendMessage reaches each component on the object that has a Revive method, so Stats and
        // the controller both react. Position and hp must come out as if one revive had happened.
        player->gameObject().SendMessage("Revive");
        EXPECT_EQ(player->transform().position(), c.expected) << "mini-game " << c.playing;
        EXPECT_EQ(stats->hp, 3);
        EXPECT_FALSE(ui.loser->activeSelf());
        Frames(8);
        EXPECT_FALSE(stats->dead);
        // Checked a second time after the delay, when a late second revive or a fresh loss of
        // health would show.
        EXPECT_EQ(stats->hp, 3);
        EXPECT_EQ(stats->playing, c.playing);
    }
}

TEST_F(ControlPlayerActionsTest, BoostAndShieldUseTheStockOrAskForAnAdvertAndIgnoreRepeats) {
    UIManager& ui = Ui();
    Frames(1);

    stats->countSpeedBooster = 2;
    player->BoostSpeed();
    // The multiplier is a static member, shared by all controllers, so it has to be set back by
    // hand before the next part.
    EXPECT_EQ(ControlPlayer::speedBooster, 2);
    EXPECT_EQ(stats->countSpeedBooster, 1);
    player->BoostSpeed();
    EXPECT_EQ(stats->countSpeedBooster, 1) << "pressed while running: ignored";
    ControlPlayer::speedBooster = 1;
    // With no stock left the press just asks for an advert. The speed changes when
    // BoostSpeedReward is called, here by the test in place of the service.
    stats->countSpeedBooster = 0;
    player->BoostSpeed();
    EXPECT_EQ(ControlPlayer::speedBooster, 1) << "nothing until the reward arrives";
    player->BoostSpeedReward();
    EXPECT_EQ(ControlPlayer::speedBooster, 2);
    EXPECT_EQ(ui.tipText->text, "速度x2 ！！");

    stats->countShieldBooster = 2;
    player->UseShield();
    EXPECT_TRUE(stats->isUsingShield);
    EXPECT_EQ(stats->countShieldBooster, 1);
    player->UseShield();
    EXPECT_EQ(stats->countShieldBooster, 1) << "pressed while up: ignored";
    stats->isUsingShield = false;
    stats->countShieldBooster = 0;
    player->UseShield();
    EXPECT_FALSE(stats->isUsingShield);
    player->UseShieldReward();
    EXPECT_TRUE(stats->isUsingShield);
    EXPECT_EQ(ui.tipText->text, "获得护盾！！");

    // Two requests in all, one for each press with an empty stock. Presses that used the stock or
    // were ignored asked for nothing.
    EXPECT_EQ(ads->rewards, (std::vector<std::string>{"Player.BoostSpeedReward", "Player.UseShieldReward"}));
    EXPECT_EQ(PlayerPrefs::Of(world).GetInt("speedBooster", -1), 1);
}

TEST_F(ControlPlayerActionsTest, SmashHitsTheBoxTwoAheadAndTwoUpWhateverTheSize) {
    const int botLayer = 10;
    // The mask holds one bit per layer, so layer 10 becomes 1u << 10. The props must be on that
    // layer to be hit.
    player->targetMask.value = 1u << botLayer;
    player->boxX = player->BoxY = player->BoxZ = 0.5f;
    // A yaw of 90 degrees turns forward to +x, so "ahead" is the x offset below and "beside" is z.
    player->transform().SetEulerAngles({0, 90, 0});  // facing +x
    // The hit point is two world units ahead and up and does not grow with the player. A version
    // that scaled the offset would pass at size 1 and miss at 2 and 5.
    for (float size : {1.0f, 2.0f, 5.0f}) {
        player->transform().SetLocalScale({size, size, size});
        const Vector3 at = player->transform().position();
        // Returns the parent as a plain pointer, as it outlives the smash, and the prop as a Ref,
        // which turns false once its object is destroyed. Testing a plain pointer to the prop
        // could not show that.
        auto obstacle = [&](const char* spotName, Vector3 pos) -> std::pair<GameObject*, Ref<GameObject>> {
            GameObject& spot = world.CreateGameObject(spotName);
            spot.SetTag("Untagged");
            GameObject& prop = world.CreateGameObject("Prop");
            prop.SetTag("Obstacle");
            prop.SetLayer(botLayer);
            prop.transform().SetParent(&spot.transform());
            prop.transform().SetPosition(pos);
            prop.AddComponent<BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
            return {&spot, Ref<GameObject>(&prop)};
        };
        auto [hitSpot, hitProp] = obstacle("HitSpot", at + Vector3{2, 2, 0});
        auto [missSpot, missProp] = obstacle("MissSpot", at + Vector3{0, 2, 2});  // beside, not ahead
        Frames(1);
        player->Smash();
        Frames(1);
        // A hit destroys the prop and retags its parent as HidePos. The prop beside the player
        // must keep both object and tag.
        EXPECT_EQ(hitSpot->tag(), "HidePos") << "size " << size;
        EXPECT_FALSE(hitProp) << "size " << size;
        EXPECT_EQ(missSpot->tag(), "Untagged") << "size " << size;
        EXPECT_TRUE(missProp) << "size " << size;
        // Clears the spots of this size, so the next pass meets just its own props.
        world.DestroyImmediate(missSpot);
        world.DestroyImmediate(hitSpot);
    }
}

TEST_F(ControlPlayerActionsTest, TheHammerSwapsTheJumpButtonForTheSmashButton) {
    UIManager& ui = Ui();
    player->hammer = &world.CreateGameObject("Hammer");
    Frames(1);
    // On, off and on again: the two buttons must swap in both directions, and arming must still
    // work after a disarm.
    for (bool armed : {true, false, true}) {
        player->HammerToggle(armed);
        EXPECT_EQ(player->hammer->activeSelf(), armed);
        EXPECT_EQ(ui.jumpBtn->activeSelf(), !armed);
        EXPECT_EQ(ui.smashBtn->activeSelf(), armed);
    }
}
