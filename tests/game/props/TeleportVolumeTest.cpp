// The portal volumes between the hub and the mini-game areas: where the player lands, the checkpoint and
// saved position a landing takes, and who passes through unmoved.
#include "game/props/TeleportVolume.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/state/SavedKeys.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

namespace {

// World, player, stats and the frame stepping come from the player fixture. This class adds
// portals and a way to walk into them.
class TeleportVolumeTest : public ControlPlayerTest {
protected:
    TeleportVolume& Portal(Vector3 at, Vector3 landing, bool setCheckpoint) {
        GameObject& spot = world.CreateGameObject("Landing");
        spot.transform().SetPosition(landing);
        GameObject& o = world.CreateGameObject("Portal");
        o.transform().SetPosition(at);
        auto& box = o.AddComponent<BoxCollider>();
        box.SetIsTrigger(true);
        // Centred at a height of 1.5, a box 3 high reaches from the floor to y = 3, so a walking
        // player cannot pass under it.
        box.SetSize({6, 3, 1});
        TeleportVolume& portal = o.AddComponent<TeleportVolume>();
        portal.destination = &spot.transform();
        portal.setCheckpoint = setCheckpoint;
        return portal;
    }
    // The stick stays pushed for all 40 frames, so a player who is moved partway walks on from the
    // landing. That is why the first test allows 2.5 units along z.
    void WalkInto(Vector3 from) {
        player->Teleport(from);
        Input::Of(world).SetStick({0, 1});
        Frames(40);
        Input::Of(world).SetStick({0, 0});
        Frames(5);
    }
    Vector3 Position() { return player->transform().position(); }
};

}  // namespace

TEST_F(TeleportVolumeTest, AnEntryPortalMovesThePlayerAndADeathThereComesBackToTheLandingInTheSameMiniGame) {
    const Vector3 gate{0, 1.5f, 6};
    // Differs from the landing, so the check below can tell whether the portal replaced it.
    stats->checkpoint = gate;  // as the gate just crossed left it
    stats->SetPlaying(1);
    const Vector3 landing{40, 0, -30};
    Portal({0, 1.5f, 8}, landing, true);

    WalkInto({0, 0.05f, 5});
    EXPECT_NEAR(Position().x, landing.x, 0.1f);
    EXPECT_NEAR(Position().z, landing.z, 2.5f);  // walked on a little after landing
    EXPECT_EQ(stats->checkpoint, landing);
    EXPECT_EQ(stats->playing, 1);  // still in the mini-game the gate started
    EXPECT_FLOAT_EQ(SavedKeys::Get(world, SavedKeys::LastCPX), landing.x);
    EXPECT_FLOAT_EQ(SavedKeys::Get(world, SavedKeys::LastCPZ), landing.z);
    // The saved position is the landing itself and not the place the player had walked on to by
    // now.
    EXPECT_FLOAT_EQ(SavedKeys::Get(world, SavedKeys::LastPosX, 0), landing.x);
    EXPECT_FLOAT_EQ(SavedKeys::Get(world, SavedKeys::LastPosZ, 0), landing.z);

    stats->Die();
    Frames(150);
    EXPECT_FALSE(stats->dead);
    EXPECT_NEAR(Position().x, landing.x, 0.1f);
    // The limit is tight this time: the stick is released, so the player stays where the return
    // put it.
    EXPECT_NEAR(Position().z, landing.z, 0.1f);
}

TEST_F(TeleportVolumeTest, APlainPortalKeepsTheCheckpointAndBotsDeadPlayersAndUnlinkedPortalsMoveNobody) {
    stats->checkpoint = {0, 1.5f, 6};
    const Vector3 landing{-40, 0, 30};
    TeleportVolume& portal = Portal({0, 1.5f, 8}, landing, false);
    WalkInto({0, 0.05f, 5});
    EXPECT_NEAR(Position().x, landing.x, 0.1f);
    EXPECT_EQ(stats->checkpoint, (Vector3{0, 1.5f, 6}));
    // The checkpoint above was set on stats directly, and the plain portal wrote nothing to the
    // saved keys either.
    EXPECT_FLOAT_EQ(SavedKeys::Get(world, SavedKeys::LastCPZ), 0);

    GameObject& bot = world.CreateGameObject("Bot");
    bot.SetTag("Bot");
    bot.transform().SetPosition({0, 0, 8});
    portal.OnTriggerEnter(bot.AddComponent<CapsuleCollider>());
    EXPECT_EQ(bot.transform().position(), (Vector3{0, 0, 8}));

    auto& body = *player->GetComponent<CharacterController>();
    // Outside the portal's box, which reaches only 3 units to each side, so only the direct calls
    // below can move the player.
    player->Teleport({5, 0.05f, 5});
    stats->dead = true;
    portal.OnTriggerEnter(body);
    EXPECT_NEAR(Position().x, 5, 1e-4f);
    // Alive again, so the missing destination is the only reason left for not being moved.
    stats->dead = false;
    portal.destination = nullptr;
    portal.OnTriggerEnter(body);
    EXPECT_NEAR(Position().x, 5, 1e-4f);
}
