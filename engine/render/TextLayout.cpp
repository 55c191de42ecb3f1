/*
 * Turns one UI text into positioned glyph quads and keeps the result for later calls. Layout looks
 * the text up by hash and full comparison; on a miss, or when the atlas generation has moved on,
 * Compute runs. Compute parses the markup into styled characters, fetches an atlas glyph for each,
 * picks line ranges, measures them and then emits quads. All these stages share one index, so
 * character k and its placement k belong together. EndFrame advances the frame counter that Layout
 * stamps on entries, and eviction depends on it.
 */
#include "engine/render/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "engine/render/Font.h"

namespace engine {

namespace {

// One visible character with the style in force where it stood; tags leave no entry. Without
// hasColor the color field means nothing, and the quad is marked to use the base colour.
struct StyledChar {
    uint32_t cp = 0;
    Color color;
    bool hasColor = false;
    bool bold = false;
    float size = 14;
};

// Decodes the character at s[i] and moves i past it; i must be below s.size(). Each path advances
// i by at least one byte, so Parse's loop ends even on broken input, which yields U+FFFD.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    auto cont = [&](size_t k) -> int {
        if (i + k >= s.size()) return -1;
        auto c = static_cast<unsigned char>(s[i + k]);
        return (c & 0xC0) == 0x80 ? (c & 0x3F) : -1;
    };
    if (b < 0x80) {
        ++i;
        return b;
    }
    // Number of continuation bytes announced by the lead byte; 0 means a stray continuation byte
    // or an invalid lead.
    int n = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : 0;
    if (n == 0) {
        ++i;
        return 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For C3 A9, n is 1 and the mask 0x1F, leaving 3;
    // then (3 << 6) | 0x29 gives 0xE9.
    uint32_t cp = b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
        int c = cont(static_cast<size_t>(k));
        if (c < 0) {
            // Skips the lead and the continuation bytes that were valid, but not the offending
            // byte, which may itself start a character.
            i += static_cast<size_t>(k);
            return 0xFFFD;
        }
        cp = (cp << 6) | static_cast<uint32_t>(c);
    }
    i += static_cast<size_t>(n) + 1;
    // Surrogates and values beyond Unicode's range are replaced only after the whole sequence has
    // been consumed.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
    return cp;
}

bool IsCjk(uint32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// Punctuation that must not begin a line.
bool IsClosingPunct(uint32_t c) {
    static const uint32_t list[] = {0x3001, 0x3002, 0xFF0C, 0xFF0E, 0xFF01, 0xFF1F, 0xFF1A, 0xFF1B, 0xFF09, 0x300D,
                                    0x300F, 0x3011, 0x300B, 0x3009, 0x201D, 0x2019, 0xFF5E, 0x2026, '!', '?', ',',
                                    '.', ':', ';', ')', ']', '}'};
    return std::find(std::begin(list), std::end(list), c) != std::end(list);
}

// Exact, case-sensitive lookup; `out` is left untouched when the name is not found, and the tag
// then stays as text.
bool NamedColor(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        Color c;
    };
    static const Named table[] = {
        {"red", {1, 0, 0, 1}},          {"green", {0, 0.5f, 0, 1}},       {"blue", {0, 0, 1, 1}},
        {"yellow", {1, 1, 0, 1}},       {"white", {1, 1, 1, 1}},          {"black", {0, 0, 0, 1}},
        {"orange", {1, 0.65f, 0, 1}},   {"grey", {0.5f, 0.5f, 0.5f, 1}},  {"gray", {0.5f, 0.5f, 0.5f, 1}},
        {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},        {"lime", {0, 1, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}}, {"brown", {0.65f, 0.16f, 0.16f, 1}},
    };
    for (const auto& n : table)
        if (name == n.name) {
            out = n.c;
            return true;
        }
    return false;
}

