// The course props on small scenes made in code: belts, spinners, scrolling textures, doors, the
// waiter, spawn triggers, coins and timed destroys.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEffect.h"
#include "game/economy/GameManager.h"
#include "game/props/AnimObject.h"
#include "game/props/ConveyorBelt_script.h"
#include "game/props/Opendoor.h"
#include "game/props/Rotation_physics_script.h"
#include "game/props/Rotation_script.h"
#include "game/props/ScrollingTexture_script.h"
#include "game/props/SpawnTrigger.h"
#include "game/props/TakeCoin.h"
#include "game/props/TimeToLive.h"
#include "game/props/Waiter.h"
#include "game/props/xSpin.h"
#include "tests/game/state/StateTestWorld.h"

using namespace engine;

namespace {

// Used where a script writes the value directly. Results that build up over many frames or pass
// through the physics get wider limits in the tests, such as 0.05 for the crate's speed or 2
// degrees for the platform.
constexpr float kEps = 1e-3f;

// A body that stands for whatever walks into a prop: a trigger volume is told about its collider.
Collider& Visitor(World& w, const char* name, const char* tag) {
    GameObject& o = w.CreateGameObject(name);
    // Some props choose by tag, so the tag is what tells a player from a bot here. No position is
    // set, because the tests hand the collider straight to the prop's handlers and do not wait for
    // an overlap.
    o.SetTag(tag);
    return o.AddComponent<BoxCollider>();
}

// Fills in a contact record by hand, so a test can send enters and exits to a prop in an exact
// order that real contacts would not promise. Collider, object and transform all come from the
// same body and so cannot disagree.
Collision Touch(Collider& c) {
    Collision col;
    col.collider = &c;
    col.gameObject = &c.gameObject();
    col.transform = &c.transform();
    return col;
}

}  // namespace

TEST(ConveyorBeltTest, CarriesACrateAlongItsDirectionWithoutBuildingUpFallSpeed) {
    StateTestWorld t;
    World& w = t.world();
    GameObject& belt = w.CreateGameObject("Belt");
    // A box 1 high centred at -0.5 has its top at y = 0, and the crate's centre starts a little
    // above that. The contact comes from the physics here, not from a direct call to the handler.
    belt.transform().SetPosition({0, -0.5f, 0});
    belt.AddComponent<BoxCollider>().SetSize({4, 1, 40});
    auto& script = belt.AddComponent<ConveyorBelt_script>();
    script.speed = 3;
    script.direction = {0, 0, 1};
    GameObject& crate = w.CreateGameObject("Crate");
    crate.transform().SetPosition({0, 0.6f, 0});
    crate.AddComponent<BoxCollider>();
    auto& body = crate.AddComponent<Rigidbody>();
    t.Step(60);
    // Stops the test if no contact was recorded, since the speed below would then say nothing
    // about the belt.
    ASSERT_FALSE(script.onBelt.empty());
    EXPECT_NEAR(body.velocity().z, 3, 0.05f);
    // One second at 3 units a second gives at most about 3 units. The limit of 1.5 leaves room for
    // the short drop before the crate is carried.
    EXPECT_GT(crate.transform().position().z, 1.5f);
    EXPECT_GT(crate.transform().position().y, 0.3f) << "the crate stays on the belt";
}

