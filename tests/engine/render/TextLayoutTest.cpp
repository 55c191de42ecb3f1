/*
 * Lays out short labels with TextLayout and checks the resulting glyphs, line counts and
 * positions, then tests the GlyphAtlas on its own. A UiText goes in, and the result lists glyphs
 * with a rect on screen and a place in the atlas where their coverage is stored. Layouts are
 * cached by the layout object, so each test makes a new one to start with empty counts. Everything
 * depends on a default font with Chinese glyphs, and without one the fixture skips the tests.
 */
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/TextLayout.h"

using namespace engine;

namespace {

// The defaults leave room for short texts on one line; wrapping tests pass a small width instead.
UiText Label(std::string s, float width = 400, float size = 20) {
    UiText t;
    t.text = std::move(s);
    t.rect = {0, 0, width, 200};
    t.fontSize = size;
    t.color = Color::white();
    return t;
}

// Sum of atlas coverage under the glyphs of a layout.
long Coverage(TextLayout& layout, const TextLayoutResult& r) {
    long sum = 0;
    const auto& px = layout.atlas().pixels();
    const int size = layout.atlas().size();
    // The atlas is a square stored row by row with one byte per pixel, so pixel (x, y) sits at y *
    // size + x. Glyphs without ink have an empty area and add nothing.
    for (const auto& g : r.glyphs)
        for (int y = 0; y < g.atlasH; ++y)
            for (int x = 0; x < g.atlasW; ++x)
                sum += px[static_cast<size_t>(g.atlasY + y) * static_cast<size_t>(size) + static_cast<size_t>(g.atlasX + x)];
    return sum;
}

}  // namespace

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, which is why the tests use
        // Font::Default() without checking it.
        if (!Font::Default()) GTEST_SKIP() << "no CJK font installed (fonts-wqy-microhei)";
    }
};

TEST_F(TextLayoutTest, ChineseTextRasterisesIntoGlyphs) {
    // Index 0 is the font's missing-glyph box, so a nonzero index proves that the character really
    // exists in the font.
    ASSERT_NE(Font::Default()->GlyphIndex(U'复'), 0);
    TextLayout layout;
    const TextLayoutResult& r = layout.Layout(Label("复活啦！！"));
    ASSERT_EQ(r.glyphs.size(), 5u);
    // The bound equals 20 fully covered pixels for each of the five glyphs, 25,500 in total.
    EXPECT_GT(Coverage(layout, r), 5 * 20 * 255);  // real ink, not empty boxes
    EXPECT_EQ(r.lineCount, 1);
    EXPECT_GT(r.size.x, 4 * 18.0f);  // CJK glyphs are about one em wide each
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBetweenCjkButNotAtNoBreakSpaces) {
    TextLayout layout;
    // Latin words wrap at spaces only.
    const auto& latin = layout.Layout(Label("tap to jump and run", 90));
    EXPECT_GE(latin.lineCount, 2);
    for (const auto& g : latin.glyphs) EXPECT_LE(g.rect.xMax(), 90.0f + 2) << "glyph past the wrap width";
    // Chinese wraps between any two characters.
    const auto& cjk = layout.Layout(Label("金币不足，看视频领取奖励吧", 100));
    // Thirteen characters of about 20 units need roughly 260, so a width of 100 cannot hold them
    // in two lines.
    EXPECT_GE(cjk.lineCount, 3);
    // No-break spaces keep a line whole even when it overflows.
    const auto& nb = layout.Layout(Label("Level\u00A010\u00A0Unlocked", 60));
    EXPECT_EQ(nb.lineCount, 1);
    // Explicit newlines always break.
    EXPECT_EQ(layout.Layout(Label("a\nb\nc")).lineCount, 3);
}

TEST_F(TextLayoutTest, RichTextTagsColourAndSizeGlyphsAndBadTagsStayLiteral) {
    TextLayout layout;
    // Tags produce no glyphs, which leaves just the two characters.
    const auto& r = layout.Layout(Label("<color=#FF0000><b>死</b></color>亡"));
    ASSERT_EQ(r.glyphs.size(), 2u);
    // A glyph coloured by a tag carries its own colour; the others are marked to take the label's,
    // so the label can change colour without a new layout.
    EXPECT_FALSE(r.glyphs[0].useBaseColor);
    EXPECT_TRUE(r.glyphs[0].color == Color(1, 0, 0, 1));
    EXPECT_TRUE(r.glyphs[1].useBaseColor);

    const auto& sized = layout.Layout(Label("<size=40>A</size>A"));
    ASSERT_EQ(sized.glyphs.size(), 2u);
    // The tag asks for 40 against the label's 20. Requiring 1.5 times rather than 2 leaves room
    // for rounding to pixels.
    EXPECT_GT(sized.glyphs[0].rect.height, sized.glyphs[1].rect.height * 1.5f);

    UiText plain = Label("<color=#FF0000>x</color>");
    plain.richText = false;
    // The opening tag has 15 characters, the x is 1 and the closing tag has 8, together 24.
    EXPECT_EQ(layout.Layout(plain).glyphs.size(), 24u);  // every character shown as written
    // An unreadable colour turns the whole tag into text: 12 characters plus the x.
    EXPECT_EQ(layout.Layout(Label("<color=nope>x")).glyphs.size(), 13u);
}

