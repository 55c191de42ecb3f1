// The brawl on small scenes made in code: the player's punches and hit reaction, the fighters'
// choice of opponent, range, punches and death, the arena's count and door, and the attack assets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioPlayer.h"
#include "game/combat/AttackSO.h"
#include "game/combat/FightManager.h"
#include "game/combat/NPCBasicCombat.h"
#include "game/combat/NPCBasicMovement.h"
#include "game/combat/PlayerCombat.h"
#include "game/player/ControlPlayer.h"
#include "tests/game/state/StateTestWorld.h"
#include "tests/support/TempDir.h"

using namespace engine;

namespace {

// Exercises melee combat by building a fresh world for each case, stepping time and reading the
// combat components' fields. Brawl supplies the scene: it makes players, fighters and plain
// attackers, finds objects by name and turns seconds into steps. The two layer numbers below serve
// both as object layers and as bits in the target masks, so they decide who can hit whom. Most
// tests step once after building the scene and before calling combat methods directly, and several
// then set fields by hand to reach one exact state.
constexpr int kPlayerLayer = 9;
constexpr int kFighterLayer = 14;
constexpr float kEps = 1e-3f;

// A player and fighters standing in the air (no gravity, no floor), so only the combat code moves them.
class Brawl {
public:
    Brawl() : w(t.world()) { AudioSystem::Install(w, CreateNullAudioDevice()); }

    // Adds the parts a player needs and returns its combat component. The mover is kept in
    // control, so a second call would replace the first player's.
    PlayerCombat& Player(Vector3 at = {}) {
        GameObject& g = w.CreateGameObject("Player");
        g.SetTag("Player");
        g.SetLayer(kPlayerLayer);
        g.transform().SetPosition(at);
        auto& mover = g.AddComponent<CharacterController>();
        // A centre at 0.9 with height 1.8 puts the bottom of the capsule at the object's own
        // position, so test positions are foot positions.
        mover.SetCenter({0, 0.9f, 0});
        mover.SetRadius(0.3f);
        mover.SetHeight(1.8f);
        g.AddComponent<Animator>().runtimeAnimatorController =
            w.resources().Load<AnimatorController>("controllers/Player");
        control = &g.AddComponent<ControlPlayer>();
        auto& combat = g.AddComponent<PlayerCombat>();
        // The order is the combo order. The third attack has two hits, which the wrap and damage
        // checks below depend on.
        for (const char* name : {"data/PlayerPunch1", "data/PlayerPunch2", "data/PlayerPunch3"})
            combat.punch.push_back(w.resources().Load<AttackSO>(name));
        combat.targetMask.value = 1 << kFighterLayer;
        combat.originDamage = 30;
        return combat;
    }

    // Builds a fighter with its own stats. A parent lets a test switch a whole group on and off
    // together, as the arena test does.
    NPCBasicCombat& Fighter(const char* name, Vector3 at, Transform* parent = nullptr) {
        GameObject& g = w.CreateGameObject(name, parent);
        g.SetTag("Enemy");
        g.SetLayer(kFighterLayer);
        g.transform().SetPosition(at);
        auto& capsule = g.AddComponent<CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetRadius(0.35f);
        capsule.SetHeight(1.8f);
        g.AddComponent<Rigidbody>().useGravity = false;
        g.AddComponent<NavMeshAgent>();
        g.AddComponent<Animator>().runtimeAnimatorController =
            w.resources().Load<AnimatorController>("controllers/Fighter");
        auto& combat = g.AddComponent<NPCBasicCombat>();
        for (const char* p : {"data/FighterPunch1", "data/FighterPunch2", "data/FighterPunch3"})
            combat.punch.push_back(w.resources().Load<AttackSO>(p));
        // Both bits are set, so fighters can target each other as well as the player. It also
        // means a fighter's own capsule matches its mask.
        combat.targetMask.value = (1 << kFighterLayer) | (1 << kPlayerLayer);
        combat.originHp = 30;
        combat.originDamage = 10;
        g.AddComponent<NPCBasicMovement>();
        return combat;
    }

