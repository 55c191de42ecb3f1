// engine/ui/Text.h — a text label laid out inside its rectangle by the renderer.
//
// `text` is UTF-8; with `richText`, "<color=#RRGGBB>…</color>", <b> and <size=N> tags are shown as
// colours, bold and sizes. `wrap` breaks lines at the rectangle's width (at spaces, or between CJK
// glyphs); a no-break space (U+00A0) never breaks. `fontSize` is in reference pixels and follows the
// canvas scale on screen.
//
// Code that must react when the label's geometry is rebuilt (its text, size, alignment or rectangle
// changed) registers a callback; it runs while the UI system builds the frame, and may change the text
// again (the label is then rebuilt once more, up to a few times a frame).
#pragma once

#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text final : public Graphic {
public:
    Text() { color = Color{0.196f, 0.196f, 0.196f, 1}; }

    ListenerId RegisterDirtyVerticesCallback(std::function<void()> fn, const void* owner = nullptr) {
        return rebuilt_.AddListener(std::move(fn), owner);
    }
    void UnregisterDirtyVerticesCallback(ListenerId id) { rebuilt_.RemoveListener(id); }
    void UnregisterDirtyVerticesCallbacksOf(const void* owner) { rebuilt_.RemoveListenersOf(owner); }

    void Populate(UiDrawBuilder& out, const UiPlacement& placement) override;

    std::string text;
    int fontSize = 14;            // reference pixels [Limit: >= 1]
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    bool wrap = true;
    bool bold = false;

private:
    // What the label was last built from; a difference means the geometry is rebuilt.
    std::string builtText_;
    int builtSize_ = -1;
    TextAnchor builtAlignment_ = TextAnchor::UpperLeft;
    bool builtWrap_ = true;
    bool builtRich_ = true;
    Vector2 builtRectSize_;
    Event<> rebuilt_;
};

}  // namespace engine
