/*
 * Turns an image into quads for the UI draw list: one for a simple, tiled or filled image, up to
 * nine for a sliced one. Populate first brings the sprite in line with spritePath, then works out
 * the colour, and hands over to PopulateSliced only when there is both a sprite and a positive
 * border. Rotation, clip and fill data travel in the quads and are not applied here.
 */
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/draw/Texture.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Image::Populate(UiDrawBuilder& out, const UiPlacement& placement) {
    // Populate runs while a frame's list is built, so the loader is called only when the path has
    // changed. The path is recorded before loading, which means one that yields no sprite is not
    // tried again each frame.
    if (spritePath != loadedPath_) {
        loadedPath_ = spritePath;
        auto& ui = UiSystem::Of(world());
        if (!spritePath.empty() && ui.spriteLoader) sprite = ui.spriteLoader(world(), spritePath);
    }
    Color c = drawColor(placement.alpha);
    if (c.a <= 0) return;
    if (imageType == Type::Sliced && sprite &&
        (border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0)) {
        PopulateSliced(out, placement, c);
        return;
    }
    UiQuad& q = out.AddQuad();
    q.rect = placement.rect;
    q.rotationDegrees = placement.rotationDegrees;
    q.pivot = placement.pivot;
    q.color = c;
    q.texture = sprite;
    q.uv = {0, 0, 1, 1};
    q.cornerRadius = cornerRadius * placement.scale;
    q.clipped = placement.clipped;
    q.clip = placement.clip;
    if (imageType == Type::Filled) {
        switch (fillMethod) {
            case FillMethod::Horizontal: q.fill = UiFillMethod::Horizontal; break;
            case FillMethod::Vertical: q.fill = UiFillMethod::Vertical; break;
            default: q.fill = UiFillMethod::Radial360; break;
        }
        q.fillAmount = Mathf::Clamp01(fillAmount);
        // Radial360 has four origins (0..3), the straight fills two (0..1). Other values fall back
        // to 0, so origin 2 on a Horizontal fill starts from the left.
        int maxOrigin = q.fill == UiFillMethod::Radial360 ? 3 : 1;
        q.fillOrigin = fillOrigin < 0 || fillOrigin > maxOrigin ? 0 : fillOrigin;
        q.fillClockwise = fillClockwise;
    } else {
        q.fill = UiFillMethod::None;
        q.fillAmount = 1;
        q.fillOrigin = 0;
        q.fillClockwise = true;
    }
}

void Image::PopulateSliced(UiDrawBuilder& out, const UiPlacement& placement, Color c) {
    const Rect& r = placement.rect;
    const float tw = static_cast<float>(sprite->width()), th = static_cast<float>(sprite->height());
    // Borders in sprite pixels, kept inside the sprite.
    float left = std::clamp(border.x, 0.0f, tw), right = std::clamp(border.z, 0.0f, tw - left);
    // The second border of a pair gets only what the first leaves: on a sprite 32 pixels high,
    // bottom 20 and top 20 become 20 and 12.
    float bottom = std::clamp(border.y, 0.0f, th), top = std::clamp(border.w, 0.0f, th - bottom);
    const float unitsPerPixel = placement.scale / (pixelsPerUnitMultiplier > 0 ? pixelsPerUnitMultiplier : 1.0f);
    // On screen, shrunk together when the rectangle is too small for both.
    float sl = left * unitsPerPixel, sr = right * unitsPerPixel, sb = bottom * unitsPerPixel, st = top * unitsPerPixel;
    // For a width of 30 and borders of 20 and 40, k is 0.5 and they become 10 and 20. The middle
    // column is then empty and the loop skips it.
    if (sl + sr > r.width && sl + sr > 0) {
        const float k = r.width / (sl + sr);
        sl *= k;
        sr *= k;
    }
    if (sb + st > r.height && sb + st > 0) {
        const float k = r.height / (sb + st);
        sb *= k;
        st *= k;
    }
    const float xs[4] = {r.x, r.x + sl, r.xMax() - sr, r.xMax()};
    const float ys[4] = {r.y, r.y + sb, r.yMax() - st, r.yMax()};
    // Taken from the borders before shrinking, so a shrunk corner still shows its whole piece of
    // the sprite.
    const float us[4] = {0, left / tw, 1 - right / tw, 1};
    const float vs[4] = {0, bottom / th, 1 - top / th, 1};
    // Every part turns about the whole rectangle's pivot.
    const Vector2 pivotPoint{r.x + placement.pivot.x * r.width, r.y + placement.pivot.y * r.height};
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) continue;
            const float w = xs[i + 1] - xs[i], h = ys[j + 1] - ys[j];
            // Also keeps zero out of the pivot division below.
            if (w <= 0 || h <= 0) continue;
            UiQuad& q = out.AddQuad();
            q.rect = {xs[i], ys[j], w, h};
            q.rotationDegrees = placement.rotationDegrees;
            // The shared pivot as a fraction of this part, which may lie outside 0..1: for a pivot
            // at x 50, the part from 0 to 10 gets (50 - 0) / 10 = 5.
            q.pivot = {(pivotPoint.x - xs[i]) / w, (pivotPoint.y - ys[j]) / h};
            q.color = c;
            q.texture = sprite;
            q.uv = {us[i], vs[j], us[i + 1] - us[i], vs[j + 1] - vs[j]};
            q.cornerRadius = 0;
            q.clipped = placement.clipped;
            q.clip = placement.clip;
            q.fill = UiFillMethod::None;
            q.fillAmount = 1;
            q.fillOrigin = 0;
            q.fillClockwise = true;
        }
    }
}

}  // namespace engine

FOAM_REFLECT(engine::Image, spritePath, imageType, fillMethod, fillAmount, fillOrigin, fillClockwise, cornerRadius,
             border, fillCenter, pixelsPerUnitMultiplier)
FOAM_REFLECT_BASE(engine::Image, engine::Graphic)
