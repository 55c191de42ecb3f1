#include "game/props/ScrollingTexture_script.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

void ScrollingTexture_script::Update() {
    auto* renderer = GetComponent<engine::Renderer>();
    if (!renderer) return;
    // material() is this renderer's own copy, so other objects sharing the material keep still.
    engine::Material* m = renderer->material();
    const float t = world().time().time;
    m->mainTextureOffset = {t * ScrollX, t * ScrollY};
}

FOAM_REFLECT(ScrollingTexture_script, ScrollX, ScrollY)