    // Something that hits the player without fighting back.
    Transform& Attacker(Vector3 at) {
        GameObject& g = w.CreateGameObject("Attacker");
        g.transform().SetPosition(at);
        return g.transform();
    }

    // A sound table with the two punch sounds; a positioned play leaves an object named after it.
    void Sounds() {
        GameObject& g = w.CreateGameObject("Audio");
        auto& player = g.AddComponent<AudioPlayer>();
        for (const char* name : {"Punch", "MissedPunch"}) {
            AudioItem item;
            item.name = name;
            player.AudioList.push_back(item);
        }
    }

    // Returns the first object with this name, or null. With several of the same name the choice
    // depends on the search order, so destroy an old one before looking for a new one.
    GameObject* Named(const char* name) {
        for (Transform* tr : w.FindObjectsOfType<Transform>())
            if (tr->gameObject().name() == name) return &tr->gameObject();
        return nullptr;
    }

    int Count(const char* name) {
        int n = 0;
        for (Transform* tr : w.FindObjectsOfType<Transform>())
            if (tr->gameObject().name() == name) ++n;
        return n;
    }

    // Rounds to the nearest whole step. Without the added half, a quotient of 4.9999 would be cut
    // to 4 steps; a wait of 0 gives no step at all.
    void Wait(float seconds) { t.Step(static_cast<int>(seconds / StateTestWorld::kFrame + 0.5f)); }

    // Must stay above w: members are initialised in declaration order, and w refers to the world
    // inside t.
    StateTestWorld t;
    World& w;
    // Null until Player has run; tests use it to force the grounded state, as the scene has no
    // floor.
    ControlPlayer* control = nullptr;
};

}  // namespace

TEST(AttackSOTest, ShippedAttacksLoadAndBadFilesAreRefused) {
    World world;
    for (const char* p : {"data/PlayerPunch1", "data/PlayerPunch2", "data/PlayerPunch3", "data/FighterPunch1",
                          "data/FighterPunch2", "data/FighterPunch3"}) {
        auto attack = world.resources().Load<AttackSO>(p);
        ASSERT_TRUE(attack) << p;
        EXPECT_GE(attack->totalHit, 1) << p;
        ASSERT_TRUE(attack->animOveride) << p;
        EXPECT_TRUE(attack->animOveride->isOverride()) << p;
    }
    EXPECT_EQ(world.resources().Load<AttackSO>("data/PlayerPunch3")->totalHit, 2);

    test_support::TempDir dir{"foam-attacks"};
    std::filesystem::create_directories(dir.path + "/controllers");
    // The bad files name a real controller, so it has to exist under the temporary root. Otherwise
    // the load could fail for the missing controller and not for the field under test.
    for (const char* c : {"Player", "PlayerPunch1"})
        std::filesystem::copy_file(std::string("assets/controllers/") + c + ".json",
                                   dir.path + "/controllers/" + c + ".json");
    struct Case {
        const char* json;
        const char* fragment;
    };
    CaptureLogSink log;
    AddLogSink(&log);
    int n = 0;
    for (Case c : {Case{R"({"animOveride": "controllers/PlayerPunch1", "totalHit": 0})", "totalHit"},
                   Case{R"({"totalHit": 1})", "animOveride"},
                   Case{R"({"animOveride": "controllers/PlayerPunch1", "hits": 1})", "hits"},
                   Case{R"([{"totalHit": 1}])", "one attack"}}) {
        std::string name = "bad" + std::to_string(n++);
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the load below reads it.
        std::ofstream(dir.path + "/" + name + ".json") << c.json;
        World bad;
        bad.resources().SetRoot(dir.path);
        // Clears earlier messages so that a previous case's error cannot satisfy this case's
        // check.
        log.Clear();
        EXPECT_FALSE(bad.resources().Load<AttackSO>(name)) << c.json;
        EXPECT_TRUE(log.Contains(c.fragment)) << c.json << "\n" << (log.entries().empty() ? "" : log.entries().back().text);
    }
    // The sink is a local object, so it must be unregistered before it goes out of scope. Only
    // EXPECT checks follow its registration, so a failed check cannot skip this line.
    RemoveLogSink(&log);
}

