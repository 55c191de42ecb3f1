#include "game/state/Stats.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/events/EventDispatcher.h"
#include "game/state/GameSeams.h"
#include "game/state/SavedKeys.h"
#include "tests/game/state/StateTestWorld.h"

using Framework::EventDispatcher;
using Framework::EventID;
using engine::Vector3;

namespace {

// Stands in for the player controller: records what Stats asks of it and moves the character.
class FakeControlPlayer final : public engine::Behaviour {
public:
    std::vector<Vector3> teleports;
    float speed = 4;
};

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
    void Awake() override {
        auto& bus = EventDispatcher::Instance(world());
        bus.RegisterListener(EventID::PlayerDie, {this, &EventRecorder::OnDie});
        bus.RegisterListener(EventID::PlayerBack, {this, &EventRecorder::OnBack});
        bus.RegisterListener(EventID::Game3, {this, &EventRecorder::OnGame3});
    }
};

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ControlPlayerSeam::find = [](engine::GameObject& o) -> engine::Component* {
            return o.GetComponent<FakeControlPlayer>();
        };
        ControlPlayerSeam::teleport = [](engine::Component& c, Vector3 p) {
            auto& f = static_cast<FakeControlPlayer&>(c);
            f.teleports.push_back(p);
            f.transform().SetPosition(p);
        };
        ControlPlayerSeam::setSpeed = [](engine::Component& c, float s) { static_cast<FakeControlPlayer&>(c).speed = s; };
        ControlPlayerSeam::setSpeedBooster = [this](float m) { speedBooster = m; };
        UIManagerSeam::exists = [this](engine::World&) { return uiExists; };
        UIManagerSeam::showTipText = [this](engine::World&, const std::string& text, float s) { tips.push_back({text, s}); };
        UIManagerSeam::setLoserShown = [this](engine::World&, bool shown) { loser.push_back(shown); };
        GlobalAudioPlayerSeam::playSFX = [this](engine::World&, const std::string& n) { sounds.push_back(n); };
        GlobalAudioPlayerSeam::playSFXAtPosition = [this](engine::World&, const std::string& n, Vector3) {
            sounds.push_back(n + "@");
        };
        ADManagerSeam::showRewardAD = [this](engine::World&, const std::string& o, const std::string& m) {
            ads.push_back(o + "." + m);
        };
        PathAgentSeam::setEnabled = [this](engine::GameObject&, bool on) { agent.push_back(on); };
        recorder = &t.world().CreateGameObject("Recorder").AddComponent<EventRecorder>();
    }
    void TearDown() override { ClearGameSeams(); }

    engine::GameObject& Ui(const std::string& name, engine::Transform* parent = nullptr) {
        return t.world().CreateGameObject(name, parent);
    }

    // The player's character with its HUD, built inactive so that the fields are in place before
    // it wakes, as a scene load does.
    Stats& MakePlayer() {
        engine::World& w = t.world();
        auto& sizeSlider = Ui("SizeSlider").AddComponent<engine::Slider>();
        sizeSlider.minValue = 1;
        sizeSlider.maxValue = 5;
        sizeSlider.value = 5;
        auto& speedBadge = Ui("SpeedBadge");
        auto& shieldBadge = Ui("ShieldBadge");
        engine::GameObject& character = w.CreateGameObject("Player");
        character.SetActive(false);
        character.AddComponent<FakeControlPlayer>();
        Stats& s = character.AddComponent<Stats>();
        s.player = true;
        s.slider = &sizeSlider;
        s.hpTxt = &Ui("Hp").AddComponent<engine::Text>();
        s.speedBoosterTxt = &Ui("SpeedCount", &speedBadge.transform()).AddComponent<engine::Text>();
        s.shieldBoosterTxt = &Ui("ShieldCount", &shieldBadge.transform()).AddComponent<engine::Text>();
        s.ic_adsForX2Speed = &Ui("SpeedAds");
        s.ic_adsForShield = &Ui("ShieldAds");
        s.AddHPInGame = &Ui("AddHp").AddComponent<engine::Button>();
        for (int i = 0; i < 3; ++i) {
            auto& card = Ui("Card" + std::to_string(i));
            auto& row = Ui("Row", &card.transform());
            s.startBoosters.emplace_back(&Ui("Offer", &row.transform()).AddComponent<engine::Button>());
        }
        s.addHPEff = &Ui("AddHpEffect").AddComponent<engine::ParticleEffect>();
        s.shieldEff = &Ui("ShieldEffect").AddComponent<engine::ParticleEffect>();
        s.cpEff = &Ui("CheckpointEffect").AddComponent<engine::ParticleEffect>();
        for (auto* e : {s.addHPEff.get(), s.shieldEff.get(), s.cpEff.get()}) {
            e->playOnAwake = false;
            e->Stop();
        }
        character.SetActive(true);
        return s;
    }
    FakeControlPlayer& ControlOf(Stats& s) { return *s.GetComponent<FakeControlPlayer>(); }
    engine::GameObject& Volume(const std::string& tag, Vector3 at) {
        auto& v = t.world().CreateGameObject("Volume");
        v.SetTag(tag);
        v.transform().SetPosition(at);
        return v;
    }
    void SaveCheckpointKeys(Vector3 cp) {
        t.prefs().SetFloat("lastCPX", cp.x);
        t.prefs().SetFloat("lastCPY", cp.y);
        t.prefs().SetFloat("lastCPZ", cp.z);
    }
    Vector3 CheckpointKeys() {
        return {t.prefs().GetFloat("lastCPX", -1), t.prefs().GetFloat("lastCPY", -1), t.prefs().GetFloat("lastCPZ", -1)};
    }

    StateTestWorld t;
    EventRecorder* recorder = nullptr;
    bool uiExists = true;
    float speedBooster = 1;
    std::vector<std::pair<std::string, float>> tips;
    std::vector<bool> loser;
    std::vector<std::string> sounds;
    std::vector<std::string> ads;
    std::vector<bool> agent;
};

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
    s.Die();
    // At 0 s: dead, one life less and saved, the sound, the event, the controller stopped.
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.hp, 2);
    EXPECT_EQ(t.prefs().GetInt("hp", -1), 2);
    EXPECT_EQ(sounds, (std::vector<std::string>{"Dead@"}));
    EXPECT_EQ(recorder->Count(EventID::PlayerDie), 1);
    EXPECT_EQ(ControlOf(s).speed, 0);

    t.Step(119);  // 1.98 s
    EXPECT_TRUE(ControlOf(s).teleports.empty());
    t.Step(2);    // 2.02 s: 5 units above the checkpoint, still dead
    ASSERT_EQ(ControlOf(s).teleports.size(), 1u);
    EXPECT_EQ(ControlOf(s).teleports[0], (Vector3{10, 5, 4}));
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 0);

    t.Step(4);    // 2.08 s
    EXPECT_TRUE(s.dead);
    t.Step(3);    // 2.13 s: back to life at scale 2
    EXPECT_FALSE(s.dead);
    ASSERT_EQ(recorder->Count(EventID::PlayerBack), 1);
    // Each of the two scheduled calls runs in the first frame at or after its due time.
    float back = recorder->events.back().second - t0;
    EXPECT_GE(back, 2.1f - 1e-4f);
    EXPECT_LE(back, 2.1f + 2 * StateTestWorld::kFrame + 1e-4f);
    EXPECT_EQ(s.transform().localScale(), (Vector3{2, 2, 2}));
    EXPECT_FLOAT_EQ(s.slider->value, 2);
    EXPECT_TRUE(loser.empty());
}

