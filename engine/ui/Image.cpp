#include "engine/ui/Image.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"

namespace engine {

void Image::Populate(UiDrawBuilder& out, const UiPlacement& placement) {
    if (spritePath != loadedPath_) {
        loadedPath_ = spritePath;
        auto& ui = UiSystem::Of(world());
        if (!spritePath.empty() && ui.spriteLoader) sprite = ui.spriteLoader(world(), spritePath);
    }
    Color c = drawColor(placement.alpha);
    if (c.a <= 0) return;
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

}  // namespace engine

FOAM_REFLECT(engine::Image, spritePath, imageType, fillMethod, fillAmount, fillOrigin, fillClockwise, cornerRadius)
FOAM_REFLECT_BASE(engine::Image, engine::Graphic)
