// engine/render/Light.h — the sun: one directional light shining along its transform's +Z.
//
// The first enabled light registered is used; with none, the RenderService's default sun lights the
// scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Light final : public Behaviour {
public:
    Color color{1.0f, 0.97f, 0.92f, 1};
    float intensity = 1.0f;        // >= 0
    bool shadows = true;
    float shadowStrength = 0.55f;  // 0 no darkening .. 1 black shadows

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
