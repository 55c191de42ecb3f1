// game/props/PlatformMover.h — a platform that slides to and fro between where it stands and `travel`
// away, easing into each end and resting there, and carries the characters standing on it.
//
// The cycle runs on scaled game time: rest at the start, ease over to the far end, rest, ease back.
// A character counts as standing on it when its mover is grounded, its capsule overlaps a thin box over
// the platform's collider top and its middle is over that top. The platform's object wants a BoxCollider (its top is what is
// ridden) and a kinematic Rigidbody, so bodies that meet it are pushed.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Collider;
}

class PlatformMover final : public engine::Behaviour {
public:
    static constexpr float RideHeight = 0.4f;  // units above the top within which a rider is found

    // The share of the way to the far end at `cycle` (cycles since start; only the fraction counts),
    // for a round trip of `period` seconds resting `rest` seconds at each end. 0..1.
    static float Offset(double cycle, float period, float rest);

    engine::Vector3 travel{0, 0, 6};  // world units from the start to the far end
    float period = 6;                 // seconds there and back, rests included [Limit: >= 0.2]
    float rest = 1;                   // seconds held at each end [Limit: 0 .. period / 2 - 0.1]
    float phase = 0;                  // share of a cycle already run at time 0 (0..1)
    float offset = 0;                 // output: where it is, 0 at the start and 1 at the far end

protected:
    void Start() override;
    void Update() override;

private:
    engine::Vector3 origin_;
    std::vector<engine::Collider*> overlaps_;  // reused every frame
};
