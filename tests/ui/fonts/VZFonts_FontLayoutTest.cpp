// Text layout with the test font (line height 20, baseline 15; see
// VZFontsTestFont.h) on a 512 × 512 render target: line breaking, wrapping
// at the box's edge, kerning, tracking, leading, scrolling, the visibility
// and clipping tests, the scale factor and the extents written back.
// Every expected position is worked out by hand from the glyph metrics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VZFontsTestFont.h"
#include "ui/fonts/VZFonts_FontCatalog.h"
#include "ui/fonts/VZFonts_FontLoader.h"
#include "ui/kernel/VZTestHeap.h"

using namespace Vuzor;
using namespace VZTest;

namespace
{

class VZFontLayout : public CHeapFixture
{
protected:
    void SetUp() override
    {
        CHeapFixture::SetUp();
        const std::vector<std::uint8_t> bytes = WriteFontFile(TestFontFile());
        ASSERT_TRUE(CFontLoader().LoadFont(font, bytes.data(), static_cast<int>(bytes.size())));
        layout.SetRenderSize(512, 512);
    }
    void ReleaseAll() override
    {
        CFontLoader().UnloadFont(font);
        Reset(font);
    }

    static FontAttribute Request(const char* text)
    {
        FontAttribute a;
        a.text = text;
        a.fontName = "Test";
        a.fontSize = 16;
        a.size = 16;
        return a;
    }
    static FontAttribute Wrapping(const char* text, int boxWidth, int boxHeight = 256)
    {
        FontAttribute a = Request(text);
        a.textType = 1;
        a.wordWrap = true;
        a.boxWidth = static_cast<float>(boxWidth) / 512;
        a.boxHeight = static_cast<float>(boxHeight) / 512;
        return a;
    }
    std::vector<std::string> Lines(const FontAttribute& a)
    {
        TFontLines lines;
        layout.BuildLineList(lines, font, a);
        std::vector<std::string> out;
        for (const FontLine& line : lines)
        {
            out.emplace_back(line.start, line.length);
        }
        return out;
    }
    // "x,y" of every placed glyph.
    std::vector<std::string> Placed(FontAttribute& a)
    {
        FontRenderObject render;
        layout.FormatString(render, font, a);
        std::vector<std::string> out;
        for (const FontRenderGlyph& g : render.glyphs)
        {
            out.push_back(std::to_string(g.x) + "," + std::to_string(g.y));
        }
        return out;
    }

    RuntimeFont font;
    CFontLayout layout;
};

using TStrings = std::vector<std::string>;

TEST_F(VZFontLayout, LinesBreakAtLineBreakCharacters)
{
    struct Case
    {
        const char* text;
        TStrings lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"AB", {"AB"}},
        {"A\nB", {"A", "B"}},
        {"A\n\nB", {"A", "B"}}, // two breaks in a row make one
        {"A\r\nB", {"A", "B"}},
        {"A\n\r\nB", {"A", "", "B"}}, // a third starts an empty line
        {"A\n", {"A"}},               // no empty last line
        {"\nA", {"", "A"}},
        {"A B", {"A B"}},
        // Without wrapping (or with a box that follows the text) no edge.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
         {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Lines(Request(c.text)), c.lines) << c.text;
    }
    FontAttribute fixedNoWrap = Wrapping("aaaaaaaa", 16);
    fixedNoWrap.wordWrap = false;
    EXPECT_EQ(Lines(fixedNoWrap), TStrings{"aaaaaaaa"});
    FontAttribute followingWrap = Wrapping("aaaaaaaa", 16);
    followingWrap.textType = 0;
    EXPECT_EQ(Lines(followingWrap), TStrings{"aaaaaaaa"});
}

TEST_F(VZFontLayout, WrappingBreaksAtTheBoxEdge)
{
    // 'a' clips a box of width W when pen < W < pen + 23 (the left edge, the
    // offset twice, the advance 8 and the margin 15). Spaces do not move
    // the pen while lines are broken.
    struct Case
    {
        const char* text;
        int boxWidth;
        TStrings lines;
    };
    const std::vector<Case> cases = {
        {"aa bb", 32, {"aa", "bb"}},            // the first b at pen 16 crosses; the space goes
        {"aaaaa", 32, {"aa", "aa", "a"}},       // one word: broken before the crossing character
        {"aaaaaaaaaa", 80, {"aaaaaaaa", "aa"}}, // pen 64 is the first to cross 80
        // The word moves down; its first character, measured on the line
        // above, is not measured again, so the new line takes three.
        {"a aaaaa", 32, {"a", "aaa", "aa"}},
        {"aa  bb", 32, {"aa ", "bb"}}, // only the space before the word goes
        {"ab\nab", 32, {"ab", "ab"}},  // a line break resets the pen
        {"aaaa", 200, {"aaaa"}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Lines(Wrapping(c.text, c.boxWidth)), c.lines) << c.text << " in " << c.boxWidth;
    }
}

