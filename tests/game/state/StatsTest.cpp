/*
 * Follows a character's Stats through loading, death, revival, checkpoints, boosters and rewards,
 * for the player and for a bot. The tests write saved keys first and then build the character,
 * because Stats loads them as it wakes and starts. Results are read from its fields and HUD, from
 * the saved keys, and from three recorders: the event bus, the advert requests and the log, which
 * stands in for the sounds. Timed behaviour is reached by stepping frames of 1/60 s, so 121 frames
 * are just over 2 s.
 */
#include "game/state/Stats.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ads/AdService.h"
#include "game/audio/AudioPlayer.h"
#include "game/events/EventDispatcher.h"
#include "game/player/ControlPlayer.h"
#include "game/state/SavedKeys.h"
#include "game/ui/UIManager.h"
#include "tests/game/state/StateTestWorld.h"
#include "tests/support/RecordingAds.h"

using Framework::EventDispatcher;
using Framework::EventID;
using engine::Vector3;

namespace {

// Records the events of the bus with the world time they arrived.
class EventRecorder final : public engine::Behaviour {
public:
    std::vector<std::pair<EventID, float>> events;
    void OnDie() { events.push_back({EventID::PlayerDie, world().time().time}); }
    void OnBack() { events.push_back({EventID::PlayerBack, world().time().time}); }
    void OnGame3() { events.push_back({EventID::Game3, world().time().time}); }
    int Count(EventID id) const {
        int n = 0;
        for (auto& e : events) n += e.first == id;
        return n;
    }

protected:
    // SetUp creates the recorder before a character exists, so it also hears what is posted during
    // the character's creation.
    void Awake() override {
        auto& bus = EventDispatcher::Instance(world());
        bus.RegisterListener(EventID::PlayerDie, {this, &EventRecorder::OnDie});
        bus.RegisterListener(EventID::PlayerBack, {this, &EventRecorder::OnBack});
        bus.RegisterListener(EventID::Game3, {this, &EventRecorder::OnGame3});
    }
};

class StatsTest : public ::testing::Test {
protected:
    // The real scene parts around the character: the UI manager with its tip line and loser panel,
    // a sound table with no entries (each request logs the name it asked for), the advert requests.
    void SetUp() override {
        engine::World& w = t.world();
        // The multiplier is static and survives the world, so it is set to 1 here and again in
        // TearDown; otherwise one test's booster would carry over to the next.
        ControlPlayer::speedBooster = 1;
        engine::AudioSystem::Install(w, engine::CreateNullAudioDevice());
        engine::GameObject& uiObject = w.CreateGameObject("UIManager");
        // The manager is kept inactive until its tip line and loser panel are assigned, so it does
        // not wake with empty fields.
        uiObject.SetActive(false);
        ui = &uiObject.AddComponent<UIManager>();
        ui->tipText = &w.CreateGameObject("Tip").AddComponent<engine::Text>();
        ui->loser = &w.CreateGameObject("Loser");
        ui->loser->SetActive(false);
        uiObject.SetActive(true);
        w.CreateGameObject("Audio").AddComponent<AudioPlayer>();
        AdService::Install(w, std::make_unique<test_support::RecordingAds>(ads));
        recorder = &w.CreateGameObject("Recorder").AddComponent<EventRecorder>();
    }
    void TearDown() override { ControlPlayer::speedBooster = 1; }

    // The sounds asked for so far, in order.
    std::vector<std::string> Sounds() const {
        // Has to match the logged wording exactly, or sounds would go missing from the result
        // without an error.
        static const std::string kPrefix = "no sfx found with name: ";
        std::vector<std::string> names;
        for (const auto& e : log.entries())
            if (e.text.rfind(kPrefix, 0) == 0) names.push_back(e.text.substr(kPrefix.size()));
        return names;
    }
    const std::string& Tip() const { return ui->tipText->text; }

    engine::GameObject& Ui(const std::string& name, engine::Transform* parent = nullptr) {
        return t.world().CreateGameObject(name, parent);
    }

