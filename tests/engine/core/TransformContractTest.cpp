// Transform hierarchy and the vector maths the game leans on, against values worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// A parent at (10, 0, 0), turned 90 degrees about Y and scaled 2: local +Z maps to world +X, doubled.
Transform& TurnedParent(World& world) {
    // CreateGameObject hands back a reference, so the transform stays owned on the world's side
    // and the world must outlive what this returns.
    Transform& p = world.CreateGameObject("Parent").transform();
    p.SetPosition({10, 0, 0});
    // The same turn that sends +Z to +X sends +X to -Z, which is where the negative z values in
    // the expectations come from.
    p.SetRotation(Quaternion::Euler(0, 90, 0));
    p.SetLocalScale({2, 2, 2});
    return p;
}

}  // namespace

// Both modes run against one parent, with the child given the same world pose before each
// SetParent, so the differences come from the flag alone.
TEST(TransformContract, SetParentKeepsTheWorldPoseOnlyWhenAsked) {
    World world;
    Transform& parent = TurnedParent(world);
    for (bool stays : {true, false}) {
        Transform& child = world.CreateGameObject("Child").transform();
        child.SetPosition({10, 0, 4});
        child.SetRotation(Quaternion::identity());
        child.SetParent(&parent, stays);
        if (stays) {
            EXPECT_TRUE(child.position() == Vector3(10, 0, 4));
            EXPECT_TRUE(child.rotation() == Quaternion::identity());
            // The child sits (0, 0, 4) from the parent. Undoing the 90 degree turn gives (-4, 0,
            // 0), and dividing by the scale of 2 gives (-2, 0, 0).
            EXPECT_TRUE(child.localPosition() == Vector3(-2, 0, 0)) << "4 units along world +Z is local -X, halved";
            // Keeping the world scale at 1 under a parent scaled 2 means the local scale has to
            // drop to 0.5.
            EXPECT_TRUE(child.lossyScale() == Vector3(1, 1, 1));
        } else {
            EXPECT_TRUE(child.localPosition() == Vector3(10, 0, 4)) << "the local values are kept as they were";
            // Scale, then turn, then move: (10, 0, 4) doubles to (20, 0, 8), turns to (8, 0, -20),
            // and adding the parent's (10, 0, 0) gives (18, 0, -20).
            EXPECT_TRUE(child.position() == Vector3(18, 0, -20));
            EXPECT_TRUE(child.rotation() == Quaternion::Euler(0, 90, 0));
            EXPECT_TRUE(child.lossyScale() == Vector3(2, 2, 2));
        }
        // Removes this pass's child at once, so the second pass starts with a parent that has no
        // children.
        world.DestroyImmediate(&child.gameObject());
    }
}

TEST(TransformContract, PointsMapBetweenLocalAndWorldSpace) {
    World world;
    Transform& parent = TurnedParent(world);
    Transform& child = world.CreateGameObject("Child", &parent).transform();
    child.SetLocalPosition({0, 0, 1});
    child.SetLocalScale({1, 3, 1});
    // Local (0, 0, 1) doubles and turns into world (2, 0, 0), then the parent's x of 10 is added.
    EXPECT_TRUE(child.position() == Vector3(12, 0, 0));
    EXPECT_TRUE(child.lossyScale() == Vector3(2, 6, 2));
    EXPECT_TRUE(parent.TransformPoint({1, 1, 1}) == Vector3(12, 2, -2));
    EXPECT_TRUE(parent.InverseTransformPoint({12, 2, -2}) == Vector3(1, 1, 1));
    // The child's own y scale of 3 times the parent's 2 stretches one local unit to 6, starting
    // from the child's position (12, 0, 0).
    EXPECT_TRUE(child.TransformPoint({0, 1, 0}) == Vector3(12, 6, 0));
    EXPECT_TRUE(child.InverseTransformPoint({12, 6, 0}) == Vector3(0, 1, 0));
    // A direction ignores scale: forward keeps length 1 although the parent doubles distances.
    EXPECT_TRUE(child.forward() == Vector3(1, 0, 0));
}

TEST(TransformContract, SiblingOrderFollowsParentingAndTheSiblingCalls) {
    World world;
    Transform& parent = world.CreateGameObject("P").transform();
    Transform& a = world.CreateGameObject("A", &parent).transform();
    Transform& b = world.CreateGameObject("B", &parent).transform();
    Transform& c = world.CreateGameObject("C", &parent).transform();
    // Reads the children afresh on each call and joins their one-letter names, so a whole sibling
    // order compares as one string.
    auto order = [&] {
        std::string s;
        for (int i = 0; i < parent.childCount(); ++i) s += parent.GetChild(i).name();
        return s;
    };
    EXPECT_EQ(order(), "ABC");
    c.SetAsFirstSibling();
    EXPECT_EQ(order(), "CAB");
    c.SetAsLastSibling();
    EXPECT_EQ(order(), "ABC");
    // The index counts positions after the move: taking A out of ABC leaves BC, and putting it
    // back at 1 gives BAC.
    a.SetSiblingIndex(1);
    EXPECT_EQ(order(), "BAC");
    EXPECT_EQ(a.GetSiblingIndex(), 1);
    // Detaching closes the gap, so A and C keep their relative order.
    b.SetParent(nullptr);
    EXPECT_EQ(order(), "AC");
    b.SetParent(&parent);
    EXPECT_EQ(order(), "ACB") << "a new child goes last";
    EXPECT_EQ(&c.root(), &parent);
    EXPECT_EQ(parent.Find("C"), &c);
}

