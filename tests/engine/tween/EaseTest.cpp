/*
 * Checks the easing curves through EvaluateEase, then their names and how they are read from scene
 * data. Tables pin values at the middle and the quarter points, and a loop up to kEaseCount covers
 * end points, clamping and the round trip through names. The last test passes JSON to
 * FieldTraits<Ease>::Read with a stub context that collects the error messages.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Reflect.h"
#include "engine/tween/Ease.h"

using namespace engine;

TEST(Ease, ValuesAtKnownPoints) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Expected values follow from the formulas: InOutQuad at 0.75 is 1 - 2 × 0.25² = 0.875, and
    // OutExpo at 0.5 is 1 - 2^-5 = 0.96875.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},        {Ease::InQuad, 0.5f, 0.25f},      {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},  {Ease::InOutQuad, 0.75f, 0.875f}, {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InSine, 0.5f, 0.29289322f}, {Ease::OutSine, 0.5f, 0.70710677f},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutBounce, 0.5f, 0.765625f},
        // Back curves with the standard overshoot 1.70158: a short pull back, about 10 % overshoot.
        {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InBack, 0.5f, -0.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::OutExpo, 0.5f, 0.96875f},   {Ease::InExpo, 0.5f, 0.03125f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(Ease, InOutCurvesAtTheQuarterPoints) {
    // Any curve symmetric about the middle passes at 0, 0.5 and 1; the quarter points tell the curves apart.
    // Each value is the in-curve at 0.5 halved (and mirrored for 0.75).
    struct Case {
        Ease ease;
        float atQuarter;
    };
    const Case cases[] = {
        {Ease::InOutSine, 0.14644661f},  // (1 - cos 45°) / 2
        {Ease::InOutCubic, 0.0625f},     {Ease::InOutQuart, 0.03125f},   {Ease::InOutQuint, 0.015625f},
        {Ease::InOutExpo, 0.015625f},    // 2^-5 / 2
        {Ease::InOutCirc, 0.0669873f},   // (1 - sqrt(0.75)) / 2
        {Ease::InOutBounce, 0.1171875f}, // (1 - OutBounce(0.5)) / 2
        {Ease::InOutBack, -0.0996818f},  // overshoot 1.70158 × 1.525 = 2.5949095: dips about 10 % below
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EvaluateEase(c.ease, 0.25f), c.atQuarter, 1e-5f) << EaseName(c.ease);
        // The second half mirrors the first, so InOutBack, at -0.0997 on the first quarter, must
        // read 1.0997 here.
        EXPECT_NEAR(EvaluateEase(c.ease, 0.75f), 1 - c.atQuarter, 1e-5f) << EaseName(c.ease);
    }
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        // The cast needs the enumerators to run from 0 to kEaseCount - 1 without gaps.
        auto e = static_cast<Ease>(i);
        EXPECT_NEAR(EvaluateEase(e, 0), 0, 1e-5f) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, 1), 1, 1e-5f) << EaseName(e);
        EXPECT_NEAR(EvaluateEase(e, -3), 0, 1e-5f) << EaseName(e) << " clamps below";
        Ease back;
        // ASSERT rather than EXPECT, because back has no value to compare if the lookup fails.
        ASSERT_TRUE(EaseFromName(EaseName(e), back));
        EXPECT_EQ(back, e);
    }
}

TEST(Ease, OutBackOvershootsByAboutTenPercentAndOvershootIsAdjustable) {
    float peak = 0;
    // Steps of 0.001 are fine enough for the 1e-3 tolerance, since the curve is nearly flat around
    // its peak.
    for (int i = 0; i <= 1000; ++i) peak = std::max(peak, EvaluateEase(Ease::OutBack, i / 1000.0f));
    EXPECT_NEAR(peak, 1.0998f, 1e-3f);
    // The third argument replaces the default overshoot; with 0 the result is 1 - 0.5³ = 0.875.
    EXPECT_NEAR(EvaluateEase(Ease::OutBack, 0.5f, 0), 0.875f, 1e-6f);  // no overshoot: out-cubic
    EXPECT_GT(EvaluateEase(Ease::OutElastic, 0.1f), 1.0f);
}

namespace {
struct FakeReadContext final : ReadContext {
    std::vector<std::string> errors;
    // Prefixes the inherited path, which lets the test check that a message names the field it
    // came from.
    void Error(const std::string& m) override { errors.push_back(path + ": " + m); }
    void DeferReference(const std::string&, std::function<bool(Object*)>) override {}
    std::shared_ptr<void> LoadAsset(std::type_index, const std::string&) override { return nullptr; }
    World* world() override { return nullptr; }
};
}  // namespace

TEST(Ease, SceneFieldsReadNamesOrNumbersAndRejectTheRest) {
    FakeReadContext ctx;
    ctx.path = "objects[0].components[0].ease";
    Ease e = Ease::Linear;
    EXPECT_TRUE(FieldTraits<Ease>::Read(e, Json("OutBack"), ctx));
    EXPECT_EQ(e, Ease::OutBack);
    // Scene data may hold a curve as a number, so 5 has to keep meaning OutQuad when the enum
    // changes.
    EXPECT_TRUE(FieldTraits<Ease>::Read(e, Json(5), ctx));
    EXPECT_EQ(e, Ease::OutQuad);
    EXPECT_TRUE(ctx.errors.empty());
    EXPECT_FALSE(FieldTraits<Ease>::Read(e, Json("Springy"), ctx));
    EXPECT_FALSE(FieldTraits<Ease>::Read(e, Json(99), ctx));
    // A JSON boolean must not slip through as the number 1.
    EXPECT_FALSE(FieldTraits<Ease>::Read(e, Json(true), ctx));
    EXPECT_EQ(e, Ease::OutQuad);  // untouched by bad values
    // Stops here on a wrong count, as the lines below index into the list.
    ASSERT_EQ(ctx.errors.size(), 3u);
    EXPECT_NE(ctx.errors[0].find("objects[0].components[0].ease"), std::string::npos);
    EXPECT_NE(ctx.errors[0].find("Springy"), std::string::npos);
}