    // The player's character with its HUD, built inactive so that the fields are in place before
    // it wakes, as a scene load does.
    Stats& MakePlayer(bool controllerFirst = true) {
        engine::World& w = t.world();
        auto& sizeSlider = Ui("SizeSlider").AddComponent<engine::Slider>();
        sizeSlider.minValue = 1;
        sizeSlider.maxValue = 5;
        // Starts at the top of its range, so that a later value of 2 shows a real change.
        sizeSlider.value = 5;
        auto& speedBadge = Ui("SpeedBadge");
        auto& shieldBadge = Ui("ShieldBadge");
        engine::GameObject& character = w.CreateGameObject("Player");
        character.SetActive(false);
        if (controllerFirst) character.AddComponent<ControlPlayer>();
        Stats& s = character.AddComponent<Stats>();
        if (!controllerFirst) character.AddComponent<ControlPlayer>();
        s.player = true;
        s.slider = &sizeSlider;
        s.hpTxt = &Ui("Hp").AddComponent<engine::Text>();
        // Each counter hangs under its badge, because Stats shows or hides the counter's parent
        // and not the counter itself.
        s.speedBoosterTxt = &Ui("SpeedCount", &speedBadge.transform()).AddComponent<engine::Text>();
        s.shieldBoosterTxt = &Ui("ShieldCount", &shieldBadge.transform()).AddComponent<engine::Text>();
        s.ic_adsForX2Speed = &Ui("SpeedAds");
        s.ic_adsForShield = &Ui("ShieldAds");
        s.AddHPInGame = &Ui("AddHp").AddComponent<engine::Button>();
        // The offers sit two levels below their card, as Card/Row/Offer. Their order counts: 0 is
        // speed, 1 is lives and 2 is the shield.
        for (int i = 0; i < 3; ++i) {
            auto& card = Ui("Card" + std::to_string(i));
            auto& row = Ui("Row", &card.transform());
            s.startBoosters.emplace_back(&Ui("Offer", &row.transform()).AddComponent<engine::Button>());
        }
        s.addHPEff = &Ui("AddHpEffect").AddComponent<engine::ParticleEffect>();
        s.shieldEff = &Ui("ShieldEffect").AddComponent<engine::ParticleEffect>();
        s.cpEff = &Ui("CheckpointEffect").AddComponent<engine::ParticleEffect>();
        // The effects are stopped before the character wakes, so that isPlaying later proves that
        // Stats started them.
        for (auto* e : {s.addHPEff.get(), s.shieldEff.get(), s.cpEff.get()}) {
            e->playOnAwake = false;
            e->Stop();
        }
        character.SetActive(true);
        return s;
    }
    ControlPlayer& ControlOf(Stats& s) { return *s.GetComponent<ControlPlayer>(); }
    engine::GameObject& Volume(const std::string& tag, Vector3 at) {
        auto& v = t.world().CreateGameObject("Volume");
        v.SetTag(tag);
        v.transform().SetPosition(at);
        return v;
    }
    // Written by key name and not through SavedKeys, so that the tests also hold Stats to the
    // names in the store.
    void SaveCheckpointKeys(Vector3 cp) {
        t.prefs().SetFloat("lastCPX", cp.x);
        t.prefs().SetFloat("lastCPY", cp.y);
        t.prefs().SetFloat("lastCPZ", cp.z);
    }
    // A missing key reads as -1, which keeps it apart from a saved origin.
    Vector3 CheckpointKeys() {
        return {t.prefs().GetFloat("lastCPX", -1), t.prefs().GetFloat("lastCPY", -1), t.prefs().GetFloat("lastCPZ", -1)};
    }

