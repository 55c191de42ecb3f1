/*
 * Fires volleys at a target in a small scene and checks their aim, their timing and what a
 * bullet's end does to the target. Shoot puts out the first bullet at once and the others as
 * frames are stepped, so each test picks how many are in the air by its number of steps. A bullet
 * kills when it goes, by touch or by being destroyed. It spares a target that is switched off, is
 * already dead, or has been dead during a frame of the bullet's flight.
 */
#include "game/props/Turret.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleEffect.h"
#include "game/props/ProjectileScript.h"
#include "game/state/Stats.h"
#include "tests/game/state/StateTestWorld.h"

using engine::Vector3;

namespace {

// The test world is a base class, so the tests call Step and world directly on themselves.
class TurretTest : public ::testing::Test, public StateTestWorld {
protected:
    TurretTest() {
        bullet = &world().CreateTemplate("Bullet");
        auto& body = bullet->AddComponent<engine::Rigidbody>();
        // With no gravity the bullet keeps to the line it was aimed along, which the aim check
        // relies on.
        body.useGravity = false;
        bullet->AddComponent<engine::SphereCollider>().SetIsTrigger(true);
        ProjectileScript& p = bullet->AddComponent<ProjectileScript>();
        impact = &world().CreateTemplate("Impact");
        impact->AddComponent<engine::ParticleEffect>();
        p.impactParticle = impact;
        flight = &world().CreateTemplate("Flight");
        flight->AddComponent<engine::ParticleEffect>();
        p.projectileParticle = flight;

        engine::GameObject& t = world().CreateGameObject("Turret");
        t.transform().SetPosition({0, 3, 0});
        turret = &t.AddComponent<Turret>();
        turret->bulletTemplate = bullet;
        turret->bulletSpeed = 1000;

        engine::GameObject& bot = world().CreateGameObject("Target");
        bot.transform().SetPosition({0, 0, 20});
        bot.AddComponent<engine::CapsuleCollider>().SetCenter({0, 1, 0});
        // Kinematic, so the target stays at its place and the aim point does not shift during a
        // volley.
        bot.AddComponent<engine::Rigidbody>().isKinematic = true;
        target = &bot.AddComponent<Stats>();
    }
    // The template carries the same script but is not found by this search, so the count covers
    // only bullets that were fired.
    std::vector<ProjectileScript*> Bullets() { return world().FindObjectsOfType<ProjectileScript>(); }

    engine::GameObject* bullet = nullptr;
    engine::GameObject* impact = nullptr;
    engine::GameObject* flight = nullptr;
    Turret* turret = nullptr;
    Stats* target = nullptr;
};

TEST_F(TurretTest, AVolleyIsThreeAimedBulletsATenthApartAndTheFirstTouchKills) {
    Step();
    // A null target must fire nothing, and 20 frames are longer than a whole volley takes.
    turret->Shoot(nullptr);
    Step(20);
    EXPECT_TRUE(Bullets().empty());

    turret->Shoot(&target->transform());
    EXPECT_EQ(Bullets().size(), 1u);
    // Seven frames are about 0.117 s, just past the gap of 0.1 s. Fourteen are about 0.233 s, past
    // the third shot at 0.2 s.
    Step(7);  // 0.1 s
    EXPECT_EQ(Bullets().size(), 2u);
    Step(7);
    std::vector<ProjectileScript*> shots = Bullets();
    ASSERT_EQ(shots.size(), 3u);
    Vector3 aim = target->transform().position();
    for (ProjectileScript* p : shots) {
        EXPECT_EQ(p->target.get(), &target->transform());
        EXPECT_EQ(p->impactNormal, Vector3::up());
        EXPECT_EQ(p->targetPos, aim);
        ASSERT_TRUE(p->projectileParticle);
        EXPECT_EQ(p->projectileParticle->transform().parent(), &p->transform());  // the flight effect rides along
        // Heading for the target give or take a unit up and sideways.
        Vector3 forward = p->transform().forward();
        // Follows the bullet's heading for as far as the target is away. From (0, 3, 0) to (0, 0,
        // 20) that is about 20.2 units. The limit of 1.05 is the spread of one unit plus a little
        // for the slant.
        Vector3 atTarget = p->transform().position() + forward * Vector3::Distance(p->transform().position(), aim);
        EXPECT_LE(std::fabs(atTarget.x - aim.x), 1.05f);
        EXPECT_LE(std::fabs(atTarget.y - aim.y), 1.05f);
    }
    int layer8 = 0;
    for (ProjectileScript* p : shots) layer8 += p->gameObject().layer() == Turret::ProjectileLayer;
    // Two of the three bullets are on the projectile layer; the check does not say which.
    EXPECT_EQ(layer8, 2);

    // The bullets fly; the first to touch the target goes, and the target dies with it.
    for (int i = 0; i < 120 && !target->dead; ++i) Step();
    EXPECT_TRUE(target->dead);
    // Looks for the effect by part of its name, and it must sit exactly 0.3 above the target's
    // position.
    bool impactShown = false;
    for (engine::ParticleEffect* e : world().FindObjectsOfType<engine::ParticleEffect>())
        impactShown = impactShown || (e->gameObject().name().find("Impact") != std::string::npos &&
                                      e->transform().position() == aim + Vector3{0, 0.3f, 0});
    EXPECT_TRUE(impactShown);
    // Only the bullet that hit must be gone; the others may still be flying.
    EXPECT_LT(Bullets().size(), 3u);
}

TEST_F(TurretTest, ABulletThatGoesOnItsOwnStillKillsButNotAnAlreadyDeadOrSwitchedOffTarget) {
    Step();
    turret->Shoot(&target->transform());
    Step(7);
    ProjectileScript* first = Bullets().at(0);
    target->dead = true;  // dead already: nothing more happens to it
    world().DestroyImmediate(&first->gameObject());
    // A kill by a bullet also schedules the return to the checkpoint. The flag was set by hand
    // here, so a pending call would mean that the bullet had killed again.
    EXPECT_FALSE(target->IsInvoking("ToCheckPoint"));

    // No frame ran while the flag was set, so the second bullet never saw a dead target and still
    // kills.
    target->dead = false;
    world().DestroyImmediate(&Bullets().at(0)->gameObject());
    EXPECT_TRUE(target->dead);
    EXPECT_TRUE(target->IsInvoking("ToCheckPoint"));

    target->gameObject().SetActive(false);
    // Cleared so that a kill would show; being switched off is now all that protects the target.
    target->dead = false;
    Step(7);
    for (ProjectileScript* p : Bullets()) world().DestroyImmediate(&p->gameObject());
    EXPECT_FALSE(target->dead);
}

TEST_F(TurretTest, BulletsInTheAirWhenTheTargetIsShotDoNotKillItAgainOnceItIsBack) {
    Step();
    turret->Shoot(&target->transform());
    Step(14);
    ASSERT_EQ(Bullets().size(), 3u);
    target->dead = true;  // the first hit elsewhere
    // This one frame matters: the bullets in the air have to see the target dead in order to give
    // it up.
    Step();
    target->dead = false;  // back at its checkpoint
    for (ProjectileScript* p : Bullets()) world().DestroyImmediate(&p->gameObject());
    EXPECT_FALSE(target->dead);
    EXPECT_FALSE(target->IsInvoking("ToCheckPoint"));

    // A new volley at the living target kills as before.
    turret->Shoot(&target->transform());
    // The new bullets have only seen a living target, so the earlier death does not hold them
    // back.
    Step();
    world().DestroyImmediate(&Bullets().at(0)->gameObject());
    EXPECT_TRUE(target->dead);
}

}  // namespace