// Presses that are refused keep a pending combo end; a press too early in the running punch cancels
// it but plays nothing; one after three quarters of the punch chains the next.
TEST(PlayerCombatTest, PunchPressesFollowTheRefusalRulesInOrder) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    b.t.Step();
    b.control->SetGroundedForTest(true);
    b.Wait(1.6f);  // the first punch, too, waits for three quarters of the running (idle) state
    combat.OnPressedPunchButton();
    ASSERT_EQ(combat.currentPunch, 1);
    EXPECT_FLOAT_EQ(combat.damage, 30);
    float pressedAt = combat.tempTimeAttack;
    b.t.Step(6);  // past the short cross-fade into the punch
    ASSERT_TRUE(combat.anim->GetCurrentAnimatorStateInfo(0).IsTag("Attack"));

    // Schedules a combo end far enough ahead that it cannot fire during the check, presses, and
    // expects both the punch index and the pending call to survive. The final cancel keeps one
    // check from leaking into the next.
    auto refusedKeepingTheComboEnd = [&](const char* why) {
        combat.Invoke("EndCombo", 5);
        combat.OnPressedPunchButton();
        EXPECT_EQ(combat.currentPunch, 1) << why;
        EXPECT_TRUE(combat.IsInvoking("EndCombo")) << why;
        combat.CancelInvoke("EndCombo");
    };
    refusedKeepingTheComboEnd("within 0.25 s of the last press");
    // Waits out the rest of 0.3 s since the press. The 0.25 s spacing has then passed, so the
    // airborne and stunned checks each fail for their own reason alone.
    b.Wait(0.3f - (b.w.time().time - pressedAt));
    b.control->SetGroundedForTest(false);
    refusedKeepingTheComboEnd("airborne");
    b.control->SetGroundedForTest(true);
    combat.isGotHit = true;
    refusedKeepingTheComboEnd("stunned");
    combat.isGotHit = false;

    // 0.3 s into a 0.55 s punch: past the spacing, short of three quarters.
    combat.Invoke("EndCombo", 5);
    combat.OnPressedPunchButton();
    EXPECT_FALSE(combat.IsInvoking("EndCombo"));
    EXPECT_EQ(combat.currentPunch, 1);
    // The cancelled press leaves the press time alone, so spacing still counts from the first
    // punch.
    EXPECT_FLOAT_EQ(combat.tempTimeAttack, pressedAt);

    // Now about 0.45 s into the 0.55 s punch, or 82 percent, which is past the three-quarter mark
    // at roughly 0.41 s.
    b.Wait(0.15f);
    combat.OnPressedPunchButton();
    EXPECT_EQ(combat.currentPunch, 2);
    b.Wait(0.5f);
    combat.OnPressedPunchButton();
    EXPECT_EQ(combat.currentPunch, 0) << "the third punch wraps the combo";
    // The base damage is split over the attack's hits: 30 / 2 = 15 for each.
    EXPECT_FLOAT_EQ(combat.damage, 15) << "the last punch lands twice";
}