    engine::CaptureLogSink log;
    // Declared after the log it writes to and before the world. Members are destroyed in reverse
    // order, so messages from the world as it goes still find a live sink.
    engine::ScopedLogSink logScope{log};
    StateTestWorld t;
    // Points into the current world, so it has to be set again after a restart.
    EventRecorder* recorder = nullptr;
    UIManager* ui = nullptr;
    std::vector<std::string> ads;
};

// One saved speed booster shows the count and hides the advert icon; the shield, with nothing
// saved, shows the reverse. The 3 lives are the default, and being under 10 they leave the lives
// offer visible.
TEST_F(StatsTest, FirstStartLoadsSavedStateAndShowsIt) {
    SaveCheckpointKeys({10, 0, 4});
    t.prefs().SetInt("speedBooster", 1);
    Stats& s = MakePlayer();
    t.Step();
    EXPECT_EQ(s.checkpoint, (Vector3{10, 0, 4}));
    EXPECT_EQ(s.hp, 3);
    EXPECT_EQ(s.playing, 0);
    EXPECT_EQ(s.hpTxt->text, "3");
    EXPECT_TRUE(s.slider->gameObject().activeSelf());
    EXPECT_EQ(s.speedBoosterTxt->text, "1");
    EXPECT_TRUE(s.speedBoosterTxt->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(s.ic_adsForX2Speed->activeSelf());
    EXPECT_FALSE(s.shieldBoosterTxt->transform().parent()->gameObject().activeSelf());
    EXPECT_TRUE(s.ic_adsForShield->activeSelf());
    EXPECT_TRUE(s.startBoosters[1]->gameObject().activeSelf());
}

TEST_F(StatsTest, DeathTimelineWithLivesLeft) {
    SaveCheckpointKeys({10, 0, 4});
    Stats& s = MakePlayer();
    t.Step();
    const float t0 = t.world().time().time;
    // A speed other than 0 is needed to see that dying stops the controller.
    ControlOf(s).speed = 4;
    log.Clear();
    s.Die();
    // At 0 s: dead, one life less and saved, the sound, the event, the controller stopped.
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.hp, 2);
    EXPECT_EQ(t.prefs().GetInt("hp", -1), 2);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Dead"}));
    EXPECT_EQ(recorder->Count(EventID::PlayerDie), 1);
    EXPECT_EQ(ControlOf(s).speed, 0);

    t.Step(119);  // 1.98 s
    // Still at the place of death, as the move waits for the full 2 s.
    EXPECT_EQ(s.transform().position(), (Vector3{0, 0, 0}));
    t.Step(2);    // 2.02 s: 5 units above the checkpoint, still dead
    EXPECT_EQ(s.transform().position(), (Vector3{10, 5, 4}));
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 0);

    t.Step(4);    // 2.08 s
    EXPECT_TRUE(s.dead);
    t.Step(3);    // 2.13 s: back to life at scale 2
    EXPECT_FALSE(s.dead);
    ASSERT_EQ(recorder->Count(EventID::PlayerBack), 1);
    // Each of the two scheduled calls runs in the first frame at or after its due time.
    float back = recorder->events.back().second - t0;
    // In numbers the window is 2.1 s to 2.1 + 2/60 = 2.133 s, one frame of lateness for each wait.
    // The small extra term absorbs float rounding in the accumulated time.
    EXPECT_GE(back, 2.1f - 1e-4f);
    EXPECT_LE(back, 2.1f + 2 * StateTestWorld::kFrame + 1e-4f);
    EXPECT_EQ(s.transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_FLOAT_EQ(s.slider->value, 2);
    EXPECT_FALSE(ui->loser->activeSelf());
}

// With the last life gone the 2 s wait ends at the panel and not at the checkpoint, and the
// character stays dead where it fell until Revive is called.
TEST_F(StatsTest, LastLifeEndsAtTheLoserPanelAndReviveRestoresThreeLives) {
    SaveCheckpointKeys({1, 2, 3});
    t.prefs().SetInt("hp", 1);
    Stats& s = MakePlayer();
    t.Step();
    s.Die();
    EXPECT_EQ(s.hp, 0);
    t.Step(121);
    EXPECT_TRUE(ui->loser->activeSelf());
    EXPECT_EQ(s.transform().position(), (Vector3{0, 0, 0}));
    // Another second goes by to show that no respawn is pending behind the panel.
    t.Step(60);
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.hp, 0);

    s.Revive();
    EXPECT_FALSE(ui->loser->activeSelf());
    // The checkpoint (1, 2, 3) raised by 5 units.
    EXPECT_EQ(s.transform().position(), (Vector3{1, 7, 3}));
    EXPECT_EQ(s.hp, 3);
    EXPECT_EQ(t.prefs().GetInt("hp", -1), 3);
    EXPECT_EQ(Tip(), "复活啦！！");
    EXPECT_TRUE(s.addHPEff->isPlaying());
    // Revive moves the character at once, so only the 0.1 s wait is left; 8 frames are 0.133 s.
    t.Step(8);
    EXPECT_FALSE(s.dead);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 1);
}