// The belt keeps one entry per enter, not one per object, and an exit takes out the first entry
// that matches. The list goes from ball, other, ball to other, ball after one exit, and to other
// alone after the second. Keeping each object only once would drop the ball at its first exit.
TEST(ConveyorBeltTest, AnObjectTouchingTwiceStaysCarriedUntilItsSecondExit) {
    StateTestWorld t;
    World& w = t.world();
    // This belt has no collider, so its list changes only through the calls made below.
    auto& belt = w.CreateGameObject("Belt").AddComponent<ConveyorBelt_script>();
    belt.speed = 2;
    belt.direction = {1, 0, 0};
    Collider& ball = Visitor(w, "Ball", "Untagged");
    auto& body = ball.gameObject().AddComponent<Rigidbody>();
    // Without gravity or a push of its own, the ball's speed along x can only come from the belt.
    body.useGravity = false;
    // This one has no Rigidbody, so the steps below also run the belt over an entry that has no
    // body to move.
    Collider& other = Visitor(w, "Other", "Untagged");
    t.Step();

    Collision touch = Touch(ball);
    Collision otherTouch = Touch(other);
    belt.OnCollisionEnter(touch);
    belt.OnCollisionEnter(otherTouch);
    belt.OnCollisionEnter(touch);
    ASSERT_EQ(belt.onBelt.size(), 3u);
    belt.OnCollisionExit(touch);
    ASSERT_EQ(belt.onBelt.size(), 2u);
    EXPECT_EQ(belt.onBelt[0].get(), &other.gameObject()) << "the first entry of the ball went";
    EXPECT_EQ(belt.onBelt[1].get(), &ball.gameObject());
    // Clears the speed left from earlier frames, so that the 2 read after the step (speed 2 along
    // x) was given in that step.
    body.SetVelocity({0, 0, 0});
    t.Step();
    EXPECT_NEAR(body.velocity().x, 2, kEps) << "still carried after one exit";

    belt.OnCollisionExit(touch);
    body.SetVelocity({0, 0, 0});
    t.Step();
    EXPECT_NEAR(body.velocity().x, 0, kEps) << "left after the second exit";
    belt.OnCollisionExit(touch);  // an exit with no entry left changes nothing
    EXPECT_EQ(belt.onBelt.size(), 1u);

    // The object goes while its entry is still listed and with no exit sent, so the belt itself
    // has to drop the dead reference on its next step.
    w.DestroyImmediate(&other.gameObject());
    t.Step();  // a destroyed object drops out instead of being dereferenced
    EXPECT_TRUE(belt.onBelt.empty());
}

TEST(SpinnerTest, EachSpinnerTurnsAboutItsAxisAtItsPace) {
    StateTestWorld t;
    World& w = t.world();
    struct Case {
        // Pairs the setting with the axis it should give. The test sets only dir, so a match in
        // vector3ToRotate shows that the script worked the axis out.
        xSpin::DirRotate dir;
        Vector3 axis;
    };
    std::vector<std::pair<xSpin*, Vector3>> spins;
    for (Case c : {Case{xSpin::DirRotate::X, {1, 0, 0}}, Case{xSpin::DirRotate::Y, {0, 1, 0}},
                   Case{xSpin::DirRotate::Z, {0, 0, 1}}}) {
        auto& s = w.CreateGameObject("Spin").AddComponent<xSpin>();
        s.dir = c.dir;
        // Degrees a second: 60 frames make one second and so a turn of 30 degrees.
        s.rotationSpeed = 30;
        spins.emplace_back(&s, c.axis);
    }
    auto& plain = w.CreateGameObject("Plain").AddComponent<Rotation_script>();
    plain._rotation = {0, -45, 0};
    // Keeps its default settings. Its turn is counted per frame and not per second, so the
    // expected 120 holds for 60 frames whatever time they cover.
    auto& deco = w.CreateGameObject("Deco").AddComponent<AnimObject>();
    GameObject& platform = w.CreateGameObject("Platform");
    platform.AddComponent<BoxCollider>().SetSize({6, 0.5f, 1});
    auto& body = platform.AddComponent<Rigidbody>();
    // Kinematic, so neither gravity nor contacts disturb the turn that the script gives it.
    body.isKinematic = true;
    auto& physics = platform.AddComponent<Rotation_physics_script>();
    physics.m_EulerAngleVelocity = {0, 5, 0};  // the spinner's own pace wins over the scene's

    t.Step(60);  // one second
    for (auto [s, axis] : spins) {
        EXPECT_EQ(s->vector3ToRotate, axis);
        Quaternion expected = Quaternion::AngleAxis(30, axis);
        // The angle between the two whole rotations is compared, so a turn of the right size about
        // the wrong axis fails too.
        EXPECT_NEAR(Quaternion::Angle(s->transform().rotation(), expected), 0, 0.5f);
    }
    // Euler angles are read in the range from 0 to 360, so a turn of -45 comes back as 315.
    EXPECT_NEAR(plain.transform().eulerAngles().y, 315, 0.5f);
    EXPECT_NEAR(deco.transform().eulerAngles().y, 120, 0.5f) << "2 degrees a frame, 60 frames";
    // The test never assigns this reference; the script finds the body on its own object.
    EXPECT_EQ(physics.m_Rigidbody.get(), &body);
    // The 5 set above has been replaced by 60, which is also why one second turns the platform by
    // 60 degrees.
    EXPECT_EQ(physics.m_EulerAngleVelocity, (Vector3{0, 60, 0}));
    EXPECT_NEAR(platform.transform().eulerAngles().y, 60, 2.0f);
}

