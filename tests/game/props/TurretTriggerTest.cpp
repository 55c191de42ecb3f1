// The turret pair's trigger: a living player walking in draws one volley from each turret, and the
// volleys together cost one life, however many bullets there are.
#include "game/props/TurretTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/props/ProjectileScript.h"
#include "game/props/TimeToLive.h"
#include "game/props/Turret.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

namespace {

class TurretTriggerTest : public ControlPlayerTest {
protected:
    void SetUp() override {
        ControlPlayerTest::SetUp();
        GameObject& bullet = world.CreateTemplate("Bullet");
        bullet.transform().SetLocalScale({0.3f, 0.3f, 0.3f});
        auto& body = bullet.AddComponent<Rigidbody>();
        body.useGravity = false;
        bullet.AddComponent<SphereCollider>().SetIsTrigger(true);
        bullet.AddComponent<ProjectileScript>();
        // As on the course: a bullet that missed lives on past the player's return.
        bullet.AddComponent<TimeToLive>().LifeTime = 4;

        GameObject& zone = world.CreateGameObject("TurretZone");
        zone.transform().SetPosition({0, 1.5f, 8});
        auto& box = zone.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        box.SetSize({6, 3, 2});
        trigger = &zone.AddComponent<TurretTrigger>();
        for (float x : {-6.0f, 6.0f}) {
            GameObject& t = world.CreateGameObject("Turret");
            t.transform().SetPosition({x, 5, 20});
            Turret& turret = t.AddComponent<Turret>();
            turret.bulletTemplate = &bullet;
            turret.bulletSpeed = 3000;
            trigger->turrets.emplace_back(&turret);
        }
    }
    size_t Bullets() { return world.FindObjectsOfType<ProjectileScript>().size(); }

    TurretTrigger* trigger = nullptr;
};

}  // namespace

TEST_F(TurretTriggerTest, WalkingInFiresBothVolleysAndCostsOneLife) {
    ASSERT_EQ(stats->hp, 3);
    player->Teleport({0, 0.05f, 5});
    Input::Of(world).SetStick({0, 1});
    size_t most = 0;
    int deaths = 0;
    bool wasDead = false;
    for (int i = 0; i < 330; ++i) {  // the volleys, the death, the way back and the last bullet's end
        if (i == 40) Input::Of(world).SetStick({0, 0});
        Frames(1);
        most = std::max(most, Bullets());
        deaths += stats->dead && !wasDead;
        wasDead = stats->dead;
    }
    EXPECT_EQ(most, 2u * Turret::ShotsPerVolley);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(stats->hp, 2);
    EXPECT_FALSE(stats->dead);
    EXPECT_EQ(Bullets(), 0u);
}

TEST_F(TurretTriggerTest, BotsAndADeadPlayerSetNothingOff) {
    GameObject& bot = world.CreateGameObject("Bot");
    bot.SetTag("Bot");
    trigger->OnTriggerEnter(bot.AddComponent<CapsuleCollider>());
    stats->dead = true;
    trigger->OnTriggerEnter(*player->GetComponent<CharacterController>());
    Frames(30);
    EXPECT_EQ(Bullets(), 0u);
}
