// game/props/Rotation_script.h — turns its object about its own axes every frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Rotation_script final : public engine::Behaviour {
public:
    engine::Vector3 _rotation;  // degrees/s about the object's own axes

protected:
    void Update() override;
};
