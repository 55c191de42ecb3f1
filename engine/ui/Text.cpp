/*
 * Tells listeners when a label's layout inputs have changed, then queues the label for drawing
 * with its placement's scale, alpha and clip.
 */
#include "engine/ui/Text.h"

#include <algorithm>

#include "engine/core/Reflect.h"

namespace engine {

void Text::Populate(UiDrawBuilder& out, const UiPlacement& placement) {
    // A callback may change the text again; each change is one more rebuild, a few at most.
    for (int pass = 0; pass < 4; ++pass) {
        Vector2 rectSize = placement.rect.size();
        bool changed = text != builtText_ || fontSize != builtSize_ || alignment != builtAlignment_ ||
                       wrap != builtWrap_ || richText != builtRich_ || rectSize.x != builtRectSize_.x ||
                       rectSize.y != builtRectSize_.y;
        if (!changed) break;
        // Recorded before the callbacks run, so a change they make shows up as a difference on the
        // next pass: a listener turning "a" into "b" causes a second call, and the third pass
        // finds nothing new.
        builtText_ = text;
        builtSize_ = fontSize;
        builtAlignment_ = alignment;
        builtWrap_ = wrap;
        builtRich_ = richText;
        builtRectSize_ = rectSize;
        rebuilt_.Invoke();
    }
    // Read after the callbacks, so their changes are drawn in this frame; an invisible or empty
    // label still notified them.
    Color c = drawColor(placement.alpha);
    if (c.a <= 0 || text.empty()) return;
    UiText& t = out.AddText();
    t.rect = placement.rect;
    t.text = text;
    t.fontSize = static_cast<float>(std::max(1, fontSize)) * placement.scale;
    t.color = c;
    t.alignment = alignment;
    t.richText = richText;
    t.wrap = wrap;
    t.bold = bold;
    t.clipped = placement.clipped;
    t.clip = placement.clip;
}

}  // namespace engine

FOAM_REFLECT(engine::Text, text, fontSize, alignment, richText, wrap, bold)
FOAM_REFLECT_BASE(engine::Text, engine::Graphic)