TEST_F(StatsTest, ReviveWithoutUiSkipsPanelAndTip) {
    // Fetched before the manager is destroyed, since ui->loser is gone with it. The panel is an
    // object of its own and lives on. From the next line on, ui and Tip() must not be used in this
    // test.
    engine::GameObject* loser = ui->loser.get();
    t.world().DestroyImmediate(&ui->gameObject());
    Stats& s = MakePlayer();
    t.Step();
    // Opened by hand, so that a Revive that still reached the panel would be noticed by closing
    // it.
    loser->SetActive(true);
    s.Revive();
    EXPECT_TRUE(loser->activeSelf());  // not the panel of a UI manager any more
    EXPECT_EQ(s.hp, 3);
}

TEST_F(StatsTest, NoLivesAtStartBeginsANewGameAtTheOrigin) {
    // The controller places the character at the saved last position when it starts; whichever of
    // the two components starts first, the new game begins at the origin with the slider shown.
    for (bool controllerFirst : {true, false}) {
        SCOPED_TRACE(controllerFirst ? "controller starts first" : "stats start first");
        SaveCheckpointKeys({7, 1, 7});
        // Far from the origin on each axis, so a controller that placed the character after the
        // reset would be seen in the position check.
        for (const char* key : {"lastPosX", "lastPosY", "lastPosZ"}) t.prefs().SetFloat(key, 30);
        t.prefs().SetInt("hp", 0);
        // A saved mini-game would hide the size slider; the new game has to bring it back.
        t.prefs().SetInt("isPlaying", 2);
        t.prefs().SetInt("speedBooster", 4);
        log.Clear();
        Stats& s = MakePlayer(controllerFirst);
        EXPECT_EQ(s.playing, 2);
        t.Step();
        // The origin as the new checkpoint, raised by 5 units like a respawn.
        EXPECT_EQ(s.transform().position(), (Vector3{0, 5, 0}));
        EXPECT_EQ(s.checkpoint, (Vector3{0, 0, 0}));
        EXPECT_EQ(CheckpointKeys(), (Vector3{0, 0, 0}));
        EXPECT_EQ((Vector3{t.prefs().GetFloat("lastPosX", -1), t.prefs().GetFloat("lastPosY", -1),
                           t.prefs().GetFloat("lastPosZ", -1)}),
                  (Vector3{0, 5, 0}));
        EXPECT_EQ(s.hp, 3);
        EXPECT_EQ(t.prefs().GetInt("hp", -1), 3);
        EXPECT_EQ(s.playing, 0);
        EXPECT_TRUE(s.slider->gameObject().activeSelf());
        EXPECT_EQ(t.prefs().GetInt("isPlaying", -1), 2);      // not written by a new game
        EXPECT_EQ(t.prefs().GetInt("speedBooster", -1), 4);   // the stock stays
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"CheckPoint"}));
        recorder->events.clear();
        // 7 frames are 0.117 s, enough for the 0.1 s wait that ends the respawn. The events were
        // cleared first, so the count belongs to this round.
        t.Step(7);
        EXPECT_EQ(recorder->Count(EventID::PlayerBack), 1);
        // Removed at once, because the next round builds another player on the same keys.
        t.world().DestroyImmediate(&s.gameObject());
    }
}

// A non-zero mini-game number hides the size slider. Going home sets it to 0, and the slider has
// to return in the same call, without waiting for a frame.
TEST_F(StatsTest, HomeInsideAMiniGameShowsTheSizeSlider) {
    t.prefs().SetInt("isPlaying", 1);
    Stats& s = MakePlayer();
    t.Step();
    EXPECT_FALSE(s.slider->gameObject().activeSelf());
    s.ResetGame();
    EXPECT_EQ(s.playing, 0);
    EXPECT_TRUE(s.slider->gameObject().activeSelf());
}