// Parses the markup into styled characters. A tag that is not understood stays as literal text.
void Parse(const UiText& t, std::vector<StyledChar>& out) {
    out.clear();
    // Open colour and size tags are stacks, so closing an inner tag brings back the outer value:
    // in <color=red>a<color=blue>b</color>c the c is red again.
    std::vector<Color> colors;
    std::vector<float> sizes;
    // A text that is bold as a whole starts at depth 1, and </b> never goes below that start, so
    // surplus closing tags cannot turn it off.
    int boldDepth = t.bold ? 1 : 0;
    const std::string_view s = t.text;
    size_t i = 0;
    while (i < s.size()) {
        if (t.richText && s[i] == '<') {
            size_t close = s.find('>', i);
            // The length limit keeps a lone '<' from pairing with a distant '>'. In "a < b <b>x"
            // the first '<' finds the tag " b <b", which is rejected; only that '<' becomes text,
            // and the real <b> is still recognised afterwards.
            if (close != std::string_view::npos && close - i <= 32) {
                std::string_view tag = s.substr(i + 1, close - i - 1);
                bool handled = true;
                if (tag == "b") ++boldDepth;
                else if (tag == "/b") boldDepth = std::max(t.bold ? 1 : 0, boldDepth - 1);
                else if (tag == "i" || tag == "/i") {
                } else if (tag.rfind("color=", 0) == 0) {
                    std::string value(tag.substr(6));
                    // Accepts quoted values, so "red" in quotes becomes red. The size check keeps
                    // size() - 2 from wrapping around.
                    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')) value = value.substr(1, value.size() - 2);
                    Color c;
                    if ((!value.empty() && value[0] == '#' && Color::FromHex(value.c_str(), c)) || NamedColor(value, c))
                        colors.push_back(c);
                    else
                        handled = false;
                } else if (tag == "/color") {
                    // A closing tag without an opening one is swallowed and changes nothing.
                    if (!colors.empty()) colors.pop_back();
                } else if (tag.rfind("size=", 0) == 0) {
                    std::string value(tag.substr(5));
                    char* end = nullptr;
                    float v = std::strtof(value.c_str(), &end);
                    // The number must fill the whole value: "12px" is refused because parsing
                    // stops at the p, and an empty value because it reads as 0. The size replaces
                    // the current one rather than scaling it.
                    if (end && *end == '\0' && v > 0 && v <= 512) sizes.push_back(v);
                    else handled = false;
                } else if (tag == "/size") {
                    if (!sizes.empty()) sizes.pop_back();
                } else {
                    handled = false;
                }
                if (handled) {
                    i = close + 1;
                    continue;
                }
            }
        }
        StyledChar c;
        c.cp = DecodeUtf8(s, i);
        // Dropped so that "\r\n" counts as a single line break.
        if (c.cp == '\r') continue;
        c.hasColor = !colors.empty();
        if (c.hasColor) c.color = colors.back();
        c.bold = boldDepth > 0;
        c.size = sizes.empty() ? t.fontSize : sizes.back();
        out.push_back(c);
    }
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000; }

}  // namespace

TextLayout::TextLayout(std::shared_ptr<Font> font, int atlasSize)
    : font_(font ? std::move(font) : Font::Default()), atlas_(atlasSize) {}

size_t TextLayout::cacheSize() const {
    size_t n = 0;
    for (const auto& [h, list] : cache_) n += list.size();
    return n;
}