TEST(PlayerCombatTest, AComboEndsASecondAfterThePunchFinishesWithoutANewPress) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    b.t.Step();
    b.control->SetGroundedForTest(true);
    b.Wait(1.6f);
    combat.OnPressedPunchButton();
    ASSERT_EQ(combat.currentPunch, 1);
    // The 0.55 s punch plus the one-second delay ends the combo about 1.5 s after the press,
    // between the checks at 0.8 s and 1.8 s.
    b.Wait(0.8f);
    EXPECT_EQ(combat.currentPunch, 1) << "not yet: the end waits a second after the punch";
    b.Wait(1.0f);
    EXPECT_EQ(combat.currentPunch, 0);
    // The press came at about 1.6 s, so a value above 2.5 must have been written when the combo
    // ended. The pause before the next punch therefore counts from that moment.
    EXPECT_GT(combat.tempTimeAttack, 2.5f);
}

TEST(PlayerCombatTest, StunsStopAtTheLimitAndTheCounterResetsAfterTheDelay) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    combat.limitTimeGetHit = 2;
    combat.delayAfterGetTooMuchHit = 1;
    Transform& attacker = b.Attacker({0, 0, 2});
    b.t.Step();
    struct Hit {
        float wait;
        bool stuns;
        int counter;
    };
    int i = 0;
    // With a limit of 2, the first two hits stun and the third does not. The fourth comes 1.2 s
    // later, past the 1 s delay: it resets the counter to 0 but still does not stun. The fifth
    // starts over at 1.
    for (Hit h : {Hit{0, true, 1}, Hit{0.1f, true, 2}, Hit{0.1f, false, 2}, Hit{1.2f, false, 0}, Hit{0, true, 1}}) {
        b.Wait(h.wait);
        // Cleared by hand so that the check below shows what this hit did, not a stun left from
        // the one before.
        combat.isGotHit = false;
        combat.TakeDamage(&attacker, 0, 5);
        EXPECT_EQ(combat.isGotHit, h.stuns) << "hit " << i;
        EXPECT_EQ(combat.currentTimeGetHit, h.counter) << "hit " << i;
        ++i;
    }
    // Hits that do not stun still cost health: five hits of 5 leave 75.
    EXPECT_FLOAT_EQ(combat.hp, 100 - 5 * 5);
}

TEST(PlayerCombatTest, KnockbackPushesAwayOnceAndNotAtAllFromStraightAbove) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    Transform& attacker = b.Attacker({-1, 0, 0});
    b.t.Step();
    // The attacker stands at x = -1, so the push points along +x with the given force of 2 as its
    // length.
    combat.TakeDamage(&attacker, 2, 1);
    EXPECT_NEAR(combat.addForce.x, 2, kEps);
    EXPECT_NEAR(combat.addForce.z, 0, kEps);
    float x = combat.transform().position().x;
    // Three steps, although the push is used up in one: a force that was not cleared would move
    // the player about three times as far.
    b.t.Step(3);
    EXPECT_NEAR(combat.transform().position().x - x, 2 * 0.02f * PlayerCombat::KnockbackScale, 0.02f)
        << "one displacement, not a push over several steps";
    EXPECT_EQ(combat.addForce, Vector3{});

    GameObject* effect = b.Named("HitEffect");
    ASSERT_TRUE(effect);
    EXPECT_NEAR(effect->transform().position().x, x + 0.1f, kEps);
    EXPECT_NEAR(effect->transform().position().y, 1, kEps) << "at the attacker's height + 1";
    // Removes the first effect at once, so the next lookup by name finds the one made by the
    // second hit.
    b.w.DestroyImmediate(effect);

    Vector3 here = combat.transform().position();
    // Straight above, the horizontal offset is zero and gives no direction to push in. The force
    // must come out as zero even though 4 was asked for, and the effect sits on the player's own x
    // and z at height 3 + 1.
    attacker.SetPosition(here + Vector3{0, 3, 0});
    combat.TakeDamage(&attacker, 4, 1);
    EXPECT_EQ(combat.addForce, Vector3{});
    effect = b.Named("HitEffect");
    ASSERT_TRUE(effect);
    EXPECT_NEAR(effect->transform().position().x, here.x, kEps);
    EXPECT_NEAR(effect->transform().position().z, here.z, kEps);
    EXPECT_NEAR(effect->transform().position().y, here.y + 4, kEps);
}