TEST_F(StatsTest, LastLifeEndsAtTheLoserPanelAndReviveRestoresThreeLives) {
    SaveCheckpointKeys({1, 2, 3});
    t.prefs().SetInt("hp", 1);
    Stats& s = MakePlayer();
    t.Step();
    s.Die();
    EXPECT_EQ(s.hp, 0);
    t.Step(121);
    EXPECT_EQ(loser, (std::vector<bool>{true}));
    EXPECT_TRUE(ControlOf(s).teleports.empty());
    t.Step(60);
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(s.hp, 0);

    // The advert layer calls the reward by name on the character's components.
    EXPECT_EQ(s.gameObject().SendMessage("Revive"), 1);
    EXPECT_EQ(loser, (std::vector<bool>{true, false}));
    ASSERT_EQ(ControlOf(s).teleports.size(), 1u);
    EXPECT_EQ(ControlOf(s).teleports[0], (Vector3{1, 7, 3}));
    EXPECT_EQ(s.hp, 3);
    EXPECT_EQ(t.prefs().GetInt("hp", -1), 3);
    EXPECT_EQ(tips, (std::vector<std::pair<std::string, float>>{{"复活啦！！", 2.0f}}));
    EXPECT_TRUE(s.addHPEff->isPlaying());
    t.Step(8);
    EXPECT_FALSE(s.dead);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 1);
}

TEST_F(StatsTest, ReviveWithoutUiSkipsPanelAndTip) {
    uiExists = false;
    Stats& s = MakePlayer();
    t.Step();
    s.Revive();
    EXPECT_TRUE(loser.empty());
    EXPECT_TRUE(tips.empty());
    EXPECT_EQ(s.hp, 3);
}