const TextLayoutResult& TextLayout::Layout(const UiText& t) {
    // Without a font or text there is nothing to cache; the shared empty result has no glyphs and
    // no lines.
    if (!font_ || t.text.empty()) return empty_;
    size_t h = std::hash<std::string_view>()(t.text);
    auto mix = [&h](size_t v) { h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2); };
    mix(std::hash<float>()(t.fontSize));
    mix(std::hash<float>()(t.rect.width));
    mix(std::hash<float>()(t.rect.height));
    // The flag bits lie above the alignment values, so the parts cannot overlap. A field added to
    // the key must also go into the comparison below and into the new entry.
    mix(static_cast<size_t>(t.alignment) | (t.richText ? 16u : 0u) | (t.wrap ? 32u : 0u) | (t.bold ? 64u : 0u));
    auto& bucket = cache_[h];
    // Different texts can share a hash, so a hit needs every field to match.
    for (auto& e : bucket) {
        if (e->text == t.text && e->fontSize == t.fontSize && e->width == t.rect.width && e->height == t.rect.height &&
            e->alignment == t.alignment && e->richText == t.richText && e->wrap == t.wrap && e->bold == t.bold) {
            // The atlas was reset since this entry was computed, so its source rectangles no
            // longer apply; the entry is recomputed in place.
            if (e->result.atlasGeneration != atlas_.generation()) Compute(t, e->result);
            e->lastUsed = frame_;
            return e->result;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->text = t.text;
    entry->fontSize = t.fontSize;
    entry->width = t.rect.width;
    entry->height = t.rect.height;
    entry->alignment = t.alignment;
    entry->richText = t.richText;
    entry->wrap = t.wrap;
    entry->bold = t.bold;
    entry->lastUsed = frame_;
    Compute(t, entry->result);
    bucket.push_back(std::move(entry));
    return bucket.back()->result;
}

void TextLayout::EndFrame(int keepFrames) {
    ++frame_;
    if (frame_ % 60 != 0) return;  // sweeping is cheap but need not run every frame
    for (auto it = cache_.begin(); it != cache_.end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::unique_ptr<Entry>& e) {
                                      // With the default of 300, an entry last used in frame 10
                                      // survives the sweep at 300 (age 290) and goes at 360 (age
                                      // 350).
                                      return frame_ - e->lastUsed > static_cast<uint64_t>(keepFrames);
                                  }),
                   list.end());
        // Empty buckets are removed too, otherwise the map would keep a key for every text ever
        // shown.
        it = list.empty() ? cache_.erase(it) : std::next(it);
    }
}

