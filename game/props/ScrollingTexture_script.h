// game/props/ScrollingTexture_script.h — slides the texture of its object's own material (water,
// belts, arrows): the offset is the time since start times the scroll speeds.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

class ScrollingTexture_script final : public engine::Behaviour {
public:
    float ScrollX = 0;      // texture repeats per second
    float ScrollY = -0.2f;  // texture repeats per second

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Renderer> renderer_;  // the object's own renderer, found when first started
};
