// engine/ui/Graphic.h — the base of everything a canvas draws (images, texts).
//
// A graphic draws its RectTransform's rectangle in `color` (times any tint a button or toggle applies,
// times the alpha of enclosing canvas groups). With `raycastTarget` it also catches pointers, even when
// fully transparent: an invisible image is how a touch area is made.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/UiDrawBuilder.h"

namespace engine {

class RectTransform;

// Where a graphic lands on screen this frame, worked out by the UI system.
struct UiPlacement {
    Rect rect;                 // screen pixels (a world-space canvas's own units), before rotation
    Vector2 pivot{0.5f, 0.5f};
    float rotationDegrees = 0;
    float scale = 1;           // screen pixels per local unit (for font sizes)
    float alpha = 1;           // product of enclosing canvas groups
    bool clipped = false;      // under a RectMask2D: draw only inside `clip` (same space as rect)
    Rect clip;
};

class Graphic : public Behaviour {
public:
    RectTransform& rectTransform();

    // The colour multiplier of a selectable's transition (white when none) and a toggle's fade.
    Color tintColor() const { return tint_; }
    void SetTintColor(Color c) { tint_ = c; }
    float crossFadeAlpha() const { return fadeAlpha_; }
    void SetCrossFadeAlpha(float a) { fadeAlpha_ = Mathf::Clamp01(a); }

    Color drawColor(float groupAlpha) const {
        Color c = color * tint_;
        c.a *= fadeAlpha_ * groupAlpha;
        return c;
    }

    // Appends this graphic's draw items. Called by the UI system while it builds the frame's list.
    virtual void Populate(UiDrawBuilder& out, const UiPlacement& placement) = 0;

    Color color = Color::white();
    bool raycastTarget = true;

protected:
    void Awake() override;

private:
    Color tint_ = Color::white();
    float fadeAlpha_ = 1;
};

}  // namespace engine