TEST(ScrollingTextureTest, OffsetIsTimeTimesScrollOnTheObjectsOwnMaterial) {
    StateTestWorld t;
    World& w = t.world();
    auto shared = std::make_shared<Material>();
    GameObject& water = w.CreateGameObject("Water");
    auto& renderer = water.AddComponent<MeshRenderer>();
    renderer.SetSharedMaterial(shared);
    // Only the horizontal rate is set. The -0.2 expected for y below is the script's default.
    water.AddComponent<ScrollingTexture_script>().ScrollX = 0.5f;
    t.Step(120);
    // Read from the world's clock, not taken as 2 s, because the offset follows the absolute time.
    // At 2 s it would be 1 across and -0.4 down.
    const float time = w.time().time;
    EXPECT_NEAR(renderer.material()->mainTextureOffset.x, time * 0.5f, kEps);
    EXPECT_NEAR(renderer.material()->mainTextureOffset.y, time * -0.2f, kEps);
    EXPECT_EQ(shared->mainTextureOffset.y, 0) << "other objects with the material keep still";
}

TEST(DoorTest, OpensOnAnyEntryAndClosesOnAnyExitEvenWithAnotherBodyInside) {
    StateTestWorld t;
    World& w = t.world();
    std::string error;
    // The smallest controller that can show both moves: two states, with one trigger for each
    // direction. The trigger names must match the ones the door script fires, or the state never
    // changes.
    auto controller = AnimatorController::Parse(R"({
      "parameters": [{"name": "Open", "type": "trigger"}, {"name": "Close", "type": "trigger"}],
      "clips": {"Shut": {"length": 1}, "Wide": {"length": 1}},
      "layers": [{"name": "Base Layer", "defaultState": "Closed",
        "states": [{"name": "Closed", "clip": "Shut"}, {"name": "Opened", "clip": "Wide"}],
        "transitions": [{"from": "Closed", "to": "Opened", "conditions": [{"parameter": "Open"}]},
                        {"from": "Opened", "to": "Closed", "conditions": [{"parameter": "Close"}]}]}]})",
                                                "door.json", error);
    ASSERT_TRUE(controller) << error;
    GameObject& door = w.CreateGameObject("Door");
    auto& anim = door.AddComponent<Animator>();
    anim.runtimeAnimatorController = controller;
    auto& script = door.AddComponent<Opendoor>();
    t.Step();
    // The script picks up the Animator on its own object; nothing here links them.
    EXPECT_EQ(script.anim.get(), &anim);
    auto is = [&](const char* state) { return anim.GetCurrentAnimatorStateInfo(0).IsName(state); };

    Collider& player = Visitor(w, "Player", "Player");
    Collider& bot = Visitor(w, "Bot", "Bot");
    script.OnTriggerEnter(player);
    t.Step(2);
    EXPECT_TRUE(is("Opened"));
    // The bot enters and the player leaves with no frame between. The door keeps no count of who
    // is inside, so this one exit is enough to close it.
    script.OnTriggerEnter(bot);
    script.OnTriggerExit(player);
    t.Step();
    EXPECT_TRUE(is("Closed")) << "the bot is still inside, the door closes anyway";
}

TEST(WaiterTest, ShowsWaiter2WhileSomethingIsInsideAndSpawnTriggerWakesBotsForThePlayerOnly) {
    StateTestWorld t;
    World& w = t.world();
    auto& waiter = w.CreateGameObject("Waiter").AddComponent<Waiter>();
    GameObject& shown = w.CreateGameObject("Waiter2");
    // Starts hidden, so that being active later can only come from the waiter's handler.
    shown.SetActive(false);
    waiter.waiter2 = &shown;
    auto& spawn = w.CreateGameObject("Spawn").AddComponent<SpawnTrigger>();
    GameObject& bots = w.CreateGameObject("Bots");
    bots.SetActive(false);
    spawn.BotHolder = &bots;
    Collider& bot = Visitor(w, "Bot", "Bot");
    Collider& player = Visitor(w, "Player", "Player");
    t.Step();

    // A bot is enough here: the waiter does not look at the tag, unlike the spawn trigger below.
    waiter.OnTriggerEnter(bot);
    EXPECT_TRUE(shown.activeSelf());
    waiter.OnTriggerExit(bot);
    EXPECT_FALSE(shown.activeSelf());

    // The bot has to come first. After the player's entry the holder is active, and a wrong
    // reaction to the bot would no longer show.
    spawn.OnTriggerEnter(bot);
    EXPECT_FALSE(bots.activeSelf());
    spawn.OnTriggerEnter(player);
    EXPECT_TRUE(bots.activeSelf());
}

