/*
 * Turns the linear progress of a tween into eased progress, and converts easings to and from the
 * names and numbers used in data files. EvaluateEase clamps its input and then picks a closed
 * formula by enum value; the In and InOut forms of Elastic and Bounce are built by mirroring and
 * halving the two Out helpers. Name lookups in both directions share one table, and the
 * FieldTraits functions sit on top of them. No state is kept between calls.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/core/Math.h"
#include "engine/core/Reflect.h"

namespace engine {

namespace {

// Indexed by the numeric value of Ease, so the order must match the enum: kNames[5] is "OutQuad"
// because OutQuad is 5. Swapping two entries would change what saved names load as.
constexpr std::string_view kNames[kEaseCount] = {
    "Linear",    "InSine",    "OutSine",    "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",  "InOutCubic", "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",    "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic", "OutElastic", "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce", "InOutBounce",
};

// Four parabolas that meet at height 1. Since n equals d * d, the first arc reaches 1 at t = 1 /
// d; the second is centred on 1.5 / d with half-width 0.5 / d, so its edges give 0.25 + 0.75 = 1,
// and the later arcs follow the same pattern.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
    if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Elastic curves with amplitude a (>= 1) and period p: the phase shift s makes the curve pass
// through its end points exactly.
float OutElastic(float t, float a, float p) {
    if (t <= 0) return 0;
    // At t = 1 the decay factor is still 2^-10, about 0.001, so the exact end is returned by hand.
    if (t >= 1) return 1;
    // With a = 1 the shift is p / 4. An amplitude below 1 would leave the domain of asin and give
    // NaN, which is why EvaluateEase raises it to 1 first.
    float s = p / (2 * Mathf::PI) * std::asin(1 / a);
    return a * std::pow(2.0f, -10 * t) * std::sin((t - s) * (2 * Mathf::PI) / p) + 1;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot, float period) {
    // The clamp also keeps the square roots of the Circ curves from getting a negative argument.
    t = Mathf::Clamp01(t);
    const float s = overshoot;
    const float amp = overshoot < 1 ? 1 : overshoot;
    const float per = period > 0 ? period : kDefaultElasticPeriod;
    constexpr float halfPi = Mathf::PI * 0.5f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * halfPi);
        case Ease::OutSine: return std::sin(t * halfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(Mathf::PI * t) - 1);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: { float u = t - 1; return u * u * u + 1; }
        case Ease::InOutCubic: { if (t < 0.5f) return 4 * t * t * t; float u = 2 * t - 2; return 0.5f * u * u * u + 1; }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: { float u = t - 1; return 1 - u * u * u * u; }
        case Ease::InOutQuart: { if (t < 0.5f) return 8 * t * t * t * t; float u = t - 1; return 1 - 8 * u * u * u * u; }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: { float u = t - 1; return u * u * u * u * u + 1; }
        case Ease::InOutQuint: { if (t < 0.5f) return 16 * t * t * t * t * t; float u = 2 * t - 2; return 0.5f * u * u * u * u * u + 1; }
        // The power alone would give 2^-10 instead of 0 at the start, hence the explicit end
        // value.
        case Ease::InExpo: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1));
        case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0) return 0;
            if (t >= 1) return 1;
            return t < 0.5f ? 0.5f * std::pow(2.0f, 20 * t - 10) : 1 - 0.5f * std::pow(2.0f, -20 * t + 10);
        case Ease::InCirc: return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc: { float u = t - 1; return std::sqrt(1 - u * u); }
        case Ease::InOutCirc:
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            { float u = 2 * t - 2; return 0.5f * (std::sqrt(1 - u * u) + 1); }
        case Ease::InElastic: return 1 - OutElastic(1 - t, amp, per);
        case Ease::OutElastic: return OutElastic(t, amp, per);
        case Ease::InOutElastic:
            return t < 0.5f ? 0.5f * (1 - OutElastic(1 - 2 * t, amp, per))
                            : 0.5f * OutElastic(2 * t - 1, amp, per) + 0.5f;
        case Ease::InBack: return t * t * ((s + 1) * t - s);
        case Ease::OutBack: { float u = t - 1; return u * u * ((s + 1) * u + s) + 1; }
        case Ease::InOutBack: {
            // Each half is scaled by 0.5, which would halve the overshoot too; the larger factor
            // makes up for it. With s = 1.70158, k is about 2.595 and the dip stays near 10 %.
            float k = s * 1.525f;
            if (t < 0.5f) { float u = 2 * t; return 0.5f * u * u * ((k + 1) * u - k); }
            float u = 2 * t - 2;
            return 0.5f * (u * u * ((k + 1) * u + k) + 2);
        }
        case Ease::InBounce: return 1 - OutBounce(1 - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1 - OutBounce(1 - 2 * t)) : 0.5f * OutBounce(2 * t - 1) + 0.5f;
    }
    return t;  // an out-of-range value read from data plays linear
}

std::string_view EaseName(Ease ease) {
    auto i = static_cast<size_t>(ease);
    return i < static_cast<size_t>(kEaseCount) ? kNames[i] : std::string_view{};
}

bool EaseFromName(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i)
        if (kNames[i] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

bool FieldTraits<Ease>::Read(Ease& v, const Json& j, ReadContext& ctx) {
    if (j.is_string()) {
        if (EaseFromName(j.get<std::string>(), v)) return true;
        ctx.Error("unknown easing \"" + j.get<std::string>() + "\" (expected a name such as \"OutQuad\")");
        return false;
    }
    double d;
    if (!detail::ReadNumber(j, ctx, d, "an easing name or number")) return false;
    // The number is read as a double so that a fraction such as 2.5 is rejected instead of being
    // cut to 2; NaN fails the floor comparison as well.
    if (d < 0 || d >= kEaseCount || d != std::floor(d)) {
        ctx.Error("easing number out of range 0.." + std::to_string(kEaseCount - 1));
        return false;
    }
    v = static_cast<Ease>(static_cast<int>(d));
    return true;
}

Json FieldTraits<Ease>::Write(const Ease& v, WriteContext&) { return std::string(EaseName(v)); }

}  // namespace engine
