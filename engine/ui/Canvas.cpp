/*
 * Works out a canvas's scale and lays out its tree. Awake makes a first layout, and enabling or
 * disabling adds the canvas to or removes it from the UiSystem. In LayoutTree a root rectangle is
 * placed before its children because they are laid out inside rt.rect(); a nested canvas lays out
 * through its own RectTransform and leaves scaleInUse_ alone.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Reflect.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

float Canvas::ScaleFor(Vector2 screenSize) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    // Written as negations so that NaN is caught along with zero and negative sizes.
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || !(screenSize.x > 0) || !(screenSize.y > 0))
        return 1;
    float match = Mathf::Clamp01(matchWidthOrHeight);
    float logW = std::log2(screenSize.x / referenceResolution.x);
    float logH = std::log2(screenSize.y / referenceResolution.y);
    // A 960×1080 screen against 1920×1080 gives logW = -1 and logH = 0; a match of 0.5 yields
    // 2^-0.5, about 0.71.
    float scale = std::exp2(logW + (logH - logW) * match);
    // A floor that is not a positive finite number is no floor.
    if (minScale > scale && std::isfinite(minScale)) scale = minScale;
    return scale;
}

bool Canvas::isRootCanvas() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::LayoutTree() {
    Vector2 screen = Input::Of(world()).screenSize();
    RectTransform& rt = RectTransform::Of(gameObject());
    if (!isRootCanvas()) {
        rt.LayoutNow();
        return;
    }
    if (renderMode == RenderMode::WorldSpace) {
        scaleInUse_ = 1;
        rt.LayoutWorldRoot();
        UiSystem::LayoutChildren(transform(), rt.rect());
        return;
    }
    scaleInUse_ = ScaleFor(screen);
    rt.LayoutRoot(screen, scaleInUse_);
    UiSystem::LayoutChildren(transform(), rt.rect());
}

void Canvas::Awake() {
    RectTransform::Of(gameObject());
    LayoutTree();
}

void Canvas::OnEnable() { UiSystem::Of(world()).Register(*this); }
void Canvas::OnDisable() {
    if (auto* ui = world().GetService<UiSystem>()) ui->Unregister(*this);
}

}  // namespace engine

FOAM_REFLECT(engine::Canvas, renderMode, scaleMode, referenceResolution, matchWidthOrHeight, minScale, scaleFactor,
             sortingOrder)
