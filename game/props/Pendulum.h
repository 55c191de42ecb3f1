// game/props/Pendulum.h — swings its object about a local axis through its pivot (a hammer on an arm,
// a bar sweeping across the path): angle = amplitude × sin(2π (t / period + phase)), on scaled game
// time, so it stops with the game and every run sees the same swing at the same moment.
//
// Children ride along: a "Trap" volume on the swinging end hurts where the end is drawn.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class Pendulum final : public engine::Behaviour {
public:
    engine::Vector3 axis{0, 0, 1};  // local, of the rest pose
    float amplitude = 60;           // degrees either side of the rest pose
    float period = 2.5f;            // seconds of a full swing there and back [Limit: >= 0.1]
    float phase = 0;                // share of a swing already run at time 0 (0..1)
    float angle = 0;                // output: degrees from the rest pose now

protected:
    void Start() override;
    void Update() override;

private:
    engine::Quaternion rest_;
};
