#include "game/props/PlatformMover.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

using namespace engine;

namespace {
float SmoothStep(float t) { return t * t * (3 - 2 * t); }
}  // namespace

float PlatformMover::Offset(double cycle, float period, float rest) {
    // Written so that NaN settings fall back to the limits too.
    if (!(period >= 0.2f)) period = 0.2f;
    if (!(rest >= 0)) rest = 0;
    rest = std::min(rest, period / 2 - 0.1f);
    const float u = static_cast<float>((cycle - std::floor(cycle)) * period);  // seconds into this cycle
    const float move = period / 2 - rest;                                      // seconds of each way
    if (u < rest) return 0;
    if (u < rest + move) return SmoothStep((u - rest) / move);
    if (u < 2 * rest + move) return 1;
    return 1 - SmoothStep(std::min(1.0f, (u - 2 * rest - move) / move));
}

void PlatformMover::Start() { origin_ = transform().position(); }

void PlatformMover::Update() {
    const float p = period >= 0.2f ? period : 0.2f;
    offset = Offset(world().time().timeAsDouble / p + phase, p, rest);
    const Vector3 target = origin_ + travel * offset;
    const Vector3 delta = target - transform().position();
    if (delta.sqrMagnitude() < 1e-12f) return;

    // Riders move first, while the platform's collider still stands where the last physics step put it:
    // going up or sideways nothing is in their way. Going down they keep their height and their own
    // gravity brings them down onto the platform, which is not yet where the sweep would see it.
    if (auto* box = GetComponent<BoxCollider>(); box && box->enabled()) {
        const Bounds b = box->bounds();
        const float top = b.center.y + b.extents.y;
        const Vector3 centre{b.center.x, top + RideHeight / 2, b.center.z};
        const Vector3 half{b.extents.x, RideHeight / 2, b.extents.z};
        Physics::OverlapBox(world(), centre, half, Quaternion::identity(), overlaps_, Physics::AllLayers,
                            QueryTriggerInteraction::Ignore);
        const Vector3 carry{delta.x, std::max(delta.y, 0.0f), delta.z};
        for (Collider* c : overlaps_) {
            auto* rider = dynamic_cast<CharacterController*>(c);
            if (!rider || !rider->isGrounded()) continue;
            // Only a character whose middle is over the top rides: one standing on the pad beside the
            // platform, its capsule just reaching over, is not dragged off along with it.
            const Vector3 middle = rider->bounds().center;
            if (std::fabs(middle.x - b.center.x) > b.extents.x || std::fabs(middle.z - b.center.z) > b.extents.z) continue;
            rider->Move(carry);
        }
    }
    transform().SetPosition(target);
}

FOAM_REFLECT(PlatformMover, travel, period, rest, phase, offset)