TEST(MathContract, VectorEqualityIsWithinATenthOfAThousandthOfAUnit) {
    // Squared distance below 1e-10: about 1e-5 units apart.
    EXPECT_TRUE(Vector3(1, 2, 3) == Vector3(1, 2, 3.000005f));
    // A gap of 1e-4 squares to 1e-8, a hundred times the limit.
    EXPECT_FALSE(Vector3(1, 2, 3) == Vector3(1, 2, 3.0001f));
    // 3e-5 squares to 9e-10, still nine times the limit, which pins the threshold more tightly
    // than the 1e-4 pairs do.
    EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(0.00003f, 0, 0));
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1.000005f, 2));
    EXPECT_FALSE(Vector2(1, 2) == Vector2(1.0001f, 2));
}

TEST(MathContract, AnglesAndRotationsBetweenDirections) {
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {-1, 0, 0}), 180.0f, 1e-3f);
    EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {1, 1, 0}), 45.0f, 1e-3f);
    // Lengths 2 and 5 along one direction show that the angle does not depend on length.
    EXPECT_NEAR(Vector3::Angle({2, 0, 0}, {5, 0, 0}), 0.0f, 1e-3f);

    struct Case { Vector3 from, to; };
    // The third pair points in opposite directions, where the cross product is zero and gives no
    // axis. Many half turns would be right there, so the test checks where the vector lands and
    // not the quaternion itself.
    for (auto c : {Case{{0, 0, 1}, {1, 0, 0}}, Case{{0, 1, 0}, {0, 0, 3}}, Case{{1, 0, 0}, {-1, 0, 0}},
                   Case{{1, 2, 3}, {-2, 0.5f, 1}}}) {
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        // Both sides are normalized because a rotation cannot change length: {0, 0, 3} can be
        // matched in direction only.
        EXPECT_TRUE(q * c.from.normalized() == c.to.normalized()) << c.to.x << "," << c.to.y << "," << c.to.z;
    }
    EXPECT_TRUE(Quaternion::FromToRotation({0, 0, 1}, {1, 0, 0}) == Quaternion::Euler(0, 90, 0));

    Quaternion a = Quaternion::identity(), b = Quaternion::Euler(0, 90, 0);
    EXPECT_TRUE(Quaternion::Slerp(a, b, 0.5f) == Quaternion::Euler(0, 45, 0));
    EXPECT_TRUE(Quaternion::Slerp(a, b, 0.25f) == Quaternion::Euler(0, 22.5f, 0));
    EXPECT_TRUE(Quaternion::Slerp(a, b, 2.0f) == b) << "t is clamped";
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Euler(0, 0, 60)), 60.0f, 1e-2f);
}

// The same v goes into each step so the motion can carry its speed on. 300 steps of 1/60 s are 5
// s, many times the 0.2 s smoothing time, so the angle has settled by the end.
TEST(MathContract, SmoothDampAngleTakesTheShortWayRound) {
    float v = 0, angle = 350;
    float lowest = angle;
    for (int i = 0; i < 300; ++i) {
        angle = Mathf::SmoothDampAngle(angle, 10, v, 0.2f, 1.0f / 60.0f);
        lowest = std::min(lowest, angle);
    }
    // Turning up through 360 may end near 370 instead of 10. DeltaAngle treats the two as equal,
    // where a plain subtraction would be off by a full turn.
    EXPECT_NEAR(Mathf::DeltaAngle(angle, 10), 0.0f, 1e-2f);
    EXPECT_GE(lowest, 350.0f) << "from 350 to 10 it turns up through 360, never back down through 180";
}

TEST(MathContract, BoundsContainTheirFacesAndNothingBeyond) {
    Bounds b({1, 0, 0}, {2, 4, 6});  // x 0..2, y -2..2, z -3..3
    struct Case { Vector3 p; bool inside; };
    // Points exactly on a face or corner count as inside, and 0.01 past a face is already outside.
    for (auto c : {Case{{1, 0, 0}, true}, Case{{0, -2, -3}, true}, Case{{2, 2, 3}, true}, Case{{2.01f, 0, 0}, false},
                   Case{{1, -2.01f, 0}, false}, Case{{1, 0, 3.01f}, false}, Case{{-0.01f, 0, 0}, false}})
        EXPECT_EQ(b.Contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
}
