#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::test {

// A mover walks through a trigger volume: enter once, stay while inside, exit once on leaving.
TEST_F(PhysicsTest, TriggerEnterStayExitOverFrames) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 10});
    GameObject& gate = Box("Gate", {5, 1, 0}, {1, 2, 4}, 0, /*trigger=*/true);
    auto& gateLog = gate.AddComponent<ContactLog>();
    CharacterController& cc = Mover("Player", {0, 0.1f, 0});
    auto& playerLog = cc.gameObject().AddComponent<ContactLog>();

    Walk(cc, {5, 0, 0}, 25);  // up to x = 2.5: not yet inside
    EXPECT_TRUE(playerLog.lines.empty());
    Walk(cc, {5, 0, 0}, 20);  // x = 6.5: inside (the capsule spans x ± 0.5)
    EXPECT_EQ(playerLog.Count("TriggerEnter:Gate"), 1);
    EXPECT_EQ(gateLog.Count("TriggerEnter:Player"), 1);
    EXPECT_GT(playerLog.Count("TriggerStay:Gate"), 0);
    EXPECT_EQ(playerLog.Count("TriggerExit:Gate"), 0);
    Walk(cc, {5, 0, 0}, 20);  // x = 9: left
    EXPECT_EQ(playerLog.Count("TriggerEnter:Gate"), 1);
    EXPECT_EQ(playerLog.Count("TriggerExit:Gate"), 1);
    EXPECT_EQ(gateLog.Count("TriggerExit:Player"), 1);
    // Order: enter, stays, exit.
    EXPECT_EQ(playerLog.lines.front(), "TriggerEnter:Gate");
    EXPECT_EQ(playerLog.lines.back(), "TriggerExit:Gate");
    size_t n = playerLog.lines.size();
    Walk(cc, {5, 0, 0}, 5);
    EXPECT_EQ(playerLog.lines.size(), n);  // nothing more once out
}

