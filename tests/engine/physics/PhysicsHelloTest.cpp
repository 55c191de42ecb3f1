// The physics service in one example: a ball dropped on the ground, a trigger, a ray and a mover.
#include "tests/engine/physics/PhysicsTestUtil.h"

namespace engine::test {

TEST_F(PhysicsTest, HelloBallFallsOntoTheGroundAndReportsTheContact) {
    GameObject& ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& ball = Ball("Ball", {0, 3, 0}, 0.5f);
    auto& log = ball.AddComponent<ContactLog>();
    auto& groundLog = ground.AddComponent<ContactLog>();

    Steps(150);

    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    EXPECT_EQ(log.Count("CollisionEnter:Ground"), 1);
    EXPECT_EQ(groundLog.Count("CollisionEnter:Ball"), 1);
    ASSERT_FALSE(log.firstNormals.empty());
    EXPECT_GT(log.firstNormals[0].y, 0.9f);       // from the ground towards the ball
    EXPECT_LT(groundLog.firstNormals[0].y, -0.9f);  // from the ball towards the ground

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(world, {0, 10, 0}, Vector3::down(), hit, 20));
    EXPECT_EQ(hit.collider->name(), "Ball");
    EXPECT_NEAR(hit.point.y, 1.0f, 0.05f);
    EXPECT_GT(hit.normal.y, 0.99f);
}

TEST_F(PhysicsTest, HelloMoverWalksAndStandsOnTheGround) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    CharacterController& cc = Mover("Player", {0, 0.5f, 0});
    Walk(cc, {3, 0, 0}, 50);
    EXPECT_TRUE(cc.isGrounded());
    Vector3 p = cc.transform().position();
    EXPECT_NEAR(p.x, 3.0f, 0.01f);
    EXPECT_NEAR(p.y, cc.skinWidth, 0.01f);  // the skin keeps the capsule just above the ground
}

}  // namespace engine::test
