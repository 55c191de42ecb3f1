// engine/tween/Ease.h — the easing curves of tweens (the standard Penner set).
//
// An easing maps the linear progress t in [0, 1] of a tween to the eased progress; 0 maps to 0 and
// 1 to 1, while Back and Elastic curves leave [0, 1] in between (overshoot). The numbers are part of
// scene files (a field of type Ease reads the name, such as "OutBack", or the number): never renumber.
#pragma once

#include <cstdint>
#include <string_view>

#include <nlohmann/json_fwd.hpp>  // the core's data-file type (engine/core/Reflect.h), for scene fields

namespace engine {

enum class Ease : uint8_t {
    Linear = 0,
    InSine = 1, OutSine = 2, InOutSine = 3,
    InQuad = 4, OutQuad = 5, InOutQuad = 6,
    InCubic = 7, OutCubic = 8, InOutCubic = 9,
    InQuart = 10, OutQuart = 11, InOutQuart = 12,
    InQuint = 13, OutQuint = 14, InOutQuint = 15,
    InExpo = 16, OutExpo = 17, InOutExpo = 18,
    InCirc = 19, OutCirc = 20, InOutCirc = 21,
    InElastic = 22, OutElastic = 23, InOutElastic = 24,
    InBack = 25, OutBack = 26, InOutBack = 27,
    InBounce = 28, OutBounce = 29, InOutBounce = 30,
};
constexpr int kEaseCount = 31;

constexpr float kDefaultOvershoot = 1.70158f;  // Back curves: about 10 % overshoot
constexpr float kDefaultElasticPeriod = 0.3f;  // Elastic curves: fraction of the tween per oscillation

// Eased progress for linear progress t (clamped to [0, 1]). `overshoot` shapes Back curves; for
// Elastic curves it is the amplitude (values below 1 count as 1) and `period` the oscillation period.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = kDefaultElasticPeriod);

std::string_view EaseName(Ease ease);                // "OutBack"; "" for an out-of-range value
bool EaseFromName(std::string_view name, Ease& out);  // exact names as above; false leaves out untouched

// Scene-file fields of type Ease read a name ("OutBack") or a number and are written as the name.
template <typename T, typename Enable>
struct FieldTraits;
class ReadContext;
class WriteContext;
template <>
struct FieldTraits<Ease, void> {
    static bool Read(Ease& v, const nlohmann::json& j, ReadContext& ctx);
    static nlohmann::json Write(const Ease& v, WriteContext& ctx);
};

}  // namespace engine