TEST(PlayerCombatTest, AimsAtTheNearestEnemyAndKeepsTheTargetWhenNoneIsTagged) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    GameObject& post = b.w.CreateGameObject("Post");  // on the fighters' layer, but no fighter
    post.SetLayer(kFighterLayer);
    post.transform().SetPosition({2, 0, 0});
    post.AddComponent<BoxCollider>();
    GameObject& earlier = b.w.CreateGameObject("Earlier");
    // Set before the first step to tell two outcomes apart: untagged colliders in range keep the
    // old target, while an empty range clears it.
    combat.target = &earlier.transform();
    b.t.Step(2);
    EXPECT_EQ(combat.target.get(), &earlier.transform()) << "colliders in range but no \"Enemy\"";

    NPCBasicCombat& far = b.Fighter("Far", {0, 0, 4});
    // The post at distance 2 is closer than this fighter at 3, so choosing the fighter also shows
    // that the tag is checked.
    NPCBasicCombat& near = b.Fighter("Near", {0, 0, 3});
    b.t.Step();
    EXPECT_EQ(combat.target.get(), &near.transform());
    (void)far;

    combat.radius = 0.5f;
    b.t.Step();
    EXPECT_FALSE(combat.target) << "nothing in range";
}

TEST(PlayerCombatTest, APunchHitsTheFightersInItsBoxAndPassesOverOtherBodies) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    NPCBasicCombat& front = b.Fighter("Front", {0, 0, 1});
    NPCBasicCombat& behind = b.Fighter("Behind", {0, 0, -3});
    GameObject& crate = b.w.CreateGameObject("Crate");  // a body on the target layer that is no fighter
    crate.SetLayer(kFighterLayer);
    crate.transform().SetPosition({0.5f, 1, 1});
    crate.AddComponent<BoxCollider>();
    b.t.Step();
    // Set directly because no press has chosen a punch; Attack uses the current damage, and its
    // argument is the knockback force.
    combat.damage = 7;
    combat.Attack(3);
    EXPECT_FLOAT_EQ(front.hp, 30 - 7);
    EXPECT_NEAR(front.addForce.z, 3, kEps);
    EXPECT_FLOAT_EQ(behind.hp, 30);
    EXPECT_TRUE(combat.anim->GetBool("disableTransition"));
}

TEST(NPCBasicCombatTest, PicksTheNearestLivingOpponentThePlayerOnlyWhenStrictlyNearer) {
    struct Case {
        const char* what;
        float otherZ;  // distance of another fighter on the far side; 0: none
        bool otherDead;
        bool playerChosen;
    };
    // The fighter stands at z = 2 and the player at z = 4, so the player's distance is always 2.
    // An otherZ of 2 puts the rival at z = 0, the tie, which goes to the rival.
    for (Case c : {Case{"alone", 0, false, true}, Case{"fighter nearer", 1, false, false},
                   Case{"equal distance", 2, false, false}, Case{"player nearer", 3, false, true},
                   Case{"nearer fighter dead", 1, true, true}}) {
        Brawl b;
        b.Player({0, 0, 4});
        NPCBasicCombat& fighter = b.Fighter("Fighter", {0, 0, 2});
        NPCBasicCombat* other = c.otherZ != 0 ? &b.Fighter("Other", {0, 0, 2 - c.otherZ}) : nullptr;
        b.t.Step();
        // Health is zeroed after the step and the search then run by hand, so the choice has to be
        // made anew with the rival dead.
        if (other && c.otherDead) other->hp = 0;
        fighter.FindClosestEnemy();
        // In the case without a rival the player is the expected target, so the null pointer is
        // not followed.
        Transform* expected = c.playerChosen ? &b.w.FindWithTag("Player")->transform() : &other->transform();
        EXPECT_EQ(fighter.closetTarget.get(), expected) << c.what;
        ASSERT_TRUE(fighter._movement) << c.what;
        EXPECT_EQ(fighter._movement->target.get(), expected) << c.what;
    }
}

