// engine/ui/Canvas.h — the root of a screen-space UI: maps reference pixels to screen pixels.
//
// engine/ui owns the on-screen interface: canvases, rect transforms, images, texts, buttons, toggles,
// sliders, canvas groups, the event system that routes pointers to them, and the on-screen joystick.
// It promises a UiDrawList each frame (UiSystem::drawList(), back to front, screen pixels) and pointer
// events in the order press → (begin drag → drag…) → release → click, before the frame's Update.
//
// A canvas at the root of a hierarchy covers the whole screen. With ScaleWithScreenSize its units are
// pixels of `referenceResolution`: the scale is blended between the width ratio and the height ratio
// in log space by `matchWidthOrHeight` (0 follows the width, 1 the height), so a layout made for
// 1920×1080 keeps its proportions on any screen. `minScale` puts a floor under that blend: on a small
// screen the layout stops shrinking there, so labels and buttons stay big enough to read and hit, and
// the canvas spans fewer reference pixels than `referenceResolution` (a layout must fit that smaller
// canvas). Canvases draw in ascending `sortingOrder` (equal
// orders in the order they were enabled); a canvas under another canvas is part of that one.
//
// A canvas in WorldSpace mode stands in the world instead: its Transform places, turns and scales it
// (a canvas of sizeDelta 400×100 with local scale 0.01 is 4×1 world units), its rectangle is its
// RectTransform's sizeDelta around its pivot, and it is drawn in the 3D pass with depth testing, its
// face seen by a camera looking along the canvas's forward (+Z), text reading left to right. It takes
// no pointer events.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas final : public Behaviour {
public:
    enum class ScaleMode : uint8_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class RenderMode : uint8_t { ScreenSpaceOverlay = 0, WorldSpace = 2 };

    // Screen pixels per canvas unit for a screen of this size.
    float ScaleFor(Vector2 screenSize) const;
    float scaleFactorInUse() const { return scaleInUse_; }
    bool isRootCanvas() const;
    // A root canvas in WorldSpace mode (a nested canvas follows its root).
    bool isWorldSpace() const { return renderMode == RenderMode::WorldSpace && isRootCanvas(); }

    // Places the canvas over the screen and lays out every rectangle under it.
    void LayoutTree();

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1920, 1080};  // [Limit: > 0] reference pixels
    float matchWidthOrHeight = 0.5f;          // [Limit: 0..1]
    float minScale = 0;                       // ScaleWithScreenSize: least screen pixels per unit; 0 = none
    float scaleFactor = 1;                    // ConstantPixelSize: screen pixels per unit [Limit: > 0]
    int sortingOrder = 0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleInUse_ = 1;
};
FOAM_ENUM_VALUES(Canvas::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
FOAM_ENUM_VALUES(Canvas::RenderMode, ScreenSpaceOverlay, WorldSpace)

}  // namespace engine
