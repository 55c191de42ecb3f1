// engine/render/GlyphAtlas.h — rasterised glyphs packed into one 8-bit coverage image.
//
// Glyphs are rasterised at whole pixel sizes on first use and packed in shelves. The image is
// `size` × `size`, top row first; the GPU side uploads it when `version()` changes (rows between
// dirtyTop and dirtyBottom). When full, Reset() empties it and bumps `generation()`, which tells text
// layouts made before that their atlas places are gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Font;

struct AtlasGlyph {
    int x = 0, y = 0;          // top-left corner in the atlas, pixels
    int width = 0, height = 0; // 0 for blank glyphs (spaces)
    int offsetX = 0;           // from the pen position to the bitmap's left edge
    int offsetY = 0;           // from the baseline to the bitmap's top (negative: above)
    float advance = 0;         // pen movement, pixels
};

class GlyphAtlas final {
public:
    // Starts at `initialSize` and doubles (keeping every glyph where it is) until `maxSize` when a
    // glyph does not fit, so a few HUD texts cost a small image. [Limit: 256..4096]
    explicit GlyphAtlas(int maxSize = 2048, int initialSize = 512);

    // The glyph at a pixel size (clamped to 1..256), synthetic bold when asked; nullptr when the atlas is
    // full at its largest size.
    const AtlasGlyph* Get(const Font& font, int glyph, int pixelSize, bool bold);
    void Reset();

    int size() const { return size_; }  // pixels along each side now
    int maxSize() const { return maxSize_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    uint32_t version() const { return version_; }
    uint32_t generation() const { return generation_; }
    size_t glyphCount() const { return glyphs_.size(); }
    int dirtyTop() const { return dirtyTop_; }
    int dirtyBottom() const { return dirtyBottom_; }  // exclusive; dirtyTop >= dirtyBottom: nothing dirty
    void ClearDirty() { dirtyTop_ = size_; dirtyBottom_ = 0; }

private:
    bool Place(int w, int h, int& x, int& y);
    bool TryPlace(int w, int h, int& x, int& y);
    bool Grow();

    int maxSize_;
    int size_;
    std::vector<uint8_t> pixels_;
    std::unordered_map<uint64_t, AtlasGlyph> glyphs_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    uint32_t version_ = 1;
    uint32_t generation_ = 1;
    int dirtyTop_ = 0, dirtyBottom_ = 0;
};

}  // namespace engine