TEST_F(TextLayoutTest, AlignmentPlacesLinesInTheRect) {
    TextLayout layout;
    UiText t = Label("Hi", 200, 20);
    t.rect = {0, 0, 200, 100};
    // Gives the middle of the line, from the left edge of the first glyph to the right edge of the
    // last.
    auto centreX = [&](TextAnchor a) {
        t.alignment = a;
        const auto& r = layout.Layout(t);
        return (r.glyphs.front().rect.xMin() + r.glyphs.back().rect.xMax()) * 0.5f;
    };
    EXPECT_LT(centreX(TextAnchor::UpperLeft), 30.0f);
    EXPECT_NEAR(centreX(TextAnchor::MiddleCenter), 100.0f, 3.0f);
    EXPECT_GT(centreX(TextAnchor::LowerRight), 170.0f);
    t.alignment = TextAnchor::UpperLeft;
    float top = layout.Layout(t).glyphs[0].rect.yMax();
    t.alignment = TextAnchor::LowerLeft;
    float bottom = layout.Layout(t).glyphs[0].rect.yMin();
    EXPECT_GT(top, 80.0f);  // y up: the upper line sits near the rect's top
    EXPECT_LT(bottom, 20.0f);
}

TEST_F(TextLayoutTest, UnchangedLabelsAreServedFromTheCache) {
    TextLayout layout;
    UiText t = Label("金币: 250");
    layout.Layout(t);
    const uint64_t misses = layout.layoutsComputed();
    for (int i = 0; i < 10; ++i) {
        t.rect.x = static_cast<float>(i * 10);  // moving the label does not re-lay it out
        t.color = Color(1, 1, 1, 0.1f * static_cast<float>(i));
        layout.Layout(t);
    }
    EXPECT_EQ(layout.layoutsComputed(), misses);
    t.text = "金币: 251";
    layout.Layout(t);
    EXPECT_EQ(layout.layoutsComputed(), misses + 1);
    // The old text and the new one each hold an entry until enough frames pass without use.
    EXPECT_EQ(layout.cacheSize(), 2u);
    for (int i = 0; i < 700; ++i) layout.EndFrame();
    EXPECT_EQ(layout.cacheSize(), 0u);  // unused entries go
}

TEST_F(TextLayoutTest, InvalidUtf8IsShownAsReplacementNotACrash) {
    TextLayout layout;
    // 0xC3 announces a second byte that 0x28 is not, and 0xFF never occurs in UTF-8. "end" is a
    // separate literal because its e would otherwise be read as another hex digit of \xFF.
    const auto& r = layout.Layout(Label(std::string("ok\xC3\x28\xFF") + "end"));
    // The letters o, k, e, n and d must survive whatever the bad bytes turn into.
    EXPECT_GE(r.glyphs.size(), 5u);
}

TEST_F(TextLayoutTest, AtlasGrowsKeepingItsGlyphsUntilItsLargestSize) {
    GlyphAtlas atlas(512, 256);
    const Font& font = *Font::Default();
    // The entry is copied, so the later comparison does not depend on what growth does to the
    // atlas's own records.
    const AtlasGlyph first = *atlas.Get(font, font.GlyphIndex(0x6CE1), 48, false);  // 泡
    auto pixelsOf = [&](const AtlasGlyph& g) {
        std::vector<uint8_t> out;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x)
                out.push_back(atlas.pixels()[static_cast<size_t>(g.y + y) * static_cast<size_t>(atlas.size()) +
                                             static_cast<size_t>(g.x + x)]);
        return out;
    };
    const std::vector<uint8_t> before = pixelsOf(first);
    // Distinct CJK glyphs at a large size fill 256² quickly, then 512², then nothing more fits.
    bool full = false;
    // The first null ends the loop and means that even the largest size has no room left.
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + 400 && !full; ++cp) full = atlas.Get(font, font.GlyphIndex(cp), 48, false) == nullptr;
    EXPECT_TRUE(full);
    EXPECT_EQ(atlas.size(), 512);
    // A full atlas must still serve glyphs it already holds, at the same place and with the same
    // pixels.
    const AtlasGlyph* again = atlas.Get(font, font.GlyphIndex(0x6CE1), 48, false);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->x, first.x);
    EXPECT_EQ(again->y, first.y);
    EXPECT_EQ(pixelsOf(*again), before);
}