TEST(NPCBasicCombatTest, PunchesFromExactlyPunchRangeAndWalksInFromFarther) {
    for (float d : {NPCBasicCombat::PunchRange, NPCBasicCombat::PunchRange + 0.1f}) {
        Brawl b;
        b.Player();
        NPCBasicCombat& fighter = b.Fighter("Fighter", {0, 0, d});
        fighter.transform().SetRotation(Quaternion::LookRotation({0, 0, -1}));
        // Puts the last punch well in the past, so distance and not the pause between punches
        // decides what happens.
        fighter.tempTimeAttack = -10;
        b.t.Step(2);  // awake, started, opponent chosen
        ASSERT_TRUE(fighter.closetTarget);
        // The first steps may already have moved the fighter; restoring position and velocity
        // makes the next step start from exactly d.
        fighter.transform().SetPosition({0, 0, d});
        fighter.rb->SetVelocity({});
        // Held still at exactly 1.5 (a dynamic body settles by a hair in its step); the walk case
        // needs the dynamic body to show its push.
        fighter.rb->isKinematic = d <= NPCBasicCombat::PunchRange;
        b.t.Step();
        bool inRange = d <= NPCBasicCombat::PunchRange;
        EXPECT_EQ(fighter.currentPunch, inRange ? 1 : 0) << d;
        // The player is at the origin and the fighter on +z, so walking in shows as negative z
        // velocity.
        EXPECT_NEAR(fighter.rb->velocity().z, inRange ? 0 : -NPCBasicCombat::WalkSpeed, kEps) << d;
        EXPECT_FALSE(fighter.rb->isKinematic) << "within reach physics drives the fighter";
    }
}

TEST(NPCBasicCombatTest, ItsOwnCapsuleSoundsThePunchButTakesNoDamage) {
    Brawl b;
    b.Sounds();
    NPCBasicCombat& fighter = b.Fighter("Fighter", {0, 0, 0});
    b.t.Step();
    fighter.damage = 5;
    // The box finds the fighter's own capsule, since its mask includes its own layer. That counts
    // as a hit for the sound, but damage and knockback skip the puncher.
    fighter.Attack(2);
    EXPECT_EQ(b.Count("Punch"), 1);
    EXPECT_FLOAT_EQ(fighter.hp, 30);
    EXPECT_EQ(fighter.addForce, Vector3{});

    fighter.targetMask.value = 1 << kPlayerLayer;  // now the box holds nothing at all
    b.Wait(0.1f);
    fighter.Attack(2);
    EXPECT_EQ(b.Count("MissedPunch"), 1);

    PlayerCombat& player = b.Player({0, 0, 1});
    b.t.Step();
    fighter.Attack(2);
    EXPECT_FLOAT_EQ(player.hp, 100 - 5);
    EXPECT_NEAR(player.addForce.z, 2, kEps);
}

TEST(NPCBasicCombatTest, KnockbackSetsTheVelocityOnceAndContactsOnlySlide) {
    Brawl b;
    PlayerCombat& player = b.Player({0, 0, -2});
    NPCBasicCombat& fighter = b.Fighter("Fighter", {0, 0, 0});
    b.t.Step();
    fighter.TakeDamage(&player.transform(), 2, 1);
    EXPECT_NEAR(fighter.addForce.z, 2, kEps);
    EXPECT_GE(fighter.timeDelayAttack, NPCBasicCombat::MinPauseAfterCombo);
    EXPECT_LE(fighter.timeDelayAttack, NPCBasicCombat::MaxPauseAfterCombo);
    fighter.rb->isKinematic = false;
    b.t.Step();
    EXPECT_EQ(fighter.addForce, Vector3{});

    ContactPoint contact;
    Collision touch;
    // The collision only points at the contact, so the loop can change the normal through the
    // local variable, which has to outlive every use of touch.
    touch.contacts = &contact;
    touch.contactCount = 1;
    // A contact removes the part of the velocity along its normal: (3, 0, 2) against (1, 0, 0)
    // leaves (0, 0, 2). A zero normal has no direction, so the velocity stays as it was.
    for (auto [normal, expected] : {std::pair<Vector3, Vector3>{{1, 0, 0}, {0, 0, 2}},
                                    std::pair<Vector3, Vector3>{{0, 0, 0}, {3, 0, 2}}}) {
        contact.normal = normal;
        fighter.rb->SetVelocity({3, 0, 2});
        fighter.OnCollisionEnter(touch);
        EXPECT_EQ(fighter.rb->velocity(), expected);
    }
}

