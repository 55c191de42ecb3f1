#include "game/props/ScrollingTexture_script.h"

#include "engine/core/Reflect.h"
#include "engine/core/World.h"

void ScrollingTexture_script::Start() { renderer_ = GetComponent<engine::Renderer>(); }

void ScrollingTexture_script::Update() {
    engine::Renderer* renderer = renderer_.get();
    if (!renderer) return;
    // material() is this renderer's own copy, so other objects sharing the material keep still.
    engine::Material* m = renderer->material();
    const float t = world().time().time;
    m->mainTextureOffset = {t * ScrollX, t * ScrollY};
}

FOAM_REFLECT(ScrollingTexture_script, ScrollX, ScrollY)
