/*
 * Checks the number rules game code builds on: rotations, vectors, damping, angles, boxes, random
 * ranges and the text form of values. Expected results are literals or are worked out separately,
 * from sines and cosines, single-axis rotations or a formula written out in the test. No test
 * relies on state left by another, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"

using namespace engine;

// Yaw 0 leaves forward at (0, 0, 1) and yaw 90 brings it to (1, 0, 0), which fixes the sign of a
// positive turn.
TEST(Math, EulerYawTurnsForwardTowardsPositiveX) {
    for (float a : {0.0f, 30.0f, 90.0f, 180.0f, 270.0f}) {
        Vector3 f = Quaternion::Euler(0, a, 0) * Vector3::forward();
        EXPECT_NEAR(f.x, std::sin(a * Mathf::Deg2Rad), 1e-5f) << a;
        EXPECT_NEAR(f.z, std::cos(a * Mathf::Deg2Rad), 1e-5f) << a;
    }
}

TEST(Math, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(30, 40, 50);
    // A product of quaternions acts on a vector from right to left, so the 50 degrees about
    // forward come first.
    Quaternion manual = Quaternion::AngleAxis(40, Vector3::up()) * Quaternion::AngleAxis(30, Vector3::right()) *
                        Quaternion::AngleAxis(50, Vector3::forward());
    EXPECT_TRUE(q == manual);
}

TEST(Math, EulerAnglesRoundTripIntoZeroTo360) {
    struct Case { Vector3 in, out; };
    for (auto c : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, -20, -30}, {350, 340, 330}},
                   Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 180, 0}, {45, 180, 0}}}) {
        Vector3 e = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // The difference is taken around the circle, so 359.9999 counts as close to 0. The two
            // checks below then pin the range itself.
            float d = std::fabs(Mathf::DeltaAngle(e[i], c.out[i]));
            EXPECT_LT(d, 1e-3f) << "axis " << i << " of " << c.in.x << "," << c.in.y << "," << c.in.z;
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Math, LookRotationFacesTheDirection) {
    Vector3 d = Vector3(1, 0, 1).normalized();
    Quaternion q = Quaternion::LookRotation(d);
    EXPECT_TRUE(q * Vector3::forward() == d);
    EXPECT_NEAR(q.eulerAngles().y, 45.0f, 1e-3f);
}

TEST(Math, NormalizeBelowEpsilonIsZero) {
    // A vector this short has no dependable direction, so the result is zero and not a unit
    // vector.
    EXPECT_TRUE(Vector3::Normalize({1e-6f, 0, 0}) == Vector3::zero());
    EXPECT_TRUE(Vector3::Normalize({0, 3, 4}) == Vector3(0, 0.6f, 0.8f));
}

TEST(Math, SmoothDampFollowsTheCriticallyDampedFormula) {
    // One step by hand: omega = 2 / 0.12, x = omega * dt, e = 1 / (1 + x + 0.48x² + 0.235x³).
    float velocity = 0;
    // velocity is both input and output: each call updates it, and the next call needs that value.
    float out = Mathf::SmoothDamp(0, 90, velocity, 0.12f, 1.0f / 60.0f);
    float omega = 2.0f / 0.12f, x = omega / 60.0f;
    float e = 1.0f / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    // The start velocity is 0 and the change is 0 - 90, so temp = 16.67 * -90 / 60 = -25. With x =
    // 0.278 and e = 0.758 the first step lands near 2.87.
    float temp = (omega * -90.0f) / 60.0f;
    EXPECT_NEAR(out, 90.0f + (-90.0f + temp) * e, 1e-4f);
    EXPECT_NEAR(velocity, (0 - omega * temp) * e, 1e-3f);
    // Converges without overshoot.
    for (int i = 0; i < 600; ++i) out = Mathf::SmoothDamp(out, 90, velocity, 0.12f, 1.0f / 60.0f);
    EXPECT_NEAR(out, 90.0f, 1e-3f);
}

TEST(Math, AngleHelpers) {
    // The result is the short way round with its sign: from 350 to 10 is +20, across the wrap.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-30, 360), 330);
    // Halves go to the even neighbour, so 2.5 and 3.5 round in different directions.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 2);
    EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
    EXPECT_EQ(Mathf::RoundToInt(-2.5f), -2);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
}

TEST(Math, BoundsClosestPointAndEncapsulate) {
    // The second argument is the full size, so this box runs from -1 to 1 on each axis.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.ClosestPoint({5, 0.5f, -3}) == Vector3(1, 0.5f, -1));
    EXPECT_TRUE(b.ClosestPoint({0.2f, 0.3f, 0.4f}) == Vector3(0.2f, 0.3f, 0.4f));
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(b.max() == Vector3(3, 1, 1));
    // Expand adds to the whole size, not to each side: (4, 2, 2) becomes (6, 4, 4).
    b.Expand(2);
    EXPECT_TRUE(b.size() == Vector3(6, 4, 4));
}

TEST(Random, RangesFollowTheGameRules) {
    Random r(42);
    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 6);
        sawLow |= v == 3;
        sawHigh |= v == 5;
        float f = r.Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh) << "the highest value below the exclusive bound is drawn too";
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(r.Range(5, 5), 5);
    EXPECT_EQ(r.Range(7, 2), 7);
    Random a(9), b(9);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
}

TEST(Text, ValueTextRules) {
    EXPECT_EQ(text::Bool(true), "True");
    EXPECT_EQ(text::Bool(false), "False");
    struct Case { double v; const char* s; };
    // Digits beyond double's dependable precision are dropped, and the exponent has at least two
    // digits.
    for (auto c : {Case{250, "250"}, Case{1.5, "1.5"}, Case{0.1, "0.1"}, Case{-3.25, "-3.25"}, Case{1e16, "1E+16"},
                   Case{123456789012345.0, "123456789012345"}, Case{0.30000000000000004, "0.3"}, Case{0, "0"},
                   Case{1e-5, "1E-05"}, Case{0.0001, "0.0001"}})
        EXPECT_EQ(text::Double(c.v), c.s) << c.v;
    // D2 pads to two digits but never cuts longer numbers.
    EXPECT_EQ(text::D2(5), "05");
    EXPECT_EQ(text::D2(12), "12");
    EXPECT_EQ(text::D2(123), "123");
    // Only numbered placeholders are replaced; {x} passes through untouched.
    EXPECT_EQ(text::FormatIndexed("<color=#FF0000>{0}</color> {1} {x}", {"a", "b"}), "<color=#FF0000>a</color> b {x}");
}
