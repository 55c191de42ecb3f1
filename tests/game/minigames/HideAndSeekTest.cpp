// Hide and seek on small maps made in code: spot preparation, bots reserving and freeing spots,
// catches and the win, the countdown and the door, and the two portals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Text.h"
#include "game/minigames/hideandseek/BotMovement.h"
#include "game/minigames/hideandseek/HideNSeek.h"
#include "game/minigames/hideandseek/TeleportPortal.h"
#include "game/ui/UIManager.h"
#include "tests/game/player/ControlPlayerFixture.h"

using namespace engine;

namespace {

// Adds to the player fixture what a hide-and-seek map uses: the UI, the hammer and an obstacle
// template. Maps and bots are built by the helpers, so each test picks its own number of spots.
class HideAndSeekTest : public ControlPlayerTest {
protected:
    void SetUp() override {
        ControlPlayerTest::SetUp();
        GameObject& o = world.CreateGameObject("UIManager");
        // The object stays inactive until its fields are filled, so the UIManager first becomes
        // active with its references in place.
        o.SetActive(false);
        ui = &o.AddComponent<UIManager>();
        ui->countEnemy = &world.CreateGameObject("CountEnemy").AddComponent<engine::Text>();
        ui->mainControl = &world.CreateGameObject("MainControl");
        ui->jumpBtn = &world.CreateGameObject("JumpButton");
        ui->smashBtn = &world.CreateGameObject("SmashButton");
        o.SetActive(true);
        hammer = &world.CreateGameObject("Hammer");
        hammer->SetActive(false);
        player->hammer = hammer;
        // The obstacles on blocked spots are copies of this template. The copies carry its tag, by
        // which a test recognises them, and its collider, which the hammer blow needs.
        crate = &world.CreateTemplate("Crate");
        crate->SetTag("Obstacle");
        crate->AddComponent<BoxCollider>();
    }

    // A map template: child 0 the player's start, spots in a row along +x (each with a marker child),
    // an inactive bot holder, the door, the exit portal (child 1 bobs) and the escape camera.
    GameObject& MapTemplate(int spots) {
        GameObject& root = world.CreateTemplate("Map");
        // The start has to be the first child, because the entry portal puts the player at the
        // map's child 0.
        world.CreateTemplate("Start", &root.transform()).transform().SetLocalPosition({0, 0.05f, -10});
        GameObject& spawn = world.CreateTemplate("SpawnPos", &root.transform());
        for (int i = 0; i < spots; ++i) {
            GameObject& spot = world.CreateTemplate("Spot" + std::to_string(i), &spawn.transform());
            spot.transform().SetLocalPosition({4.0f * static_cast<float>(i), 0, 0});
            // The marker gives the preparation something to clear: a free spot must end up with no
            // children and a blocked one with only its obstacle.
            world.CreateTemplate("Marker", &spot.transform());
        }
        GameObject& bots = world.CreateTemplate("Bots", &root.transform());
        // The holder starts inactive so that a test can see the map release it after the spots are
        // prepared.
        bots.SetActive(false);
        GameObject& door = world.CreateTemplate("Door", &root.transform());
        door.transform().SetLocalPosition({0, 1, -6});
        GameObject& label = world.CreateTemplate("Countdown", &root.transform());
        GameObject& portal = world.CreateTemplate("PortalOut", &root.transform());
        portal.SetActive(false);
        world.CreateTemplate("Frame", &portal.transform());
        // The swirl must be the second child, since child 1 is the one that bobs; its height of 2
        // is where the movement starts.
        world.CreateTemplate("Swirl", &portal.transform()).transform().SetLocalPosition({0, 2, 0});
        GameObject& cam = world.CreateTemplate("CamEscape", &root.transform());
        cam.SetActive(false);
        auto& game = root.AddComponent<HideNSeek>();
        game.Obstacle = {crate};
        game.SpawnPos = &spawn.transform();
        game.botHolder = &bots;
        game.door = &door.transform();
        game.cdTxt = &label.AddComponent<engine::Text>();
        game.portalOut = &portal;
        game.camEscape = &cam;
        return root;
    }
    // Makes a new template on each call and returns the component of the copy, not of the
    // template. The tests reach the spots, the door and the portal through that component's
    // fields.
    HideNSeek& Build(int spots) {
        GameObject& map = world.Instantiate(MapTemplate(spots));
        return *map.GetComponent<HideNSeek>();
    }
    // A bot under the map's bot holder: child 0 its body, child 1 three props.
    BotMovement& Bot(HideNSeek& game, Vector3 at) {
        // The tests call this after the map's first frame, when the holder is active; under an
        // inactive holder the bot would be inactive too.
        GameObject& bot = world.CreateGameObject("Bot", &game.botHolder->transform());
        bot.SetTag("Enemy");
        bot.transform().SetPosition(at);
        bot.AddComponent<CapsuleCollider>();
        // Child order is part of the layout: child 0 is the body shown when the bot is itself,
        // child 1 holds the props. BotMovement is added last, when both children and the collider
        // exist.
        world.CreateGameObject("Body", &bot.transform());
        GameObject& props = world.CreateGameObject("Props", &bot.transform());
        props.SetActive(false);
        for (const char* name : {"Barrel", "Cone", "Plant"}) world.CreateGameObject(name, &props.transform());
        return bot.AddComponent<BotMovement>();
    }
    static std::vector<Transform*> Spots(HideNSeek& game) {
        std::vector<Transform*> out;
        for (int i = 0; i < game.SpawnPos->childCount(); ++i) out.push_back(&game.SpawnPos->GetChild(i));
        return out;
    }
    // The tag is the state of a spot: HidePos is free, Hiden is reserved by a bot, and
    // NotAvailable is blocked by an obstacle. Counting tags is how the tests follow reservations.
    static int Tagged(HideNSeek& game, const char* tag) {
        int n = 0;
        for (Transform* s : Spots(game)) n += s->gameObject().CompareTag(tag) ? 1 : 0;
        return n;
    }