TEST(TakeCoinTest, PaysThePlayerOnceNeverABotAndGoesThreeSecondsLater) {
    StateTestWorld t;
    World& w = t.world();
    // The coin needs a manager in the world to pay into; the next test shows what happens without
    // one.
    w.CreateGameObject("GameManager").AddComponent<GameManager>();
    GameObject& coin = w.CreateGameObject("Coin");
    auto& take = coin.AddComponent<TakeCoin>();
    take.amount = 7;
    GameObject& model = w.CreateGameObject("Model");
    // The model is a child so that it can vanish at once while the coin object lives on for its
    // three seconds.
    model.transform().SetParent(&coin.transform());
    GameObject& sparks = w.CreateGameObject("Burst");
    sparks.transform().SetParent(&coin.transform());
    auto& burst = sparks.AddComponent<ParticleEffect>();
    burst.playOnAwake = false;
    burst.loop = false;
    burst.Stop();  // it started as it was added to the active object
    take.burst = &burst;
    Collider& bot = Visitor(w, "Bot", "Bot");
    Collider& player = Visitor(w, "Player", "Player");
    t.Step(70);
    EXPECT_TRUE(take.bruhbruh) << "set within a second of start";
    // A Ref turns false once its object is destroyed, so it can still be tested at the end, when a
    // plain pointer would dangle.
    Ref<GameObject> alive = &coin;
    // The money belongs to the class and not to this world, so the test compares with the value
    // found here and does not assume zero.
    const double before = GameManager::money;

    take.OnTriggerEnter(bot);
    EXPECT_EQ(GameManager::money, before);
    EXPECT_TRUE(model.activeSelf()) << "a bot leaves the coin";
    EXPECT_FALSE(burst.isPlaying());
    take.OnTriggerEnter(player);
    EXPECT_TRUE(burst.isPlaying()) << "the coin bursts as it is taken";
    // Stopped by hand so that a second burst would be seen. Otherwise the first one, still
    // playing, would hide it.
    burst.Stop();
    take.OnTriggerEnter(player);
    EXPECT_EQ(GameManager::money, before + 7) << "paid once";
    EXPECT_FALSE(burst.isPlaying()) << "and only once";
    EXPECT_FALSE(model.activeSelf());
    // Two seconds after the pickup the coin must still exist. The next 65 frames make 185 in all,
    // just past the 180 of three seconds.
    t.Step(60 * 2);
    EXPECT_TRUE(alive);
    t.Step(60 * 1 + 5);
    EXPECT_FALSE(alive);
}

// A pickup that cannot be paid must not use up the coin: the model stays visible and the reason is
// logged.
TEST(TakeCoinTest, WithoutAGameManagerTheCoinStaysForLater) {
    StateTestWorld t;
    World& w = t.world();
    GameObject& coin = w.CreateGameObject("Coin");
    auto& take = coin.AddComponent<TakeCoin>();
    GameObject& model = w.CreateGameObject("Model");
    model.transform().SetParent(&coin.transform());
    Collider& player = Visitor(w, "Player", "Player");
    t.Step();
    // Set up after the first step, so the log holds only what the pickup itself writes.
    CaptureLogSink log;
    ScopedLogSink scoped(log);
    take.OnTriggerEnter(player);
    EXPECT_TRUE(model.activeSelf());
    EXPECT_TRUE(log.Contains("no GameManager"));
}

TEST(TimeToLiveTest, DestroysItsObjectAfterItsLifeTime) {
    StateTestWorld t;
    World& w = t.world();
    GameObject& fx = w.CreateGameObject("Effect");
    fx.AddComponent<TimeToLive>().LifeTime = 0.5f;
    Ref<GameObject> alive = &fx;
    // Half a second is 30 frames, so 25 falls short of it and 35 goes past it.
    t.Step(25);
    EXPECT_TRUE(alive);
    t.Step(10);
    EXPECT_FALSE(alive);
}