TEST(NPCBasicCombatTest, HitsOnADeadFighterChangeNothing) {
    Brawl b;
    PlayerCombat& player = b.Player({0, 0, -1});
    NPCBasicCombat& fighter = b.Fighter("Fighter", {0, 0, 0});
    b.t.Step();
    // Set directly, not by a lethal hit, so no Dead call is pending beforehand and the last check
    // can tell whether this hit scheduled one.
    fighter.hp = 0;
    int stuns = fighter.currentTimeGetHit;
    fighter.TakeDamage(&player.transform(), 5, 10);
    EXPECT_FLOAT_EQ(fighter.hp, 0);
    EXPECT_EQ(fighter.addForce, Vector3{});
    EXPECT_EQ(fighter.currentTimeGetHit, stuns);
    EXPECT_FALSE(b.Named("HitEffect"));
    EXPECT_FALSE(fighter.IsInvoking("Dead"));
}

// The arena wakes its fighters when the player walks in, counts them down as each is removed and
// opens its door after the last.
TEST(FightManagerTest, CountsTheFightersDownAndOpensTheDoorAfterTheLast) {
    Brawl b;
    PlayerCombat& player = b.Player({0, 0, -6});
    GameObject& holder = b.w.CreateGameObject("Fighters");
    NPCBasicCombat& first = b.Fighter("Brawler1", {-3, 0, 0}, &holder.transform());
    NPCBasicCombat& second = b.Fighter("Brawler2", {3, 0, 0}, &holder.transform());
    // Switched off before the first step, yet the label below reads 2: the count has to include
    // fighters under an inactive holder.
    holder.SetActive(false);
    GameObject& door = b.w.CreateGameObject("Door");
    GameObject& arena = b.w.CreateGameObject("Arena");
    auto& label = b.w.CreateGameObject("Count").AddComponent<Text>();
    auto& manager = arena.AddComponent<FightManager>();
    manager.botHolder = &holder;
    manager.botLeft = &label;
    manager.door = &door;
    b.t.Step();
    EXPECT_EQ(FightManager::i.get(), &manager);
    EXPECT_EQ(label.text, "2 Left");

    manager.OnTriggerEnter(*first.GetComponent<CapsuleCollider>());  // a fighter's body does not count
    EXPECT_FALSE(holder.activeSelf());
    manager.OnTriggerEnter(*player.GetComponent<CharacterController>());
    EXPECT_TRUE(holder.activeSelf());
    // Lets the newly activated fighters run a step before they are hit.
    b.t.Step();

    CaptureLogSink log;
    AddLogSink(&log);
    // 100 damage against 30 health kills in one hit. The body, collider and animation are checked
    // with no step in between, so they must change inside TakeDamage; removal and the countdown
    // come later.
    first.TakeDamage(&player.transform(), 0, 100);
    EXPECT_TRUE(first.rb->isKinematic);
    EXPECT_FALSE(first.GetComponent<CapsuleCollider>()->enabled());
    EXPECT_TRUE(first.anim->GetCurrentAnimatorStateInfo(0).IsName("Dead"));
    b.Wait(3.1f);
    EXPECT_FALSE(b.w.Find("Brawler1"));
    EXPECT_EQ(label.text, "1 Left");
    // The log names the fighter that is still left.
    EXPECT_TRUE(log.Contains("Brawler2"));
    EXPECT_TRUE(door.activeSelf());

    second.TakeDamage(&player.transform(), 0, 100);
    b.Wait(3.1f);
    RemoveLogSink(&log);
    EXPECT_EQ(label.text, "0 Left");
    EXPECT_FALSE(door.activeSelf());
    EXPECT_EQ(manager.BotCount, 0);
}