    UIManager* ui = nullptr;
    GameObject* hammer = nullptr;
    GameObject* crate = nullptr;
};

// Counts by each child's own flag, so the result does not depend on whether a parent is active.
int ActiveChildren(Transform& t) {
    int n = 0;
    for (int i = 0; i < t.childCount(); ++i) n += t.GetChild(i).gameObject().activeSelf() ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(HideAndSeekTest, HalfTheSpotsRoundedDownGetAnObstacleAndTheBotsAreReleased) {
    struct Case {
        int spots, obstacles;
    };
    // Integer halving gives 7 / 2 = 3 obstacles and 1 / 2 = 0, so a single spot stays free for a
    // bot. The map with no spots must still start and release its bots.
    for (Case c : {Case{7, 3}, Case{1, 0}, Case{2, 1}, Case{0, 0}}) {
        SCOPED_TRACE(c.spots);
        HideNSeek& game = Build(c.spots);
        Frames(1);
        EXPECT_EQ(Tagged(game, "NotAvailable"), c.obstacles);
        EXPECT_EQ(Tagged(game, "HidePos"), c.spots - c.obstacles);
        // The two lists split the spots between them: ListChoosenSpawnPos holds the blocked ones
        // and ListSpawnPos the free ones.
        EXPECT_EQ(game.ListChoosenSpawnPos.size(), static_cast<size_t>(c.obstacles));
        EXPECT_EQ(game.ListSpawnPos.size(), static_cast<size_t>(c.spots - c.obstacles));
        for (Transform* spot : Spots(game)) {
            bool blocked = spot->gameObject().CompareTag("NotAvailable");
            // Stops the test on a wrong count, because GetChild(0) below needs the obstacle to be
            // there.
            ASSERT_EQ(spot->childCount(), blocked ? 1 : 0) << "the marker went; an obstacle stands on blocked spots";
            if (blocked) {
                EXPECT_TRUE(spot->GetChild(0).gameObject().CompareTag("Obstacle"));
                EXPECT_EQ(spot->GetChild(0).position(), spot->position());
            }
        }
        EXPECT_TRUE(game.botHolder->activeSelf());
        EXPECT_EQ(ui->countEnemy->text, "捕获 0 / 10");
        // Removed at once, so that the next case does not run beside this map.
        world.DestroyImmediate(&game.gameObject());
    }
}

TEST_F(HideAndSeekTest, BotsReserveDistinctSpotsAndWaitWhenNoneIsFree) {
    HideNSeek& game = Build(3);  // one obstacle, two free spots
    Frames(1);
    std::vector<BotMovement*> bots;
    // The bots start 50 to 60 units from the spots, so during the few frames of this test they
    // reserve a spot but do not arrive and hide.
    for (int i = 0; i < 3; ++i) bots.push_back(&Bot(game, {0, 0, 50.0f + 5.0f * static_cast<float>(i)}));
    Frames(2);
    EXPECT_EQ(Tagged(game, "Hiden"), 2);
    EXPECT_EQ(Tagged(game, "HidePos"), 0);
    ASSERT_TRUE(bots[0]->target && bots[1]->target);
    EXPECT_NE(bots[0]->target.get(), bots[1]->target.get());
    EXPECT_FALSE(bots[2]->target) << "no free spot: the third bot waits";
    EXPECT_FALSE(bots[2]->isMoving);

    // A hammer blow on the obstacle frees its spot, and the waiting bot takes it.
    Transform* blocked = nullptr;
    for (Transform* s : Spots(game))
        if (s->gameObject().CompareTag("NotAvailable")) blocked = s;
    ASSERT_NE(blocked, nullptr);
    // With every layer in the mask, the blow can reach the crate whatever layer it is on.
    player->targetMask.value = ~0u;
    player->boxX = player->BoxY = player->BoxZ = 0.6f;
    player->transform().SetEulerAngles({0, 0, 0});
    // The offsets cancel those of the smash box. For a spot at (4, 0, 0) the player stands at (4,
    // -2, -2) facing +Z, which puts the centre of the box on the spot. The rotation therefore has
    // to be reset first.
    player->Teleport(blocked->position() + Vector3{0, -2, -2});  // the smash box is 2 ahead and 2 up
    player->Smash();
    // Brings the player back up to floor height and away from the spots before time runs on.
    player->Teleport({0, 0.05f, -20});
    Frames(2);
    EXPECT_EQ(blocked->childCount(), 0) << "the obstacle is gone";
    ASSERT_TRUE(bots[2]->target);
    // Both other spots are reserved, so the freed one is the only spot the third bot can take.
    EXPECT_EQ(&bots[2]->target->transform(), blocked);
    EXPECT_TRUE(blocked->gameObject().CompareTag("Hiden"));
}

TEST_F(HideAndSeekTest, ABotHidesAsOnePropAndACatchTurnsItBackFreesItsSpotAndRemovesIt) {
    HideNSeek& game = Build(1);
    Frames(1);
    Transform& spot = game.SpawnPos->GetChild(0);
    BotMovement& bot = Bot(game, spot.position() + Vector3{1, 0, 0});  // within 2 units: hides at once
    // A Ref turns false once its object is destroyed, so it can be tested after the removal, when
    // the plain references bot and t can no longer be used.
    Ref<GameObject> botObject = &bot.gameObject();
    Frames(2);
    ASSERT_TRUE(bot.isHiding);
    EXPECT_TRUE(spot.gameObject().CompareTag("Hiden"));
    Transform& t = bot.transform();
    EXPECT_FALSE(t.GetChild(0).gameObject().activeSelf());
    EXPECT_TRUE(t.GetChild(1).gameObject().activeSelf());
    EXPECT_EQ(ActiveChildren(t.GetChild(1)), 1) << "exactly one prop shows";

    // The catch undoes the disguise and the reservation at once, so the checks below need no frame
    // in between.
    bot.GotHit();
    EXPECT_TRUE(t.GetChild(0).gameObject().activeSelf()) << "back in its body";
    EXPECT_FALSE(t.GetChild(1).gameObject().activeSelf());
    EXPECT_TRUE(spot.gameObject().CompareTag("HidePos"));
    EXPECT_TRUE(bot.isDead);
    EXPECT_FALSE(bot.col->enabled());
    EXPECT_FALSE(world.IsInvoking(bot, "PropTrueForm")) << "its pending return cannot free the spot again";
    EXPECT_EQ(game.killed, 1);
    EXPECT_EQ(ui->countEnemy->text, "捕获 1 / 10");
    bot.GotHit();  // a caught bot counts once
    EXPECT_EQ(game.killed, 1);
    // At 60 frames per second, 170 frames are about 2.83 s and the next 15 bring it to about 3.08
    // s, one check on each side of the 3 s limit.
    Frames(170);
    EXPECT_TRUE(botObject) << "still there before 3 s";
    Frames(15);
    EXPECT_FALSE(botObject) << "removed 3 s after the catch";
}

TEST_F(HideAndSeekTest, TheTargetCatchShowsTheExitPortalAndLaterCatchesChangeNothing) {
    HideNSeek& game = Build(2);
    Frames(1);
    // The catches are reported directly, without bots, which stops the count one short of the
    // target of 10.
    for (int i = 0; i < 9; ++i) game.UpdateEnemyLeft();
    EXPECT_EQ(ui->countEnemy->text, "捕获 9 / 10");
    EXPECT_FALSE(game.portalOut->activeSelf());
    Transform& swirl = game.portalOut->transform().GetChild(1);
    game.UpdateEnemyLeft();
    EXPECT_EQ(ui->countEnemy->text, "");
    EXPECT_TRUE(game.portalOut->activeSelf());
    EXPECT_TRUE(game.camEscape->activeSelf());
    EXPECT_FALSE(ui->mainControl->activeSelf());
    Frames(30);
    EXPECT_NEAR(swirl.localPosition().y, 2 - 1.5f, 0.1f) << "half way down after 0.5 s";
    Frames(60);
    // The swirl takes 1 s down and 1 s up, moving 3 units each way. At 0.5 s and at 1.5 s it
    // therefore passes the same height, 0.5, in opposite directions.
    EXPECT_NEAR(swirl.localPosition().y, 2 - 1.5f, 0.1f) << "on its way back up";

    game.UpdateEnemyLeft();  // an eleventh catch
    // The count stops at the target, so a late catch neither brings the counter text back nor
    // starts the win again.
    EXPECT_EQ(game.killed, 10);
    EXPECT_EQ(ui->countEnemy->text, "");
    // 90 frames have already run since the win, so these bring the total to 240, which is 4 s at
    // 60 frames per second.
    Frames(150);  // past the 4 s of the escape camera
    EXPECT_TRUE(ui->mainControl->activeSelf());
    EXPECT_FALSE(game.camEscape->activeSelf());

    game.SetEnabled(false);  // the bobbing stops with the map
    float y = swirl.localPosition().y;
    Frames(20);
    // Exact equality is intended: once the component is disabled, no step of the movement may
    // follow.
    EXPECT_EQ(swirl.localPosition().y, y);
}

TEST_F(HideAndSeekTest, TheCountdownReadsSevenToZeroAndTheDoorSinksAtEightSeconds) {
    HideNSeek& game = Build(2);
    Transform& door = *game.door;
    const float startY = door.localPosition().y;
    // The 7 is there before any frame has run, so the label never shows its template text.
    EXPECT_EQ(game.cdTxt->text, "7");
    Frames(1);  // checks fall a frame after each whole second
    // Each pass runs one second and expects the next lower number. After 421 frames, about 7 s,
    // the label reads 0 while the door has not moved, so the zero does not open it.
    for (int shown = 6; shown >= 0; --shown) {
        Frames(60);
        EXPECT_EQ(game.cdTxt->text, std::to_string(shown));
        EXPECT_EQ(door.localPosition().y, startY);
    }
    Frames(30);
    EXPECT_EQ(door.localPosition().y, startY) << "still closed at 7.5 s";
    Frames(60);  // 8 s: the door starts moving
    // 511 frames are about 8.5 s, half of the one-second slide of 0.3 units. One frame moves the
    // door 0.005, so the tolerance allows for a few frames of offset.
    EXPECT_NEAR(door.localPosition().y, startY - 0.15f, 0.02f) << "constant speed, half way after 0.5 s";
    Frames(40);
    // By about 9.2 s the slide is over, so the tolerance can be tight and an overshoot would fail.
    EXPECT_NEAR(door.localPosition().y, startY - 0.3f, 1e-4f);
    EXPECT_EQ(game.cdTxt->text, "0");
}

TEST_F(HideAndSeekTest, PortalsBuildAndRemoveTheMapOnlyForThePlayer) {
    GameObject& holder = world.CreateGameObject("Holder");
    // The offset shows that the player is placed in the world and not in map coordinates: the
    // holder's x of 40 plus the start at (0, 0.05, -10) gives (40, 0.05, -10).
    holder.transform().SetPosition({40, 0, 0});
    GameObject& entryObject = world.CreateGameObject("PortalIn");
    auto& entry = entryObject.AddComponent<TeleportPortal>();
    entry.minigameHolder = &holder.transform();
    entry.templateHNS = &MapTemplate(4);
    GameObject& wayOut = world.CreateGameObject("WayOut");
    wayOut.transform().SetPosition({-5, 0.05f, 3});
    GameObject& gmObject = world.CreateGameObject("GameManager");
    gmObject.AddComponent<GameManager>().wayOutOfHideNSeek = &wayOut.transform();
    auto& stranger = world.CreateGameObject("Crate").AddComponent<BoxCollider>();
    auto& body = *player->GetComponent<CharacterController>();

    // The tests call the trigger handler directly with a collider, so nobody has to walk into a
    // portal.
    entry.OnTriggerEnter(stranger);
    EXPECT_FALSE(entry.map) << "only the player enters";
    entry.OnTriggerEnter(body);
    ASSERT_TRUE(entry.map);
    // A second reference to the map, kept apart from entry.map, shows whether the object itself is
    // destroyed and not just forgotten by the portal.
    Ref<GameObject> map = entry.map;
    EXPECT_EQ(map->transform().parent(), &holder.transform());
    EXPECT_EQ(player->transform().position(), (Vector3{40, 0.05f, -10})) << "at the map's child 0";
    EXPECT_TRUE(hammer->activeSelf());
    EXPECT_TRUE(ui->smashBtn->activeSelf());

    // The exit portal stands in the map and has no map of its own: it removes the one it stands in.
    auto& exit = map->GetComponent<HideNSeek>()->portalOut->AddComponent<TeleportPortal>();
    exit.isIn = false;
    exit.OnTriggerEnter(stranger);
    // A frame passes before the check, so that a removal wrongly started by the crate would have
    // taken effect.
    Frames(1);
    EXPECT_TRUE(map);
    exit.OnTriggerEnter(body);
    Frames(1);
    EXPECT_FALSE(map);
    EXPECT_FALSE(entry.map);
    // The tolerance leaves room for the player to settle during the frame after the teleport.
    EXPECT_NEAR(Vector3::Distance(player->transform().position(), wayOut.transform().position()), 0, 0.1f);
    EXPECT_FALSE(hammer->activeSelf());
    EXPECT_TRUE(ui->jumpBtn->activeSelf());

    GameObject& lone = world.CreateGameObject("LoneExit");
    lone.AddComponent<TeleportPortal>().isIn = false;
    lone.GetComponent<TeleportPortal>()->OnTriggerEnter(body);  // no map to remove: nothing breaks
    Frames(1);
    // The player is already at the way out, so this shows that a portal without a map leaves it
    // there and does not send it elsewhere.
    EXPECT_NEAR(Vector3::Distance(player->transform().position(), wayOut.transform().position()), 0, 0.1f);
}
