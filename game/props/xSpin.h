// game/props/xSpin.h — turns its object about one of its own axes at a set speed.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

class xSpin final : public engine::Behaviour {
public:
    enum class DirRotate : int32_t { X = 0, Y = 1, Z = 2 };

    float rotationSpeed = 10;      // degrees/s
    DirRotate dir = DirRotate::X;  // the axis, read when first started
    engine::Vector3 vector3ToRotate;  // the unit axis of dir, set when first started

protected:
    void Start() override;
    void Update() override;
};
namespace engine {
FOAM_ENUM_VALUES(::xSpin::DirRotate, X, Y, Z)
}  // namespace engine