// The fighters' punch clips call ExitAttack near their end, so a fighter's combo restarts after a
// pause as the player's does; the call is ignored unless a punch is nearly over.
TEST(NPCBasicCombatTest, ExitAttackNearThePunchEndRestartsTheComboAfterAPause) {
    Brawl b;
    NPCBasicCombat& fighter = b.Fighter("Fighter", {0, 0, 0});
    b.t.Step();
    // Starts from a value other than 0 so that the reset below is visible.
    fighter.currentPunch = 2;
    fighter.anim->Play("Attack", 0, 0.5f);
    fighter.ExitAttack();
    EXPECT_FALSE(fighter.IsInvoking("EndCombo")) << "halfway through a punch";
    fighter.anim->Play("Attack", 0, 0.95f);
    fighter.ExitAttack();
    EXPECT_TRUE(fighter.IsInvoking("EndCombo"));
    b.Wait(1.1f);
    EXPECT_EQ(fighter.currentPunch, 0);
    EXPECT_GE(fighter.timeDelayAttack, NPCBasicCombat::MinPauseAfterCombo);
    EXPECT_LE(fighter.timeDelayAttack, NPCBasicCombat::MaxPauseAfterCombo);

    for (const char* path : {"controllers/FighterPunch1", "controllers/FighterPunch2", "controllers/FighterPunch3"}) {
        bool exits = false;
        for (const auto& clip : b.w.resources().Load<AnimatorController>(path)->clips())
            for (const auto& e : clip.events)
                if (e.function == "ExitAttack" && e.normalizedTime > PlayerCombat::ComboExitTime) exits = true;
        EXPECT_TRUE(exits) << path;
    }
}

// A whole punch as the clip plays it: the dash stops one unit short of the fighter, then the hit lands.
TEST(PlayerCombatTest, APressedPunchDashesUpToTheFighterAndHitsIt) {
    Brawl b;
    PlayerCombat& combat = b.Player();
    NPCBasicCombat& fighter = b.Fighter("Fighter", {0.5f, 0, 3});
    // Cleared before the first step, so the fighter has not picked an opponent by then.
    fighter.targetMask.value = 0;  // a punching bag: it notices nobody, so it never hits back
    // Also set before that step, and high enough to survive: one hit leaves 50, so a second hit
    // would show in the last check.
    fighter.originHp = 80;
    b.t.Step();
    b.control->SetGroundedForTest(true);
    b.Wait(1.6f);
    ASSERT_EQ(combat.target.get(), &fighter.transform());
    combat.OnPressedPunchButton();
    // Slightly longer than the 0.55 s punch, so both the dash and the hit are over. The fighter
    // starts about 3.04 away, so the dash covers roughly 2.04.
    b.Wait(0.6f);
    // Measured from where the fighter stood: the hit's knockback has sent it off since.
    Vector3 gap = Vector3{0.5f, 0, 3} - combat.transform().position();
    EXPECT_NEAR(Vector3(gap.x, 0, gap.z).magnitude(), 1, 0.05f) << "stops one unit short";
    EXPECT_GT(Vector3::Dot(combat.transform().forward(), Vector3::Normalize({gap.x, 0, gap.z})), 0.99f)
        << "turned to face the fighter";
    EXPECT_FLOAT_EQ(fighter.hp, 80 - 30);
}