// Static volumes see nothing from other static colliders; kinematic bodies do take part.
TEST_F(PhysicsTest, TriggerContactsNeedABodyOrAMover) {
    GameObject& volume = Box("Volume", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto& log = volume.AddComponent<ContactLog>();
    Box("StaticInside", {0, 0, 0}, {1, 1, 1});
    GameObject& bot = Box("Bot", {0.5f, 0, 0}, {1, 1, 1});
    bot.AddComponent<Rigidbody>().isKinematic = true;
    Steps(3);
    EXPECT_EQ(log.Count("TriggerEnter:StaticInside"), 0);
    EXPECT_EQ(log.Count("TriggerEnter:Bot"), 1);
    EXPECT_EQ(log.Count("TriggerStay:Bot"), 2);
}

// Destroying or disabling one side ends its contacts with exit callbacks, also from a callback.
// A trigger carried by a kinematic body meets static colliders as it moves over them, and a body
// falling onto a static collider added after it lands on it.
TEST_F(PhysicsTest, BodiesAndTheirTriggersMeetStaticColliders) {
    Box("Wall", {3, 0, 0}, {1, 1, 1});
    GameObject& carrier = Box("Carrier", {0, 0, 0}, {1, 1, 1}, 0, true);
    auto& rb = carrier.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    auto& log = carrier.AddComponent<ContactLog>();
    GameObject& ball = Ball("Ball", {0, 3, 5}, 0.5f);
    Steps(1);
    Box("Floor", {0, -0.5f, 5}, {4, 1, 4});
    for (int i = 0; i < 60; ++i) {
        rb.MovePosition(carrier.transform().position() + Vector3(0.1f, 0, 0));
        Steps(1);
    }
    EXPECT_EQ(log.Count("TriggerEnter:Wall"), 1);
    EXPECT_EQ(log.Count("TriggerExit:Wall"), 1);  // it moved on past the wall
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, DestroyAndDisableEndContactsWithExits) {
    GameObject& volume = Box("Volume", {0, 0, 0}, {4, 4, 4}, 0, true);
    auto& log = volume.AddComponent<ContactLog>();
    GameObject& a = Box("A", {0, 0, 0}, {1, 1, 1});
    a.AddComponent<Rigidbody>().isKinematic = true;
    GameObject& b = Box("B", {1, 0, 0}, {1, 1, 1});
    b.AddComponent<Rigidbody>().isKinematic = true;
    Steps(2);
    ASSERT_EQ(log.Count("TriggerEnter:A"), 1);
    ASSERT_EQ(log.Count("TriggerEnter:B"), 1);

    world.Destroy(&a);
    Steps(1);  // removed at the end of the frame
    EXPECT_EQ(log.Count("TriggerExit:A"), 1);

    auto& bLog = b.AddComponent<ContactLog>();
    b.GetComponent<BoxCollider>()->SetEnabled(false);
    EXPECT_EQ(log.Count("TriggerExit:B"), 1);
    EXPECT_EQ(bLog.Count("TriggerExit:Volume"), 1);  // its object is still active
    Steps(2);
    EXPECT_EQ(log.Count("TriggerExit:B"), 1);
    EXPECT_EQ(log.Count("TriggerStay:B"), 2);  // none after the disable
    b.GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(log.Count("TriggerEnter:B"), 2);
}

// A trigger callback that destroys the other object at once must not break the step.
class DestroyOnEnter final : public Behaviour {
public:
    void OnTriggerEnter(Collider& other) override { world().DestroyImmediate(&other.gameObject()); }
};

TEST_F(PhysicsTest, DestroyingImmediatelyInsideACallbackIsSafe) {
    GameObject& volume = Box("Pit", {0, 0, 0}, {4, 4, 4}, 0, true);
    volume.AddComponent<DestroyOnEnter>();
    auto& log = volume.AddComponent<ContactLog>();
    for (int i = 0; i < 3; ++i) {
        GameObject& g = Box("Victim" + std::to_string(i), {float(i) - 1, 0, 0}, {0.5f, 0.5f, 0.5f});
        g.AddComponent<Rigidbody>().isKinematic = true;
    }
    Steps(3);
    EXPECT_EQ(world.Find("Victim0"), nullptr);
    EXPECT_EQ(world.Find("Victim2"), nullptr);
    EXPECT_EQ(physics.colliderCount(), 1);
    // The log after the destroyer (same object) sees no enter of an object already gone, and the
    // exits of the destroyed ones.
    EXPECT_EQ(log.Count("TriggerEnter:Victim1"), 0);
    EXPECT_EQ(log.Count("TriggerExit:Victim1"), 1);
}

// A belt lists riders once per touching collider.
class Belt final : public Behaviour {
public:
    std::vector<GameObject*> onBelt;
    void OnCollisionEnter(Collision& c) override { onBelt.push_back(c.gameObject); }
    void OnCollisionExit(Collision& c) override {
        for (size_t i = 0; i < onBelt.size(); ++i)
            if (onBelt[i] == c.gameObject) {
                onBelt.erase(onBelt.begin() + long(i));
                break;
            }
    }
};

TEST_F(PhysicsTest, CollisionsArePerColliderPairAndCarryThoseColliders) {
    GameObject& belt = Box("Belt", {0, -0.5f, 0}, {10, 1, 3});
    auto& b = belt.AddComponent<Belt>();
    GameObject& crate = world.CreateGameObject("Crate");
    crate.transform().SetPosition({0, 0.6f, 0});
    auto& left = crate.AddComponent<BoxCollider>();
    left.SetCenter({-0.5f, 0, 0});
    left.SetSize({0.8f, 1, 0.8f});
    auto& right = crate.AddComponent<BoxCollider>();
    right.SetCenter({0.5f, 0, 0});
    right.SetSize({0.8f, 1, 0.8f});
    auto& rb = crate.AddComponent<Rigidbody>();
    rb.constraints = FreezeRotation;
    Steps(40);
    ASSERT_EQ(b.onBelt.size(), 2u);
    EXPECT_EQ(b.onBelt[0], &crate);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.03f);
    // Lifted off: both exits.
    rb.isKinematic = true;
    crate.transform().SetPosition({0, 3, 0});
    Steps(2);
    EXPECT_TRUE(b.onBelt.empty());
}

}  // namespace engine::test

namespace engine::test {

// Exit callbacks that tear things down while a removal is delivering them.
class DestroySelfOnExit final : public Behaviour {
public:
    void OnTriggerExit(Collider&) override { world().DestroyImmediate(&gameObject()); }
};

TEST_F(PhysicsTest, ExitCallbacksMayDestroyTheObjectBeingRemoved) {
    GameObject& volume = Box("Volume", {0, 0, 0}, {4, 4, 4}, 0, true);
    volume.AddComponent<DestroySelfOnExit>();
    GameObject& a = Box("A", {-1, 0, 0}, {1, 1, 1});
    a.AddComponent<Rigidbody>().isKinematic = true;
    auto& aLog = a.AddComponent<ContactLog>();
    GameObject& b = Box("B", {1, 0, 0}, {1, 1, 1});
    b.AddComponent<Rigidbody>().isKinematic = true;
    auto& bLog = b.AddComponent<ContactLog>();
    Steps(2);
    volume.GetComponent<BoxCollider>()->SetEnabled(false);  // its own exit destroys it
    EXPECT_EQ(world.Find("Volume"), nullptr);
    EXPECT_EQ(aLog.Count("TriggerExit:Volume") + bLog.Count("TriggerExit:Volume"), 2);
    Steps(2);
    EXPECT_EQ(physics.colliderCount(), 2);
}

}  // namespace engine::test
