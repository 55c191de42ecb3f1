/*
 * Packs glyph bitmaps into a square coverage image and remembers where each one lies. Get() looks
 * a glyph up by key and, on a miss, rasterises it through Font, finds room with Place() and writes
 * its pixels. Place() alternates TryPlace() and Grow() until the glyph fits or the size limit is
 * reached. Changes to the image bump the version and widen the dirty rows, while only Reset()
 * bumps the generation.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Font.h"

namespace engine {

GlyphAtlas::GlyphAtlas(int maxSize, int initialSize)
    : maxSize_(std::clamp(maxSize, 256, 4096)), size_(std::clamp(initialSize, 256, maxSize_)) {
    pixels_.assign(static_cast<size_t>(size_) * static_cast<size_t>(size_), 0);
    dirtyTop_ = 0;
    dirtyBottom_ = size_;
}

// Keeps the size reached so far. Pointers returned by Get() dangle after this call.
void GlyphAtlas::Reset() {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = 1;
    shelfHeight_ = 0;
    ++version_;
    ++generation_;
    dirtyTop_ = 0;
    dirtyBottom_ = size_;
}

bool GlyphAtlas::Grow() {
    if (size_ >= maxSize_) return false;
    const int grown = std::min(size_ * 2, maxSize_);
    std::vector<uint8_t> pixels(static_cast<size_t>(grown) * static_cast<size_t>(grown), 0);
    // The row stride changes with the size, so rows are copied one by one: row 1 moves from index
    // 512 to 1024 when 512 doubles.
    for (int row = 0; row < size_; ++row)
        std::copy_n(&pixels_[static_cast<size_t>(row) * static_cast<size_t>(size_)], size_,
                    &pixels[static_cast<size_t>(row) * static_cast<size_t>(grown)]);
    pixels_ = std::move(pixels);
    size_ = grown;
    // Same glyph positions in pixels; uvs are worked out from size() when drawn.
    ++version_;
    dirtyTop_ = 0;
    dirtyBottom_ = size_;
    return true;
}

bool GlyphAtlas::Place(int w, int h, int& x, int& y) {
    // The shelves so far keep their places; a grown image adds room to their right and below them.
    for (;;) {
        if (TryPlace(w, h, x, y)) return true;
        if (!Grow()) return false;
    }
}

bool GlyphAtlas::TryPlace(int w, int h, int& x, int& y) {
    const int pad = 1;
    // Tested before the shelf state is touched, so a glyph too large for the image does not close
    // the current shelf.
    if (w + 2 * pad > size_ || h + 2 * pad > size_) return false;
    // At size 512 with shelfX_ 500, a glyph 20 wide would need 521, so a new shelf opens below the
    // tallest glyph of this one.
    if (shelfX_ + w + pad > size_) {
        shelfY_ += shelfHeight_ + pad;
        shelfX_ = 1;
        shelfHeight_ = 0;
    }
    // The new shelf may already be open when this fails; the retry after Grow() continues on it.
    if (shelfY_ + h + pad > size_) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + pad;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const AtlasGlyph* GlyphAtlas::Get(const Font& font, int glyph, int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 256);
    // Bit 0 is bold, the size (at most 256) takes bits 1 to 9, and the glyph starts at bit 20:
    // glyph 5 at size 16 in bold is (5 << 20) | 33.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(glyph)) << 20) |
                         (static_cast<uint64_t>(pixelSize) << 1) | (bold ? 1u : 0u);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    const float px = static_cast<float>(pixelSize);
    GlyphBitmap bmp = font.Rasterize(glyph, px);
    // Synthetic bold: widen strokes by smearing the coverage to the right.
    const int embolden = bold ? std::max(1, static_cast<int>(std::lround(px / 20.0f))) : 0;
    AtlasGlyph g;
    g.advance = font.Advance(glyph, px) + static_cast<float>(embolden);
    g.offsetX = bmp.offsetX;
    g.offsetY = bmp.offsetY;
    // Blank glyphs take no room in the image but are still cached for their advance.
    if (bmp.width > 0 && bmp.height > 0) {
        const int w = bmp.width + embolden, h = bmp.height;
        if (!Place(w, h, g.x, g.y)) return nullptr;
        g.width = w;
        g.height = h;
        for (int row = 0; row < h; ++row) {
            // Worked out only after Place(), because growing replaces pixels_ and changes size_.
            uint8_t* dst = &pixels_[static_cast<size_t>(g.y + row) * static_cast<size_t>(size_) + static_cast<size_t>(g.x)];
            const uint8_t* src = &bmp.coverage[static_cast<size_t>(row) * static_cast<size_t>(bmp.width)];
            for (int col = 0; col < w; ++col) {
                // Each pixel takes the strongest of itself and its embolden left neighbours: with
                // embolden 1, the row 0, 200, 0 becomes 0, 200, 200, 0.
                int v = 0;
                for (int k = 0; k <= embolden; ++k) {
                    int sx = col - k;
                    if (sx >= 0 && sx < bmp.width) v = std::max<int>(v, src[sx]);
                }
                dst[col] = static_cast<uint8_t>(v);
            }
        }
        dirtyTop_ = std::min(dirtyTop_, g.y);
        dirtyBottom_ = std::max(dirtyBottom_, g.y + h);
        ++version_;
    }
    // Map elements keep their address when the table rehashes, so this pointer holds until Reset()
    // or the atlas's destruction.
    return &glyphs_.emplace(key, g).first->second;
}

}  // namespace engine