TEST_F(VZFontLayout, BelowTheBoxEveryCharacterStartsALine)
{
    // Box 4 pixels high: an 'a' on the first baseline has its top at 7.
    EXPECT_EQ(Lines(Wrapping("aa", 200, 4)), (TStrings{"", "a", "a"}));
    FontAttribute a = Wrapping("aa", 200, 4);
    EXPECT_EQ(Placed(a), (TStrings{"0,27", "0,47"}));
}

TEST_F(VZFontLayout, TheScaleFactorMovesTheEdge)
{
    // u = 16 / size; positions are divided by u where they meet the box.
    struct Case
    {
        int size;
        TStrings lines;
    };
    const std::vector<Case> cases = {
        {8, {"aaaaaa", "a"}},          // u 2: pen 48 → 24, right edge 71 → 35.5 crosses 32
        {16, {"aa", "aa", "aa", "a"}}, // u 1: pen 16 crosses
        {32, {"", "a", "a", "a", "a", "a", "a", "a"}}, // u 0.5: even pen 0 reaches 46
    };
    for (const Case& c : cases)
    {
        FontAttribute a = Wrapping("aaaaaaa", 32);
        a.size = c.size;
        EXPECT_EQ(Lines(a), c.lines) << c.size;
    }
}

TEST_F(VZFontLayout, VisibilityAndClippingAgainstTheBox)
{
    // Box 80 × 120 pixels. 'a': 8 × 8, offsets (0, 8), advance 8; 'B':
    // x offset 1, advance 10.
    const FontmapChar& a = *CFontCatalog::GetFontmapCharFromCharCode(&font, 'a');
    const FontmapChar& b = *CFontCatalog::GetFontmapCharFromCharCode(&font, 'B');
    struct Case
    {
        const FontmapChar* glyph;
        int size, x, y;
        bool visible, clips;
    };
    const std::vector<Case> cases = {
        {&a, 16, 0, 15, true, false},   {&a, 16, -8, 15, true, false},  {&a, 16, -9, 15, false, false},
        {&a, 16, 80, 15, true, false},  {&a, 16, 81, 15, false, false}, {&a, 16, 0, 128, true, false},
        {&a, 16, 0, 129, false, false}, {&a, 16, 0, 0, true, false},    {&a, 16, 0, -1, false, false},
        {&a, 16, 57, 15, true, false},  {&a, 16, 58, 15, true, true},   {&a, 16, 79, 15, true, true},
        {&b, 16, 53, 15, true, false},  {&b, 16, 54, 15, true, true},   // offset counted twice
        {&a, 8, 160, 15, true, false},  {&a, 8, 161, 15, false, false}, // u = 2
        {&a, 8, 137, 15, true, false},  {&a, 8, 138, 15, true, true},
    };
    for (const Case& c : cases)
    {
        FontAttribute r = Wrapping("", 80, 120);
        r.size = c.size;
        EXPECT_EQ(layout.IsCharVisible(*c.glyph, c.x, c.y, r), c.visible)
            << c.glyph->code << " " << c.x << "," << c.y;
        EXPECT_EQ(layout.IsCharClippingBBWidth(*c.glyph, c.x, c.y, r), c.clips)
            << c.glyph->code << " " << c.x << "," << c.y;
    }
}

TEST_F(VZFontLayout, GlyphsArePlacedWithKerningTrackingLeadingAndScroll)
{
    struct Case
    {
        const char* text;
        int tracking, leading;
        float horzScroll, vertScroll;
        TStrings placed;
    };
    // A and B have their tops 12 above the baseline 15; B sits 1 right of
    // the pen; A before V is kerned by -2.
    const std::vector<Case> cases = {
        {"AB", 0, 0, 0, 0, {"0,3", "11,3"}},
        {"AVB", 0, 0, 0, 0, {"0,3", "8,3", "19,3"}},  // kerning moves V and all after it
        {"A B", 0, 0, 0, 0, {"0,3", "10,3", "16,3"}}, // a space places a glyph and moves the pen
        {"AB", 2, 0, 0, 0, {"0,3", "13,3"}},
        {"A\nB", 0, 0, 0, 0, {"0,3", "1,23"}},
        {"A\nB", 0, 5, 0, 0, {"0,3", "1,28"}},
        {"A\nB", 0, -30, 0, 0, {"0,3", "1,-7"}},
        {"AB", 0, 0, 2.5f, 1.0f, {"-2,2", "8,2"}}, // truncated toward zero
        {"AB", 0, 0, -2.5f, -0.5f, {"2,3", "13,3"}},
        {"AZ", 0, 0, 0, 0, {"0,3", "10,3"}}, // a missing code is drawn as a space
    };
    for (const Case& c : cases)
    {
        FontAttribute a = Request(c.text);
        a.tracking = c.tracking;
        a.leading = c.leading;
        a.horzScroll = c.horzScroll;
        a.vertScroll = c.vertScroll;
        EXPECT_EQ(Placed(a), c.placed) << c.text;
    }
    FontAttribute a = Request("AB");
    FontRenderObject render;
    layout.FormatString(render, font, a);
    ASSERT_EQ(render.glyphs.size(), 2u);
    const FontRenderGlyph& g = render.glyphs[1];
    EXPECT_EQ((std::vector<int>{g.textureX, g.textureY, g.width, g.height}),
              (std::vector<int>{20, 0, 10, 12}));
}

