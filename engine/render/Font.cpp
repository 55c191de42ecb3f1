/*
 * Loads a font file through stb_truetype and answers glyph lookups, metrics and coverage bitmaps
 * from it. Default() gets a path from Find(), which asks fontconfig, and passes it to Load(),
 * which maps the file or reads it into memory. The stbtt_fontinfo points into those bytes without
 * copying them, so Impl owns both and they live equally long. Vertical metrics are kept in font
 * units and scaled on each call, so one Font serves every size.
 */
#include "engine/render/Font.h"

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <mutex>

#include "engine/core/Log.h"

namespace engine {

// Held by unique_ptr and not copied: the destructor unmaps the file, and a copy would unmap it a
// second time.
struct Font::Impl {
    // The file mapped read-only: only the tables and glyphs in use are ever paged in, which for a
    // CJK font of several megabytes is a small part. `data` holds the bytes where mapping fails.
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    void* mapped = nullptr;
    std::vector<uint8_t> data;
    stbtt_fontinfo info{};
    int ascent = 0, descent = 0, lineGap = 0;

    ~Impl() {
        if (mapped) munmap(mapped, size);
    }
    bool Map(const std::string& path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        struct stat st {};
        // mmap refuses a length of zero, so an empty file counts as not mapped and goes on to the
        // stream fallback in Load().
        if (fstat(fd, &st) == 0 && st.st_size > 0) {
            void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (p != MAP_FAILED) {
                mapped = p;
                size = static_cast<size_t>(st.st_size);
                bytes = static_cast<const uint8_t*>(p);
            }
        }
        // A mapping outlives its descriptor, so the descriptor can be closed whether or not mmap
        // succeeded.
        close(fd);
        return mapped != nullptr;
    }
};

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, int index, std::string& error) {
    auto impl = std::make_unique<Impl>();
    if (!impl->Map(path)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open font '" + path + "'";
            return nullptr;
        }
        // An empty file opens without error here and is caught by the size check that follows.
        impl->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        impl->bytes = impl->data.data();
        impl->size = impl->data.size();
    }
    // The stb_truetype calls below take no buffer length, so a file shorter than the 12-byte font
    // header is turned away before they read it.
    if (impl->size < 12) {
        error = "font '" + path + "' is empty or truncated";
        return nullptr;
    }
    // Collections (.ttc) hold several faces; plain files answer index 0 with offset 0.
    int offset = stbtt_GetFontOffsetForIndex(impl->bytes, index);
    // A negative offset means the file has no face with this index; it is tested first so that it
    // never reaches stbtt_InitFont.
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->bytes, offset)) {
        error = "font '" + path + "' face " + std::to_string(index) + " cannot be read";
        return nullptr;
    }
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<Font> font(new Font());
    font->impl_ = std::move(impl);
    font->path_ = path;
    return font;
}

// Writes path and index only on success. The result is fontconfig's nearest font, which need not
// satisfy the pattern, so callers that depend on a property must check it themselves.
bool Font::Find(const std::string& pattern, std::string& path, int& index) {
    if (!FcInit()) return false;
    FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!pat) return false;
    // FcFontMatch expects a pattern that has been through both substitutions, first the configured
    // rules and then the defaults.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    bool ok = false;
    if (match) {
        FcChar8* file = nullptr;
        int idx = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
            // The string belongs to the match, so it is copied before the match is destroyed.
            path = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
            index = idx;
            ok = true;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return ok;
}

std::shared_ptr<Font> Font::Default() {
    static std::once_flag once;
    static std::shared_ptr<Font> font;
    // Threads that arrive during the first call wait for it. A failure is final too: later calls
    // return nullptr without searching again.
    std::call_once(once, [] {
        std::string error;
        for (const char* pattern : {":lang=zh-cn", ":lang=zh-tw", ""}) {
            std::string path;
            int index = 0;
            if (!Find(pattern, path, index)) continue;
            font = Load(path, index, error);
            if (font) {
                // The CJK match must really cover Chinese (fontconfig may return its best partial match).
                if (*pattern && font->GlyphIndex(0x4E2D) == 0) {
                    // Without this the rejected font would be returned if no later pattern found a
                    // file.
                    font.reset();
                    continue;
                }
                return;
            }
        }
        // The error text is that of the last failed Load(), and is left out when no load failed.
        LogWarning("no font found through fontconfig (install fonts-wqy-microhei); texts are not drawn{}",
                   error.empty() ? "" : ": " + error);
    });
    return font;
}

// With 2048 units per em, 32 pixels give a scale of 1/64, so an ascent of 1900 units becomes about
// 29.7 pixels.
float Font::Scale(float pixelsPerEm) const { return stbtt_ScaleForMappingEmToPixels(&impl_->info, pixelsPerEm); }
float Font::ascent(float px) const { return static_cast<float>(impl_->ascent) * Scale(px); }
// Font files store the descent as a negative number, hence the sign change.
float Font::descent(float px) const { return static_cast<float>(-impl_->descent) * Scale(px); }
float Font::lineHeight(float px) const {
    // Subtracting the negative descent adds it: 1900, -500 and a gap of 0 make 2400 units, or 37.5
    // pixels at a scale of 1/64.
    return static_cast<float>(impl_->ascent - impl_->descent + impl_->lineGap) * Scale(px);
}
int Font::GlyphIndex(uint32_t codepoint) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(codepoint)); }

float Font::Advance(int glyph, float px) const {
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&impl_->info, glyph, &advance, &lsb);
    return static_cast<float>(advance) * Scale(px);
}

float Font::Kerning(int glyph, int nextGlyph, float px) const {
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&impl_->info, glyph, nextGlyph)) * Scale(px);
}

GlyphBitmap Font::Rasterize(int glyph, float px) const {
    GlyphBitmap out;
    float s = Scale(px);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&impl_->info, glyph, s, s, &x0, &y0, &x1, &y1);
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.offsetX = x0;
    out.offsetY = y0;
    // Blank glyphs have an empty box, and boxes over 1024 pixels on a side are dropped in the same
    // way. Both return zero size and no coverage.
    if (out.width <= 0 || out.height <= 0 || out.width > 1024 || out.height > 1024) {
        out.width = out.height = 0;
        return out;
    }
    out.coverage.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // The stride equals the width, so rows follow each other without padding; GlyphAtlas::Get()
    // reads them that way.
    stbtt_MakeGlyphBitmap(&impl_->info, out.coverage.data(), out.width, out.height, out.width, s, s, glyph);
    return out;
}

}  // namespace engine
