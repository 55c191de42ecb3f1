// engine/render/Font.h — a TrueType/OpenType font file (stb_truetype inside), shared read-only.
//
// Default() finds a font covering Simplified Chinese through fontconfig (":lang=zh-cn"; on Debian
// fonts-wqy-microhei), falling back to any font fontconfig knows; it is loaded once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int offsetX = 0;  // pixels from the pen position to the bitmap's left edge
    int offsetY = 0;  // pixels from the baseline to the bitmap's top row (negative: above the baseline)
    std::vector<uint8_t> coverage;  // width * height, top row first
};

class Font final {
public:
    ~Font();
    // `index` selects a face inside a .ttc collection. nullptr with `error` naming the file.
    static std::shared_ptr<Font> Load(const std::string& path, int index, std::string& error);
    // The process-wide CJK-capable font; nullptr (warning logged once) when none is installed.
    static std::shared_ptr<Font> Default();
    // Path and face index fontconfig picks for a pattern such as ":lang=zh-cn"; false when none.
    static bool Find(const std::string& pattern, std::string& path, int& index);

    const std::string& path() const { return path_; }
    // Metrics at a size given as pixels per em.
    float Scale(float pixelsPerEm) const;
    float ascent(float pixelsPerEm) const;   // above the baseline, positive
    float descent(float pixelsPerEm) const;  // below the baseline, positive
    float lineHeight(float pixelsPerEm) const;  // ascent + descent + line gap
    int GlyphIndex(uint32_t codepoint) const;   // 0 when the font has no glyph for it
    float Advance(int glyph, float pixelsPerEm) const;
    float Kerning(int glyph, int nextGlyph, float pixelsPerEm) const;
    GlyphBitmap Rasterize(int glyph, float pixelsPerEm) const;

private:
    Font() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