TEST_F(StatsTest, CheckpointVolumes) {
    SaveCheckpointKeys({3, 0, 3});
    t.prefs().SetInt("isPlaying", 2);
    Stats& s = MakePlayer();
    t.Step();
    EXPECT_FALSE(s.slider->gameObject().activeSelf());

    // The current checkpoint: no sound, no save, "isPlaying" untouched.
    log.Clear();
    // The volume sits exactly at the saved checkpoint, and it is this equal position that makes it
    // the current one.
    s.EnterVolume(Volume("CP", {3, 0, 3}).transform());
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(s.playing, 2);
    EXPECT_EQ(t.prefs().GetInt("isPlaying", -1), 2);
    EXPECT_FALSE(s.slider->gameObject().activeSelf());

    // Both tags act as a checkpoint: the position is stored and saved, the mini-game ends, the
    // slider returns and the character goes to scale 2 with one sound.
    for (const char* tag : {"CP", "EndGame"}) {
        log.Clear();
        // The two positions differ from each other and from the saved (3, 0, 3), so neither entry
        // is taken for the current checkpoint.
        Vector3 at = tag[0] == 'C' ? Vector3{20, 0, 5} : Vector3{40, 1, 9};
        s.EnterVolume(Volume(tag, at).transform());
        EXPECT_EQ(s.checkpoint, at) << tag;
        EXPECT_EQ(CheckpointKeys(), at) << tag;
        EXPECT_EQ(s.playing, 0) << tag;
        EXPECT_EQ(t.prefs().GetInt("isPlaying", -1), 0) << tag;
        EXPECT_TRUE(s.slider->gameObject().activeSelf()) << tag;
        EXPECT_EQ(Sounds(), (std::vector<std::string>{"CheckPoint"})) << tag;
        EXPECT_EQ(s.transform().localScale(), (Vector3{2, 2, 2})) << tag;
        EXPECT_TRUE(s.cpEff->isPlaying()) << tag;
    }
}

// The flags are set by hand to reach each case without its timeline. A shielded character survives
// the trap, one already dead loses no further life, and only the third entry takes the lives from
// 3 to 2.
TEST_F(StatsTest, TrapsKillOnlyTheUnshieldedLiving) {
    // One character, three entries into a trap's trigger collider.
    Stats& s = MakePlayer();
    t.Step();
    engine::GameObject& trap = Volume("Trap", {0, 0, 0});
    auto& box = trap.AddComponent<engine::BoxCollider>();
    box.SetIsTrigger(true);
    s.isUsingShield = true;
    s.OnTriggerEnter(box);
    EXPECT_FALSE(s.dead);
    s.isUsingShield = false;
    s.dead = true;
    s.OnTriggerEnter(box);
    EXPECT_EQ(s.hp, 3);
    s.dead = false;
    s.OnTriggerEnter(box);
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.hp, 2);
    // Untagged volumes mean nothing.
    engine::GameObject& plain = Volume("Untagged", {50, 0, 0});
    // Alive and without a shield, so only the missing tag can be what spares the character.
    s.dead = false;
    s.OnTriggerEnter(plain.AddComponent<engine::BoxCollider>());
    EXPECT_EQ(s.hp, 2);
    EXPECT_EQ(s.checkpoint, (Vector3{0, 0, 0}));
}

// The limit lies between the two heights tried: at -19.9 the character lives, at -20.1 it dies on
// the next frame.
TEST_F(StatsTest, FallingBelowTheWorldIsADeath) {
    Stats& s = MakePlayer();
    t.Step();
    s.transform().SetPosition({0, -19.9f, 0});
    t.Step();
    EXPECT_FALSE(s.dead);
    s.transform().SetPosition({0, -20.1f, 0});
    t.Step();
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.hp, 2);
    t.Step();  // still below, already dead: no second death
    EXPECT_EQ(s.hp, 2);
}

// Of the saved numbers tried, only 3 posts the event; 0, 1 and 4 are loaded without one.
TEST_F(StatsTest, SavedMiniGameThreePostsGame3OnceAtCreation) {
    struct Case {
        int saved;
        int posts;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 1}, Case{4, 0}}) {
        recorder->events.clear();
        t.prefs().SetInt("isPlaying", c.saved);
        Stats& s = MakePlayer();
        // Checked before a frame has run, so the number must be loaded while the character wakes.
        EXPECT_EQ(s.playing, c.saved);
        // Several frames, so that a post repeated per frame would push the count above 1.
        t.Step(3);
        EXPECT_EQ(recorder->Count(EventID::Game3), c.posts) << c.saved;
        t.world().DestroyImmediate(&s.gameObject());
    }
}

