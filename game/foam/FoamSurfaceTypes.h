// game/foam/FoamSurfaceTypes.h — the values the player's foam-surface machinery keeps: what kind a
// surface is, one candidate surface found under the feet, the grid cell of the surface index, and
// what is remembered about a surface once it has been touched (its rest pose and animation state).
// ControlPlayer names them as its nested types (ControlPlayer::FoamSurfaceEntry, ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

class FoamSurfaceObject;

enum class FoamSurfaceKind : int32_t { None = 0, BubbleWrap = 1, Keyboard = 2 };

// One candidate surface: a single bubble or key.
struct FoamSurfaceEntry {
    engine::Ref<engine::Transform> transform;       // the animated root of the surface
    engine::Ref<engine::Renderer> renderer;         // gives the surface's world bounds
    engine::Ref<FoamSurfaceObject> surfaceObject;   // empty for surfaces known by name only
    FoamSurfaceKind kind = FoamSurfaceKind::None;
};

// A cell of the 2 × 2 world-unit surface grid: x from world x, y from world z.
struct FoamSurfaceCell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FoamSurfaceCell&) const = default;
};

struct FoamSurfaceCellHash {
    size_t operator()(const FoamSurfaceCell& c) const {
        uint64_t k = (static_cast<uint64_t>(static_cast<uint32_t>(c.x)) << 32) | static_cast<uint32_t>(c.y);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }
};

// What is remembered about one touched surface. Created on first use, kept until the surface index is
// rebuilt for another scene.
struct FoamSurfaceState {
    engine::Vector3 originalLocalPosition;
    engine::Vector3 originalLocalScale = engine::Vector3::one();
    engine::Vector3 originalWorldPosition;
    engine::Bounds originalWorldBounds;
    bool hasOriginalWorldBounds = false;
    engine::Ref<FoamSurfaceObject> surfaceObject;
    engine::Ref<engine::Transform> flattenedTransform;  // the hidden flat model shown while popped
    engine::Vector3 flattenedOriginalLocalPosition;
    engine::Quaternion flattenedOriginalLocalRotation = engine::Quaternion::identity();
    engine::Vector3 flattenedOriginalLocalScale = engine::Vector3::one();
    std::vector<engine::Ref<engine::Renderer>> originalRenderers;  // every renderer under the surface
    bool bubblePopped = false;
    bool keyboardPressed = false;
    engine::Tween animationTween;  // the running pop (or press) timeline
    engine::Tween recoverTween;    // the pending recovery wait, or the recovery / release timeline

    // The surface this state belongs to: a state whose surface was destroyed is not reused when a new
    // object takes its address.
    engine::Ref<engine::Transform> surface;
    // The pose of the current pop, where recovery starts from.
    engine::Vector3 poppedLocalPosition;
    engine::Vector3 poppedLocalScale = engine::Vector3::one();
};
