// engine/ui/Image.h — a coloured or textured rectangle, optionally filled part-way (gauges, bars).
//
// Filled images draw only `fillAmount` of themselves: Horizontal from the left (origin 0) or right (1),
// Vertical from the bottom (0) or top (1), Radial360 as a pie sweeping from the bottom (0), right (1),
// top (2) or left (3), clockwise unless `fillClockwise` is false. The renderer clips; the draw list
// carries the fill data unchanged.
//
// Sliced images draw the sprite in nine parts cut by `border` (left, bottom, right, top, in sprite
// pixels): the corners keep their size, the edges stretch along one axis, the centre along both (or
// is left out without `fillCenter`), so one small rounded-panel sprite frames cards of any size. A
// border counts as that many canvas units divided by `pixelsPerUnitMultiplier`; when the rectangle is
// smaller than two borders, both shrink in proportion. Without a sprite or border it draws as Simple.
#pragma once

#include <memory>
#include <string>

#include "engine/core/EnumValues.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image final : public Graphic {
public:
    enum class Type : uint8_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };  // Tiled draws as Simple
    enum class FillMethod : uint8_t { Horizontal = 0, Vertical = 1, Radial360 = 4 };

    void Populate(UiDrawBuilder& out, const UiPlacement& placement) override;

    std::shared_ptr<Texture> sprite;  // nullptr: a plain colour. Not saved; scene files use spritePath
    std::string spritePath;           // asset path of the sprite, loaded through UiSystem::spriteLoader
    Type imageType = Type::Simple;   // "imageType" in scene files ("type" names the component there)
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1;             // [Limit: 0..1] (clamped when drawn)
    int fillOrigin = 0;
    bool fillClockwise = true;
    float cornerRadius = 0;           // reference pixels; rounded panels and buttons
    Vector4 border{0, 0, 0, 0};       // Sliced: left, bottom, right, top in sprite pixels [Limit: >= 0]
    bool fillCenter = true;           // Sliced: draw the middle part
    float pixelsPerUnitMultiplier = 1;  // Sliced: sprite pixels per canvas unit [Limit: > 0]

private:
    void PopulateSliced(UiDrawBuilder& out, const UiPlacement& placement, Color c);
    std::string loadedPath_;          // spritePath the sprite was last resolved for
};
FOAM_ENUM_VALUES(Image::FillMethod, Horizontal, Vertical, Radial360)
FOAM_ENUM_VALUES(Image::Type, Simple, Sliced, Tiled, Filled)

}  // namespace engine