TEST_F(StatsTest, BoosterStockCountersFollowTheCount) {
    t.prefs().SetInt("speedBooster", 1);
    Stats& s = MakePlayer();
    t.Step();
    // Using the last booster, 1 - 1 = 0, hides the badge and brings up the advert icon, and the
    // new count is saved in the same call.
    s.UpdateSpeed(-1);
    EXPECT_EQ(s.countSpeedBooster, 0);
    EXPECT_EQ(s.speedBoosterTxt->text, "0");
    EXPECT_FALSE(s.speedBoosterTxt->transform().parent()->gameObject().activeSelf());
    EXPECT_TRUE(s.ic_adsForX2Speed->activeSelf());
    EXPECT_EQ(t.prefs().GetInt("speedBooster", -1), 0);

    // The other direction, 0 + 2 = 2: the badge appears and the advert icon goes.
    s.UpdateShield(2);
    EXPECT_EQ(s.shieldBoosterTxt->text, "2");
    EXPECT_TRUE(s.shieldBoosterTxt->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(s.ic_adsForShield->activeSelf());
    EXPECT_EQ(t.prefs().GetInt("shieldBooster", -1), 2);
}

// A gain must stop at the largest int32_t value. Plain signed addition would overflow there, which
// is undefined behaviour in C++.
TEST_F(StatsTest, SavedCountsAtTheIntegerLimitStayThereOnAGain) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    for (const char* key : {"hp", "speedBooster", "shieldBooster"}) t.prefs().SetInt(key, kMax);
    Stats& s = MakePlayer();
    t.Step();
    s.UpdateHP(2);
    s.UpdateSpeed(1);
    s.UpdateShield(1);
    struct Case {
        const char* key;
        int32_t value;
    };
    for (const Case& c : {Case{"hp", s.hp}, Case{"speedBooster", s.countSpeedBooster},
                          Case{"shieldBooster", s.countShieldBooster}}) {
        EXPECT_EQ(c.value, kMax) << c.key;
        EXPECT_EQ(t.prefs().GetInt(c.key, 0), kMax) << c.key;
    }
    // A loss still counts from the limit, so only gains are held back.
    s.UpdateSpeed(-1);
    EXPECT_EQ(s.countSpeedBooster, kMax - 1);
}

TEST_F(StatsTest, AdvertRequestsNameTheCharacterAndTheReward) {
    Stats& s = MakePlayer();
    t.Step();
    s.AddHPInGame->Press();
    for (auto& b : s.startBoosters) b->Press();
    s.OnRewardRevive();
    // The requests appear in the order they were made: the in-game button, the three start offers,
    // then the revival. Each names the object and the message that will carry its reward, so
    // renaming a reward method breaks the link with its request.
    EXPECT_EQ(ads, (std::vector<std::string>{"Player.AddHp2", "Player.SpeedBooster", "Player.AddHp",
                                             "Player.Addshield", "Player.Revive"}));
}

// Sends the reward messages by name, as the adverts would, and checks the effect of each grant,
// its tip and whether its start card closes.
TEST_F(StatsTest, RewardGrants) {
    Stats& s = MakePlayer();
    t.Step();
    // Climbs from the offer button over its row to the card, the part that a grant hides.
    auto cardShown = [&](int i) { return s.startBoosters[static_cast<size_t>(i)]->transform().parent()->parent()->gameObject().activeSelf(); };

    EXPECT_EQ(s.gameObject().SendMessage("SpeedBooster"), 1);
    EXPECT_EQ(ControlPlayer::speedBooster, 2);
    EXPECT_EQ(Tip(), "恭喜你，速度加倍！！");
    EXPECT_FALSE(cardShown(0));
    EXPECT_EQ(s.countSpeedBooster, 0);  // the start boosters leave the stock alone

    s.gameObject().SendMessage("Addshield");
    EXPECT_TRUE(s.isUsingShield);
    EXPECT_TRUE(s.shieldEff->isPlaying());
    EXPECT_FALSE(cardShown(2));
    EXPECT_EQ(Tip(), "恭喜你，获得护盾！！");

    // The in-game offer adds 2 lives, 3 + 2 = 5, and leaves the start card open. The start offer
    // adds 2 more, 5 + 2 = 7, and closes its card. The tip is the same for both.
    s.gameObject().SendMessage("AddHp2");
    EXPECT_EQ(s.hp, 5);
    EXPECT_TRUE(cardShown(1));
    EXPECT_EQ(Tip(), "恭喜你，生命+2！！");
    s.gameObject().SendMessage("AddHp");
    EXPECT_EQ(s.hp, 7);
    EXPECT_FALSE(cardShown(1));

    EXPECT_EQ(Tip(), "恭喜你，生命+2！！");
}