TEST_F(StatsTest, NoLivesAtStartBeginsANewGameAtTheOrigin) {
    SaveCheckpointKeys({7, 1, 7});
    t.prefs().SetInt("hp", 0);
    t.prefs().SetInt("isPlaying", 2);
    t.prefs().SetInt("speedBooster", 4);
    Stats& s = MakePlayer();
    EXPECT_EQ(s.playing, 2);
    t.Step();
    ASSERT_EQ(ControlOf(s).teleports.size(), 1u);
    EXPECT_EQ(ControlOf(s).teleports[0], (Vector3{0, 5, 0}));
    EXPECT_EQ(s.checkpoint, (Vector3{0, 0, 0}));
    EXPECT_EQ(CheckpointKeys(), (Vector3{0, 0, 0}));
    EXPECT_EQ(s.hp, 3);
    EXPECT_EQ(t.prefs().GetInt("hp", -1), 3);
    EXPECT_EQ(s.playing, 0);
    EXPECT_EQ(t.prefs().GetInt("isPlaying", -1), 2);      // not written by a new game
    EXPECT_EQ(t.prefs().GetInt("speedBooster", -1), 4);   // the stock stays
    EXPECT_EQ(sounds, (std::vector<std::string>{"CheckPoint"}));
    t.Step(7);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 1);
}

TEST_F(StatsTest, CheckpointVolumes) {
    SaveCheckpointKeys({3, 0, 3});
    t.prefs().SetInt("isPlaying", 2);
    Stats& s = MakePlayer();
    t.Step();
    EXPECT_FALSE(s.slider->gameObject().activeSelf());

    // The current checkpoint: no sound, no save, "isPlaying" untouched.
    s.EnterVolume(Volume("CP", {3, 0, 3}).transform());
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(s.playing, 2);
    EXPECT_EQ(t.prefs().GetInt("isPlaying", -1), 2);
    EXPECT_FALSE(s.slider->gameObject().activeSelf());

    for (const char* tag : {"CP", "EndGame"}) {
        sounds.clear();
        Vector3 at = tag[0] == 'C' ? Vector3{20, 0, 5} : Vector3{40, 1, 9};
        s.EnterVolume(Volume(tag, at).transform());
        EXPECT_EQ(s.checkpoint, at) << tag;
        EXPECT_EQ(CheckpointKeys(), at) << tag;
        EXPECT_EQ(s.playing, 0) << tag;
        EXPECT_EQ(t.prefs().GetInt("isPlaying", -1), 0) << tag;
        EXPECT_TRUE(s.slider->gameObject().activeSelf()) << tag;
        EXPECT_EQ(sounds, (std::vector<std::string>{"CheckPoint"})) << tag;
        EXPECT_EQ(s.transform().localScale(), (Vector3{2, 2, 2})) << tag;
        EXPECT_TRUE(s.cpEff->isPlaying()) << tag;
    }
}

TEST_F(StatsTest, TrapsKillOnlyTheUnshieldedLiving) {
    // One character, three entries into a trap's trigger collider.
    Stats& s = MakePlayer();
    t.Step();
    engine::GameObject& trap = Volume("Trap", {0, 0, 0});
    auto& box = trap.AddComponent<engine::BoxCollider>();
    box.isTrigger = true;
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
    s.dead = false;
    s.OnTriggerEnter(plain.AddComponent<engine::BoxCollider>());
    EXPECT_EQ(s.hp, 2);
    EXPECT_EQ(s.checkpoint, (Vector3{0, 0, 0}));
}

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

TEST_F(StatsTest, SavedMiniGameThreePostsGame3OnceAtCreation) {
    struct Case {
        int saved;
        int posts;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{3, 1}, Case{4, 0}}) {
        recorder->events.clear();
        t.prefs().SetInt("isPlaying", c.saved);
        Stats& s = MakePlayer();
        EXPECT_EQ(s.playing, c.saved);
        t.Step(3);
        EXPECT_EQ(recorder->Count(EventID::Game3), c.posts) << c.saved;
        t.world().DestroyImmediate(&s.gameObject());
    }
}

TEST_F(StatsTest, BoosterStockCountersFollowTheCount) {
    t.prefs().SetInt("speedBooster", 1);
    Stats& s = MakePlayer();
    t.Step();
    s.UpdateSpeed(-1);
    EXPECT_EQ(s.countSpeedBooster, 0);
    EXPECT_EQ(s.speedBoosterTxt->text, "0");
    EXPECT_FALSE(s.speedBoosterTxt->transform().parent()->gameObject().activeSelf());
    EXPECT_TRUE(s.ic_adsForX2Speed->activeSelf());
    EXPECT_EQ(t.prefs().GetInt("speedBooster", -1), 0);

    s.UpdateShield(2);
    EXPECT_EQ(s.shieldBoosterTxt->text, "2");
    EXPECT_TRUE(s.shieldBoosterTxt->transform().parent()->gameObject().activeSelf());
    EXPECT_FALSE(s.ic_adsForShield->activeSelf());
    EXPECT_EQ(t.prefs().GetInt("shieldBooster", -1), 2);
}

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
    s.UpdateSpeed(-1);
    EXPECT_EQ(s.countSpeedBooster, kMax - 1);
}

