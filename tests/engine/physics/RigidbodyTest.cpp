#include "tests/engine/physics/PhysicsTestUtil.h"

#include <cmath>

namespace engine::test {

// The physics spinner: a kinematic bar turned by MoveRotation every step pushes a ball it meets.
class Spinner final : public Behaviour {
public:
    Vector3 degreesPerSecond{0, 60, 0};
    void FixedUpdate() override {
        auto* rb = GetComponent<Rigidbody>();
        rb->MoveRotation(rb->rotation() * Quaternion::Euler(degreesPerSecond * world().time().fixedDeltaTime));
    }
};

TEST_F(PhysicsTest, KinematicSpinnerPushesABall) {
    Box("Ground", {0, -0.5f, 0}, {30, 1, 30});
    GameObject& bar = Box("Bar", {0, 0.5f, 0}, {8, 1, 0.4f});
    auto& rb = bar.AddComponent<Rigidbody>();
    rb.isKinematic = true;
    bar.AddComponent<Spinner>().degreesPerSecond = {0, 90, 0};
    GameObject& ball = Ball("Ball", {3, 0.5f, 1.0f}, 0.5f);
    Steps(100);  // two seconds: the bar sweeps 180°
    EXPECT_NEAR(bar.transform().eulerAngles().y, 180.0f, 1.0f);
    Vector3 p = ball.transform().position();
    EXPECT_GT(Vector3::Distance(p, {3, 0.5f, 1.0f}), 1.0f);  // it was shoved
    EXPECT_GT(p.y, 0.3f);                                    // not through the ground
}

// The turret's bullet: one continuous force, no gravity, a trigger that touches the target.
class Projectile final : public Behaviour {
public:
    int touches = 0;
    std::string touched;
    void OnTriggerEnter(Collider& other) override {
        ++touches;
        touched = other.name();
        world().Destroy(&gameObject());
    }
};

TEST_F(PhysicsTest, BulletWithAForceReachesAndTouchesItsTarget) {
    GameObject& target = world.CreateGameObject("Target");
    target.transform().SetPosition({0, 1, 10});
    auto& capsule = target.AddComponent<CapsuleCollider>();
    capsule.SetCenter({0, 0, 0});
    GameObject& bullet = Ball("Bullet", {0, 1, 0}, 0.1f);
    bullet.GetComponent<SphereCollider>()->SetIsTrigger(true);
    bullet.SetLayer(8);
    auto& rb = *bullet.GetComponent<Rigidbody>();
    rb.useGravity = false;
    auto& projectile = bullet.AddComponent<Projectile>();
    Ref<GameObject> alive(&bullet);
    bullet.transform().LookAt(target.transform().position());
    rb.AddForce(bullet.transform().forward() * 500.0f);  // 500 N over 0.02 s on 1 kg: 10 units/s
    Steps(1);
    EXPECT_NEAR(rb.velocity().z, 10.0f, 1e-3f);
    int steps = 0;
    while (alive && steps < 200) {
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(alive);
    (void)projectile;
    EXPECT_NEAR(steps, 47, 3);  // 9.4 units at 10 units/s, 0.02 s per step
    EXPECT_TRUE(target.alive());
}

TEST_F(PhysicsTest, ForceModesVelocityAndKinematicSwitch) {
    GameObject& g = Ball("Body", {0, 10, 0}, 0.5f);
    auto& rb = *g.GetComponent<Rigidbody>();
    rb.mass = 2;
    rb.useGravity = false;
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step from a force of 10 along x
    };
    for (Case c : {Case{ForceMode::Force, 10.0f / 2 * 0.02f}, Case{ForceMode::Acceleration, 10.0f * 0.02f},
                   Case{ForceMode::Impulse, 10.0f / 2}, Case{ForceMode::VelocityChange, 10.0f}}) {
        rb.SetVelocity(Vector3::zero());
        rb.AddForce({10, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, c.expected, 1e-4f) << int(c.mode);
    }
    rb.SetVelocity(Vector3::zero());
    rb.useGravity = true;
    Steps(10);
    EXPECT_LT(rb.velocity().y, -1.5f);
    rb.isKinematic = true;  // stops following gravity at once
    float y = g.transform().position().y;
    Steps(10);
    EXPECT_FLOAT_EQ(g.transform().position().y, y);
    EXPECT_TRUE(rb.velocity() == Vector3::zero());
    rb.isKinematic = false;
    Steps(10);
    EXPECT_LT(g.transform().position().y, y - 0.1f);
    // Teleport through the transform.
    g.transform().SetPosition({5, 20, 5});
    Steps(1);
    EXPECT_NEAR(g.transform().position().x, 5, 1e-4f);
    EXPECT_GT(g.transform().position().y, 19.5f);
}

// A kinematic body whose transform is set to the pose it is also moved to travels there with the
// velocity of the move; a write to the transform after the move request is a teleport that wins.
TEST_F(PhysicsTest, KinematicMoveAlongsideItsTransformKeepsItsVelocity) {
    GameObject& g = Ball("Carrier", {0, 5, 0}, 0.5f);
    auto& rb = *g.GetComponent<Rigidbody>();
    rb.isKinematic = true;
    Steps(1);
    for (int i = 1; i <= 5; ++i) {
        Vector3 p{0.1f * static_cast<float>(i), 5, 0};
        g.transform().SetPosition(p);
        rb.MovePosition(p);
        Steps(1);
        EXPECT_NEAR(rb.velocity().x, 0.1f / kStep, 1e-3f) << "step " << i;
        EXPECT_NEAR(g.transform().position().x, p.x, 1e-5f);
    }
    g.transform().SetPosition({0.6f, 5, 0});
    rb.MovePosition({0.6f, 5, 0});
    g.transform().SetPosition({3, 5, 0});  // teleported after asking for the move
    Steps(1);
    EXPECT_NEAR(rb.position().x, 3, 1e-5f);
    EXPECT_NEAR(g.transform().position().x, 3, 1e-5f);
    EXPECT_LT(rb.velocity().magnitude(), 1e-3f);
}

// A fighter walking into a wall gets contact normals and, with the velocity projected on the
// contact plane, slides along instead of stopping.
class SlideOnContact final : public Behaviour {
public:
    Vector3 normal;
    void OnCollisionEnter(Collision& c) override {
        if (c.contactCount == 0) return;
        normal = c.GetContact(0).normal;
        auto* rb = GetComponent<Rigidbody>();
        rb->SetVelocity(Vector3::ProjectOnPlane(rb->velocity(), normal));
    }
};

TEST_F(PhysicsTest, CollisionNormalsOfTheFirstContactAndDisablingACapsule) {
    Box("Ground", {0, -0.5f, 0}, {30, 1, 30});
    Box("Wall", {3, 1, 0}, {1, 2, 30});
    GameObject& fighter = world.CreateGameObject("Fighter");
    fighter.transform().SetPosition({0, 1.02f, 0});
    auto& capsule = fighter.AddComponent<CapsuleCollider>();
    auto& rb = fighter.AddComponent<Rigidbody>();
    rb.constraints = FreezeRotation;
    auto& slide = fighter.AddComponent<SlideOnContact>();
    Steps(5);
    rb.SetVelocity({5, 0, 0});
    Steps(40);
    EXPECT_LT(slide.normal.x, -0.9f);  // pointing from the wall back to the fighter
    EXPECT_LT(fighter.transform().position().x, 2.01f);

    // The dying fighter: kinematic and its capsule off; rays pass through, it no longer rests.
    rb.isKinematic = true;
    capsule.SetEnabled(false);
    RaycastHit hit;
    Vector3 p = fighter.transform().position();
    EXPECT_FALSE(Physics::Raycast(world, p + Vector3(-3, 0, 0), Vector3::right(), hit, 2.5f));
}

// Same inputs, same positions: two worlds built and stepped alike agree exactly.
// A crate at rest falls asleep and wakes for each kind of disturbance, then settles again.
TEST_F(PhysicsTest, BodiesSleepAtRestAndWakeWhenDisturbed) {
    GameObject& ground = Box("Ground", {0, -0.5f, 0}, {30, 1, 30});
    GameObject& crate = Box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    auto& rb = crate.AddComponent<Rigidbody>();
    auto settle = [&](const char* after) {
        for (int i = 0; i < 300 && !rb.IsSleeping(); ++i) Steps(1);
        EXPECT_TRUE(rb.IsSleeping()) << "asleep again after " << after;
    };
    settle("being placed");
    Vector3 rest = crate.transform().position();

    rb.AddForce({0, 0, 3}, ForceMode::VelocityChange);
    EXPECT_FALSE(rb.IsSleeping()) << "a push wakes it";
    Steps(1);
    EXPECT_GT(crate.transform().position().z, rest.z) << "and it moves";
    settle("the push");

    rb.SetVelocity({1, 0, 0});
    EXPECT_FALSE(rb.IsSleeping()) << "a velocity wakes it";
    settle("the velocity");

    crate.transform().SetPosition(crate.transform().position() + Vector3(2, 0, 0));
    Steps(1);
    EXPECT_FALSE(rb.IsSleeping()) << "a teleport wakes it";
    settle("the teleport");

    Vector3 p = crate.transform().position();
    Ball("Ball", p + Vector3(0, 3, 0), 0.3f);
    Steps(40);
    EXPECT_FALSE(rb.IsSleeping()) << "a ball landing on it wakes it";
    settle("the ball");

    rb.Sleep();
    EXPECT_TRUE(rb.IsSleeping());
    rb.WakeUp();
    EXPECT_FALSE(rb.IsSleeping());
    settle("waking up");

    // The ground it sleeps on goes away: it falls.
    float y = crate.transform().position().y;
    ground.GetComponent<BoxCollider>()->SetEnabled(false);
    Steps(20);
    EXPECT_LT(crate.transform().position().y, y - 0.5f) << "it falls once its ground is gone";
}

// A mover walking into a sleeping crate wakes it (game code then pushes it from its hit callback).
TEST_F(PhysicsTest, AMoverWakesTheSleepingBodyItRunsInto) {
    Box("Ground", {0, -0.5f, 0}, {30, 1, 30});
    GameObject& crate = Box("Crate", {2, 0.5f, 0}, {1, 1, 1});
    auto& rb = crate.AddComponent<Rigidbody>();
    Steps(200);
    ASSERT_TRUE(rb.IsSleeping());
    CharacterController& cc = Mover("Walker", {0, 0.1f, 0});
    for (int i = 0; i < 30 && rb.IsSleeping(); ++i) {
        cc.Move(Vector3(3, -2, 0) * kStep);
        Steps(1);
    }
    EXPECT_FALSE(rb.IsSleeping());
}

// Friction and bounciness come from both colliders in contact: the average friction and the larger
// bounciness.
TEST_F(PhysicsTest, FrictionAndBouncinessPerCollider) {
    struct Slide {
        float crateFriction, floorFriction;
        float minDistance, maxDistance;  // slid in two seconds from 4 units/s
    };
    const Slide slides[] = {{0, 0, 7.5f, 8.5f}, {0.6f, 0.6f, 1.0f, 1.8f}, {0, 1.2f, 1.0f, 1.8f}, {0.9f, 0.9f, 0.6f, 1.1f}};
    float z = 0;
    std::vector<GameObject*> crates;
    for (const Slide& c : slides) {
        Box("Floor", {0, -0.5f, z}, {40, 1, 3}).GetComponent<BoxCollider>()->friction = c.floorFriction;
        GameObject& crate = Box("Crate", {-10, 0.5f, z}, {1, 1, 1});
        crates.push_back(&crate);
        crate.GetComponent<BoxCollider>()->friction = c.crateFriction;
        crate.AddComponent<Rigidbody>().SetVelocity({4, 0, 0});
        z += 5;
    }
    const float bounces[] = {0, 0.8f};
    std::vector<GameObject*> balls;
    for (float b : bounces) {
        Box("Floor", {0, -0.5f, z}, {3, 1, 3});  // the floor keeps the default: no bounce
        GameObject& ball = Ball("Ball", {0, 3, z}, 0.5f);
        ball.GetComponent<SphereCollider>()->bounciness = b;
        balls.push_back(&ball);
        z += 5;
    }
    std::vector<float> peak(balls.size(), 0.0f);
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        for (size_t k = 0; k < balls.size(); ++k) {
            Rigidbody* rb = balls[k]->GetComponent<Rigidbody>();
            // The highest point after the first bounce (rising after having touched down).
            if (rb->velocity().y > 0 && balls[k]->transform().position().y > peak[k]) peak[k] = balls[k]->transform().position().y;
        }
    }
    for (size_t k = 0; k < crates.size(); ++k) {
        const Slide& c = slides[k];
        float slid = crates[k]->transform().position().x + 10;
        EXPECT_GE(slid, c.minDistance) << c.crateFriction << " on " << c.floorFriction;
        EXPECT_LE(slid, c.maxDistance) << c.crateFriction << " on " << c.floorFriction;
    }
    EXPECT_LT(peak[0], 0.7f) << "no bounce";
    EXPECT_GT(peak[1], 1.5f) << "a bouncy ball bounces on a plain floor";
}

TEST(PhysicsDeterminism, SameInputsSamePositionsAfter1000Steps) {
    auto run = [](std::vector<Vector3>& out) {
        World world;
        auto box = [&](Vector3 p, Vector3 s, Quaternion r = Quaternion::identity()) -> GameObject& {
            GameObject& g = world.CreateGameObject("Box");
            g.transform().SetPositionAndRotation(p, r);
            g.AddComponent<BoxCollider>().SetSize(s);
            return g;
        };
        box({0, -0.5f, 0}, {40, 1, 40});
        box({0, 1, 0}, {4, 0.5f, 4}, Quaternion::Euler(10, 20, 5));
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 12; ++i) {
            GameObject& g = world.CreateGameObject("Body");
            g.transform().SetPosition({float(i % 4) * 0.9f - 1.3f, 4.0f + float(i) * 0.7f, float(i / 4) * 0.8f - 0.8f});
            if (i % 2) g.AddComponent<SphereCollider>().SetRadius(0.4f);
            else g.AddComponent<BoxCollider>().SetSize({0.7f, 0.7f, 0.7f});
            bodies.push_back(&g.AddComponent<Rigidbody>());
        }
        GameObject& m = world.CreateGameObject("Mover");
        m.transform().SetPosition({-6, 0.2f, 0});
        auto& cc = m.AddComponent<CharacterController>();
        cc.SetCenter({0, 1, 0});
        for (int step = 0; step < 1000; ++step) {
            float a = float(step) * 0.01f;
            cc.Move(Vector3(std::cos(a) * 4, -5, std::sin(a * 1.3f) * 4) * 0.02f);
            if (step % 50 == 0) bodies[size_t(step / 50) % bodies.size()]->AddForce({30, 200, 0}, ForceMode::Force);
            world.Step(0.02f);
        }
        for (Rigidbody* rb : bodies) out.push_back(rb->transform().position());
        out.push_back(m.transform().position());
    };
    std::vector<Vector3> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x) << i;
        EXPECT_EQ(first[i].y, second[i].y) << i;
        EXPECT_EQ(first[i].z, second[i].z) << i;
    }
}

}  // namespace engine::test