TEST_F(VZFontLayout, ExtentsFollowTheTextOrTheFixedBox)
{
    struct Case
    {
        const char* text;
        int textType, tracking, leading;
        int width, height;
    };
    const std::vector<Case> cases = {
        {"", 0, 0, 0, 0, 0},           {"AB", 0, 0, 0, 20, 20},
        {"AB", 0, 2, 0, 24, 20},       // tracking after every glyph, the last included
        {"AV\nABB", 0, 0, 0, 30, 40},  // the widest line; kerning shortens the first
        {"A\nB\nab", 0, 0, 5, 16, 75}, // (20 + 5) × 3 lines
        {"AB", 1, 0, 0, 64, 32},       // a fixed box keeps its size
    };
    for (const Case& c : cases)
    {
        FontAttribute a = Request(c.text);
        a.textType = static_cast<std::uint8_t>(c.textType);
        a.tracking = c.tracking;
        a.leading = c.leading;
        a.boxWidth = 0.125f;   // 64 pixels
        a.boxHeight = 0.0625f; // 32 pixels
        Placed(a);
        EXPECT_EQ(a.extentWidth, c.width) << c.text;
        EXPECT_EQ(a.extentHeight, c.height) << c.text;
        if (c.textType == 0)
        {
            EXPECT_FLOAT_EQ(a.boxWidth, c.width / 512.0f) << c.text;
            EXPECT_FLOAT_EQ(a.boxHeight, c.height / 512.0f) << c.text;
        }
        else
        {
            EXPECT_FLOAT_EQ(a.boxWidth, 0.125f);
        }
    }
}

TEST_F(VZFontLayout, HighBytesLookUpSignExtendedCodes)
{
    SFontFile file = TestFontFile("High");
    file.glyphs.push_back({100, 0, 6, 6, 0xFFE9, 7, 0, 6}); // the byte 0xE9
    const std::vector<std::uint8_t> bytes = WriteFontFile(file);
    RuntimeFont high;
    ASSERT_TRUE(CFontLoader().LoadFont(high, bytes.data(), static_cast<int>(bytes.size())));
    FontAttribute a = Request("\xE9"
                              "A");
    FontRenderObject render;
    layout.FormatString(render, high, a);
    ASSERT_EQ(render.glyphs.size(), 2u);
    EXPECT_EQ(render.glyphs[0].textureX, 100);
    EXPECT_EQ(render.glyphs[1].x, 7);
    CFontLoader().UnloadFont(high);
}

TEST_F(VZFontLayout, TheCatalogFormatsWithTheNamedFontAndItsRenderSize)
{
    CFontCatalog catalog;
    const std::vector<std::uint8_t> bytes = WriteFontFile(TestFontFile());
    RuntimeFont loaded;
    ASSERT_TRUE(CFontLoader().LoadFont(loaded, bytes.data(), static_cast<int>(bytes.size())));
    catalog.ReferenceFont(loaded);
    catalog.SetRenderWidth(640);
    catalog.SetRenderHeight(400);
    FontAttribute a = Request("AB");
    FontRenderObject render;
    catalog.FormatString(render, a);
    EXPECT_EQ(render.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(a.boxWidth, 20.0f / 640);
    EXPECT_FLOAT_EQ(a.boxHeight, 20.0f / 400);

    FontAttribute wrapped = Request("aa bb");
    wrapped.textType = 1;
    wrapped.wordWrap = true;
    wrapped.boxWidth = 0.05f; // 32 of 640
    wrapped.boxHeight = 0.5f;
    render.glyphs.clear();
    catalog.FormatString(render, wrapped);
    ASSERT_EQ(render.glyphs.size(), 4u);
    EXPECT_EQ(render.glyphs[2].y, 23); // the second line
    EXPECT_EQ(wrapped.extentWidth, 32);
    EXPECT_EQ(wrapped.extentHeight, 200);

    FontAttribute missing = Request("AB");
    missing.fontSize = 20; // not loaded at that size
    render.glyphs.clear();
    catalog.FormatString(render, missing);
    EXPECT_TRUE(render.glyphs.empty());
    EXPECT_EQ(missing.extentWidth, 0);
}

} // namespace