TEST_F(StatsTest, TenLivesOrMoreCloseTheLifeOffers) {
    t.prefs().SetInt("hp", 9);
    Stats& s = MakePlayer();
    t.Step();
    EXPECT_TRUE(s.AddHPInGame->interactable);
    s.AddHp();
    // The limit closes the offer but does not cap the grant: 9 + 2 = 11.
    EXPECT_EQ(s.hp, 11);
    // The button follows the lives only when a frame runs, not inside AddHp.
    t.Step();
    EXPECT_FALSE(s.AddHPInGame->interactable);

    // Next run: the lives offer is hidden and not wired.
    t.Restart();
    // The old recorder went with the first world. The ui pointer is not renewed, so Tip() must not
    // be used from here on.
    recorder = &t.world().CreateGameObject("Recorder").AddComponent<EventRecorder>();
    Stats& next = MakePlayer();
    t.Step();
    EXPECT_EQ(next.hp, 11);
    EXPECT_FALSE(next.startBoosters[1]->gameObject().activeSelf());
    next.AddHPInGame->interactable = true;  // even if pressed, the handler checks the lives
    next.AddHPInGame->Press();
    EXPECT_TRUE(ads.empty());
}

// The player flag stays false. Such a character takes its starting place as checkpoint, spends no
// lives, saves nothing and posts no player events.
TEST_F(StatsTest, BotReturnsToItsOwnCheckpoint) {
    engine::GameObject& bot = t.world().CreateGameObject("Bot");
    bot.transform().SetPosition({4, 0, 4});
    Stats& s = bot.AddComponent<Stats>();
    // Added after Stats, so Stats can only find the body and the agent once the first frame has
    // run or later.
    auto& body = bot.AddComponent<engine::Rigidbody>();
    auto& agent = bot.AddComponent<engine::NavMeshAgent>();
    t.Step();
    EXPECT_FALSE(s.control);
    EXPECT_EQ(s.checkpoint, (Vector3{4, 0, 4}));
    EXPECT_EQ(s.playing, 1);  // a bot's mini-game is its controller's business

    // Below the limit of the world, which is a death for a bot as well.
    bot.transform().SetPosition({4, -30, 4});
    t.Step();
    EXPECT_TRUE(s.dead);
    EXPECT_FALSE(agent.enabled());  // a dead bot stops on its path
    EXPECT_EQ(s.hp, 3);
    EXPECT_EQ(recorder->Count(EventID::PlayerDie), 0);
    EXPECT_FALSE(t.prefs().HasKey("hp"));

    t.Step(121);
    // A bot lives again as soon as the 2 s are over, and at the checkpoint itself, without the 5
    // units of height or the further 0.1 s that a player gets.
    EXPECT_FALSE(s.dead);
    EXPECT_EQ(bot.transform().position(), (Vector3{4, 0, 4}));
    EXPECT_TRUE(agent.enabled());
    EXPECT_TRUE(body.isKinematic);
    // Goes well past that 0.1 s, to show that no late PlayerBack arrives for a bot.
    t.Step(10);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 0);

    // Checkpoint volumes change nothing on a character without a size slider.
    s.EnterVolume(Volume("CP", {9, 0, 9}).transform());
    EXPECT_EQ(s.checkpoint, (Vector3{4, 0, 4}));
}

}  // namespace