TEST_F(StatsTest, AdvertRequestsNameTheCharacterAndTheReward) {
    Stats& s = MakePlayer();
    t.Step();
    s.AddHPInGame->Press();
    for (auto& b : s.startBoosters) b->Press();
    s.OnRewardRevive();
    EXPECT_EQ(ads, (std::vector<std::string>{"Player.AddHp2", "Player.SpeedBooster", "Player.AddHp",
                                             "Player.Addshield", "Player.Revive"}));
}

TEST_F(StatsTest, RewardGrants) {
    Stats& s = MakePlayer();
    t.Step();
    auto cardShown = [&](int i) { return s.startBoosters[static_cast<size_t>(i)]->transform().parent()->parent()->gameObject().activeSelf(); };

    EXPECT_EQ(s.gameObject().SendMessage("SpeedBooster"), 1);
    EXPECT_EQ(speedBooster, 2);
    EXPECT_FALSE(cardShown(0));
    EXPECT_EQ(s.countSpeedBooster, 0);  // the start boosters leave the stock alone

    s.gameObject().SendMessage("Addshield");
    EXPECT_TRUE(s.isUsingShield);
    EXPECT_TRUE(s.shieldEff->isPlaying());
    EXPECT_FALSE(cardShown(2));

    s.gameObject().SendMessage("AddHp2");
    EXPECT_EQ(s.hp, 5);
    EXPECT_TRUE(cardShown(1));
    s.gameObject().SendMessage("AddHp");
    EXPECT_EQ(s.hp, 7);
    EXPECT_FALSE(cardShown(1));

    EXPECT_EQ(tips, (std::vector<std::pair<std::string, float>>{{"恭喜你，速度加倍！！", 2.0f},
                                                                 {"恭喜你，获得护盾！！", 2.0f},
                                                                 {"恭喜你，生命+2！！", 2.0f},
                                                                 {"恭喜你，生命+2！！", 2.0f}}));
}

TEST_F(StatsTest, TenLivesOrMoreCloseTheLifeOffers) {
    t.prefs().SetInt("hp", 9);
    Stats& s = MakePlayer();
    t.Step();
    EXPECT_TRUE(s.AddHPInGame->interactable);
    s.AddHp();
    EXPECT_EQ(s.hp, 11);
    t.Step();
    EXPECT_FALSE(s.AddHPInGame->interactable);

    // Next run: the lives offer is hidden and not wired.
    t.Restart();
    recorder = &t.world().CreateGameObject("Recorder").AddComponent<EventRecorder>();
    Stats& next = MakePlayer();
    t.Step();
    EXPECT_EQ(next.hp, 11);
    EXPECT_FALSE(next.startBoosters[1]->gameObject().activeSelf());
    next.AddHPInGame->interactable = true;  // even if pressed, the handler checks the lives
    next.AddHPInGame->Press();
    EXPECT_TRUE(ads.empty());
}

TEST_F(StatsTest, BotReturnsToItsOwnCheckpoint) {
    engine::GameObject& bot = t.world().CreateGameObject("Bot");
    bot.transform().SetPosition({4, 0, 4});
    Stats& s = bot.AddComponent<Stats>();
    auto& body = bot.AddComponent<engine::Rigidbody>();
    t.Step();
    EXPECT_FALSE(s.control);
    EXPECT_EQ(s.checkpoint, (Vector3{4, 0, 4}));
    EXPECT_EQ(s.playing, 1);  // a bot's mini-game is its controller's business

    bot.transform().SetPosition({4, -30, 4});
    t.Step();
    EXPECT_TRUE(s.dead);
    EXPECT_EQ(agent, (std::vector<bool>{false}));
    EXPECT_EQ(s.hp, 3);
    EXPECT_EQ(recorder->Count(EventID::PlayerDie), 0);
    EXPECT_FALSE(t.prefs().HasKey("hp"));

    t.Step(121);
    EXPECT_FALSE(s.dead);
    EXPECT_EQ(bot.transform().position(), (Vector3{4, 0, 4}));
    EXPECT_EQ(agent, (std::vector<bool>{false, true}));
    EXPECT_TRUE(body.isKinematic);
    t.Step(10);
    EXPECT_EQ(recorder->Count(EventID::PlayerBack), 0);

    // Checkpoint volumes change nothing on a character without a size slider.
    s.EnterVolume(Volume("CP", {9, 0, 9}).transform());
    EXPECT_EQ(s.checkpoint, (Vector3{4, 0, 4}));
}

}  // namespace
