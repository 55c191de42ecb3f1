// engine/render/TextLayout.h — lays UI texts out into glyph quads, with a cache.
//
// Handles UTF-8, "\n", wrapping at the rect's width (after spaces, and between CJK characters except
// before closing punctuation; U+00A0 is a space that never breaks; a word longer than the width
// overflows), the nine alignments, and when
// rich text is on the tags <color=#RRGGBB[AA]> / <color=name>, <b>, <i> (shown upright) and <size=N>
// with their closing tags; a malformed tag is shown as written. Results are cached by everything that
// shapes them (text, size, rect size, alignment, flags; not the rect's position or base colour), so a
// label that does not change costs one hash and one lookup per frame. Entries unused for a while are
// dropped in EndFrame().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/draw/UiDrawList.h"
#include "engine/render/GlyphAtlas.h"

namespace engine {

class Font;

struct TextGlyphQuad {
    Rect rect;           // pixels, relative to the text rect's bottom-left corner, y up
    int atlasX = 0, atlasY = 0, atlasW = 0, atlasH = 0;  // source in the glyph atlas (top-left origin)
    Color color;         // tag colour; used when !useBaseColor (its alpha is still scaled by the base alpha)
    bool useBaseColor = true;
};

struct TextLayoutResult {
    std::vector<TextGlyphQuad> glyphs;
    Vector2 size;        // width of the widest line and total height, pixels
    int lineCount = 0;
    uint32_t atlasGeneration = 0;
};

class TextLayout final {
public:
    explicit TextLayout(std::shared_ptr<Font> font = nullptr, int atlasSize = 2048);  // nullptr: Font::Default()

    // Valid until the next call that lays out or evicts (Layout, Measure, EndFrame).
    const TextLayoutResult& Layout(const UiText& text);
    // Width and height the text needs inside its rect's width (or unbounded when !wrap).
    Vector2 Measure(const UiText& text) { return Layout(text).size; }
    // Drops entries not used during the last `keepFrames` frames.
    void EndFrame(int keepFrames = 300);

    GlyphAtlas& atlas() { return atlas_; }
    const Font* font() const { return font_.get(); }
    size_t cacheSize() const;
    uint64_t layoutsComputed() const { return computed_; }  // cache misses so far

private:
    struct Entry {
        std::string text;
        float fontSize, width, height;
        TextAnchor alignment;
        bool richText, wrap, bold;
        uint64_t lastUsed = 0;
        TextLayoutResult result;
    };
    void Compute(const UiText& text, TextLayoutResult& out);

    std::shared_ptr<Font> font_;
    GlyphAtlas atlas_;
    std::unordered_map<size_t, std::vector<std::unique_ptr<Entry>>> cache_;
    uint64_t frame_ = 0;
    uint64_t computed_ = 0;
    TextLayoutResult empty_;
};

}  // namespace engine
