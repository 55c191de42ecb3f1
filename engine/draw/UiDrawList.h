// engine/draw/UiDrawList.h — what the UI asks the renderer to draw this frame, in screen pixels.
//
// The UI module fills one list per frame, back to front (later items are drawn on top); the renderer's
// UI pass draws it. Screen space: origin at the bottom-left corner, x right, y up, in pixels of the
// window (or offscreen target). Canvases that live in the world add one layer each to `worldCanvases`:
// their items are in the canvas's own units (x right, y up, around its pivot) and `localToWorld` places
// them; the renderer draws them in the 3D pass, depth tested against the scene. Nothing here depends on
// a graphics API.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"

namespace engine {

class Texture;  // engine/draw/Texture.h; nullptr draws a plain colour

enum class UiFillMethod : uint8_t { None, Horizontal, Vertical, Radial360 };
enum class TextAnchor : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
FOAM_ENUM_VALUES(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight)

struct UiQuad {
    Rect rect;                       // pixels, axis-aligned before rotation
    float rotationDegrees = 0;       // about the rect's pivot, counter-clockwise
    Vector2 pivot{0.5f, 0.5f};       // normalized within rect
    Color color = Color::white();    // multiplied with the texture; alpha includes canvas-group alpha
    std::shared_ptr<Texture> texture;
    Rect uv{0, 0, 1, 1};
    UiFillMethod fill = UiFillMethod::None;
    float fillAmount = 1;            // 0..1
    int fillOrigin = 0;              // horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right, 2 top, 3 left
    bool fillClockwise = true;
    float cornerRadius = 0;          // pixels; rounded panels and buttons
    bool clipped = false;            // drawn only inside `clip` (a scroll view's viewport)
    Rect clip;                       // same space as rect; ignored for rotated quads
};

struct UiText {
    Rect rect;                       // pixels; the text is laid out inside
    std::string text;                // UTF-8; "<color=#RRGGBB>…</color>", <b>, <size=N> honoured when richText
    float fontSize = 14;             // pixels
    Color color = Color::black();
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;                // wrap at the rect's width (at spaces, or anywhere between CJK glyphs)
    bool bold = false;
    bool clipped = false;            // glyphs are cut at `clip`
    Rect clip;
};

struct UiDrawItem {
    enum class Kind : uint8_t { Quad, Text };
    Kind kind = Kind::Quad;
    UiQuad quad;
    UiText text;
};

// One world-space canvas: its items in canvas units, and where the canvas stands in the world.
struct UiWorldCanvas {
    Matrix4x4 localToWorld;
    std::vector<UiDrawItem> items;
};

struct UiDrawList {
    std::vector<UiDrawItem> items;
    std::vector<UiWorldCanvas> worldCanvases;  // drawn in the 3D pass, in this order
    bool empty() const { return items.empty() && worldCanvases.empty(); }
    void Clear() {
        items.clear();
        worldCanvases.clear();
    }
    void Add(UiQuad q) { items.push_back({UiDrawItem::Kind::Quad, std::move(q), {}}); }
    void Add(UiText t) { items.push_back({UiDrawItem::Kind::Text, {}, std::move(t)}); }
};

}  // namespace engine
