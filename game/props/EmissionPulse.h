// game/props/EmissionPulse.h — makes its object's material glow in and out: the emission blends from
// `low` to `high` and back every `period` seconds (a hazard floor throbbing, a coin glinting).
//
// It edits the renderer's own material copy, so objects sharing the material stay as they are. Runs
// on scaled game time, while the object is active.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Renderer.h"

class EmissionPulse final : public engine::Behaviour {
public:
    // 0 at the start of a cycle, 1 half way, back to 0 at its end (a smooth cosine); `cycle` in cycles.
    static float Level(double cycle);

    engine::Color low = engine::Color::black();   // emission at the bottom of the pulse
    engine::Color high{0.5f, 0.1f, 0.1f, 1};      // emission at the top
    float period = 1.5f;                          // seconds [Limit: >= 0.05]
    float phase = 0;                              // share of a cycle already run at time 0 (0..1)
    float sharpness = 1;                          // > 1 keeps it low longer and flashes briefly (a glint)

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Renderer> renderer_;  // the object's own, or the first below it
};