void TextLayout::Compute(const UiText& t, TextLayoutResult& out) {
    // Recomputing an entry after an atlas reset counts here as well, not just new texts.
    ++computed_;
    // The first pass may find the atlas full; it is then reset and everything is looked up again,
    // so no glyph pointer from before the reset is used. The second pass always completes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        thread_local std::vector<StyledChar> chars;
        Parse(t, chars);
        const Font& font = *font_;
        struct Placed {
            const AtlasGlyph* glyph;
            int glyphIndex;
            float advance;
        };
        // Kept between calls to reuse its memory. Old values remain after resize, but each slot is
        // overwritten before line breaking reads it.
        thread_local std::vector<Placed> placed;
        placed.resize(chars.size());
        bool full = false;
        for (size_t i = 0; i < chars.size(); ++i) {
            uint32_t cp = chars[i].cp;
            if (cp == '\n') {
                placed[i] = {nullptr, 0, 0};
                continue;
            }
            // Only the local copy changes: the no-break space is drawn as a space, while chars
            // still holds 0xA0 for the break rules.
            if (cp == 0xA0) cp = ' ';
            int px = std::max(1, static_cast<int>(std::lround(chars[i].size)));
            int g = font.GlyphIndex(cp == '\t' ? ' ' : cp);
            const AtlasGlyph* ag = atlas_.Get(font, g, px, chars[i].bold);
            if (!ag) {
                if (attempt == 0) {
                    full = true;
                    break;
                }
                placed[i] = {nullptr, g, 0};  // a glyph larger than the whole atlas: skipped
                continue;
            }
            float adv = ag->advance * (cp == '\t' ? 4.0f : 1.0f);
            placed[i] = {ag, g, adv};
        }
        if (full && attempt == 0) {
            atlas_.Reset();
            continue;
        }

        // Line breaking: [start, end) ranges of chars.
        struct Line {
            size_t start, end;
            float width = 0;
            float size = 0;
        };
        std::vector<Line> lines;
        const float maxWidth = t.wrap ? std::max(t.rect.width, 1.0f) : Mathf::Infinity;
        auto canBreakBefore = [&](size_t i) {
            if (i == 0) return false;
            uint32_t a = chars[i - 1].cp, b = chars[i].cp;
            // Tested first, because the CJK rule below would otherwise allow a break beside a
            // no-break space.
            if (a == 0xA0 || b == 0xA0) return false;
            if (IsSpace(a) && !IsSpace(b)) return true;
            if ((IsCjk(a) || IsCjk(b)) && !IsClosingPunct(b) && !IsSpace(b)) return true;
            return false;
        };
        // lastBreak equal to lineStart means the current line has no break opportunity yet. With a
        // width of 50 and 10 per character, "abc defg" records a break at index 4; e would reach
        // 60, so the line [0, 4) is closed and d starts the next one.
        size_t lineStart = 0, lastBreak = 0;
        float x = 0;
        for (size_t i = 0; i < chars.size(); ++i) {
            if (chars[i].cp == '\n') {
                lines.push_back({lineStart, i});
                lineStart = i + 1;
                lastBreak = lineStart;
                x = 0;
                continue;
            }
            if (i > lineStart && canBreakBefore(i)) lastBreak = i;
            const float adv = placed[i].advance;
            // A word with no break opportunity (or joined by no-break spaces) overflows rather than
            // being cut in the middle.
            if (x + adv > maxWidth && lastBreak > lineStart && !IsSpace(chars[i].cp)) {
                size_t at = lastBreak;
                lines.push_back({lineStart, at});
                lineStart = at;
                while (lineStart < i && IsSpace(chars[lineStart].cp)) ++lineStart;
                lastBreak = lineStart;
                x = 0;
                // The characters between the break and i move to the new line, so their advances
                // are summed again.
                for (size_t k = lineStart; k < i; ++k) x += placed[k].advance;
            }
            x += adv;
        }
        // Closes the last line even when it is empty, so "a\n" has two lines.
        lines.push_back({lineStart, chars.size()});

        // Measure lines (trailing spaces hang outside the width).
        float totalHeight = 0, widest = 0;
        for (Line& l : lines) {
            size_t end = l.end;
            while (end > l.start && IsSpace(chars[end - 1].cp)) --end;
            float w = 0;
            for (size_t k = l.start; k < end; ++k) w += placed[k].advance;
            l.width = w;
            // Starting from the base size gives empty lines a height and stops smaller <size> runs
            // from shrinking a line; larger ones make it taller.
            float size = t.fontSize;
            for (size_t k = l.start; k < l.end; ++k) size = std::max(size, chars[k].size);
            l.size = size;
            totalHeight += font.lineHeight(size);
            widest = std::max(widest, w);
        }

        out.glyphs.clear();
        out.size = {widest, totalHeight};
        out.lineCount = static_cast<int>(lines.size());
        const int align = static_cast<int>(t.alignment);
        // Alignment values run row by row, three to a row: 5 gives hAlign 2 (right) and vAlign 1
        // (middle).
        const int hAlign = align % 3, vAlign = align / 3;
        float y = 0;  // from the rect's top, downwards
        if (vAlign == 1) y = (t.rect.height - totalHeight) * 0.5f;
        else if (vAlign == 2) y = t.rect.height - totalHeight;
        for (const Line& l : lines) {
            float baseline = y + font.ascent(l.size);
            float pen = 0;
            if (hAlign == 1) pen = (t.rect.width - l.width) * 0.5f;
            else if (hAlign == 2) pen = t.rect.width - l.width;
            const float baseRounded = std::round(baseline);
            for (size_t k = l.start; k < l.end; ++k) {
                const AtlasGlyph* g = placed[k].glyph;
                // Glyphs without pixels, such as spaces, produce no quad but still move the pen.
                if (g && g->width > 0) {
                    TextGlyphQuad q;
                    // Only the drawn position is rounded to whole pixels; the pen keeps its
                    // fraction, so rounding errors do not add up along the line.
                    float left = std::round(pen) + static_cast<float>(g->offsetX);
                    float top = baseRounded + static_cast<float>(g->offsetY);
                    // Flips from y down to y up: in a rect 40 high, a glyph 12 high with its top
                    // at 10 gets y = 40 - 10 - 12 = 18.
                    q.rect = {left, t.rect.height - top - static_cast<float>(g->height), static_cast<float>(g->width),
                              static_cast<float>(g->height)};
                    q.atlasX = g->x;
                    q.atlasY = g->y;
                    q.atlasW = g->width;
                    q.atlasH = g->height;
                    q.useBaseColor = !chars[k].hasColor;
                    q.color = chars[k].color;
                    out.glyphs.push_back(q);
                }
                pen += placed[k].advance;
            }
            y += font.lineHeight(l.size);
        }
        // Stored after the glyph lookups, so it includes a reset made during this call.
        out.atlasGeneration = atlas_.generation();
        return;
    }
}

}  // namespace engine
