// Font descriptions and font lists: what a file holds reaches the font
// field by field, and files that are short or announce more than they hold
// are refused with the file and offset named.
#include <gtest/gtest.h>

#include "VZFontsTestFont.h"
#include "ui/fonts/VZFonts_FontLoader.h"
#include "ui/kernel/VZTestHeap.h"

using namespace Vuzor;
using namespace VZTest;

namespace
{

// The loader and the font are members so that a test can read the error text and the tables after
// Load, and ReleaseAll can give both back.
class VZFontLoader : public CHeapFixture
{
protected:
    // The path is there only for the error texts, which start with it. Each call fills the same
    // font, so a test that loads successfully twice calls ReleaseAll in between.
    bool Load(const std::vector<std::uint8_t>& bytes)
    {
        return loader.LoadFont(font, bytes.data(), static_cast<int>(bytes.size()), "UI/MENU/Test.fmi");
    }
    void ReleaseAll() override
    {
        // UnloadFont comes first because it needs the table pointers, which Reset overwrites with
        // those of an empty font. It frees the tables but not the name strings; those go with
        // Reset, as does the loader's error text.
        loader.UnloadFont(font);
        Reset(font);
        Reset(loader);
    }

    CFontLoader loader;
    RuntimeFont font;
};

TEST_F(VZFontLoader, ADescriptionRoundTripsFieldByField)
{
    SFontFile file;
    file.longName = "Lucida Sans Demibold Roman";
    file.name = "Lucida";
    file.size = 24;
    file.lineHeight = 29;
    file.baseline = -3;
    // The second glyph takes its fields to their limits: texture positions and codes are unsigned,
    // offsets signed. Compared as int below, a 0xFFFF read as signed would show up as -1.
    file.glyphs = {{1, 2, 3, 4, 'A', 6, -7, 8}, {0xFFFF, 0x8000, 9, 10, 0xFFF0, 11, 32767, -32768}};
    // Both pairs start with 'A', and the second codes sort as -16 before 65, so sorting leaves
    // them in file order. The amount 70000 does not fit in 16 bits.
    file.pairs = {{-5, 'A', 0xFFF0}, {70000, 'A', 'A'}};
    ASSERT_TRUE(Load(WriteFontFile(file))) << loader.GetErrorString();
    EXPECT_STREQ(loader.GetErrorString(), "");
    EXPECT_EQ(font.longName, "Lucida Sans Demibold Roman");
    EXPECT_EQ(font.name, "Lucida");
    EXPECT_EQ(font.size, 24);
    EXPECT_EQ(font.lineHeight, 29);
    EXPECT_EQ(font.baseline, -3);
    ASSERT_EQ(font.glyphCount, 2);
    ASSERT_EQ(font.kerningCount, 2);
    const FontmapChar& a = font.glyphs[0];
    EXPECT_EQ((std::vector<int>{a.textureX, a.textureY, a.width, a.height, a.code, a.advance, a.xOffset,
                                a.yOffset}),
              (std::vector<int>{1, 2, 3, 4, 'A', 6, -7, 8}));
    const FontmapChar& b = font.glyphs[1];
    EXPECT_EQ((std::vector<int>{b.textureX, b.textureY, b.width, b.height, b.code, b.advance, b.xOffset,
                                b.yOffset}),
              (std::vector<int>{0xFFFF, 0x8000, 9, 10, 0xFFF0, 11, 32767, -32768}));
    EXPECT_EQ(font.kerning[0].amount, -5);
    EXPECT_EQ(font.kerning[0].first, 'A');
    EXPECT_EQ(font.kerning[0].second, -16); // 0xFFF0 as a signed code
    EXPECT_EQ(font.kerning[1].amount, 70000);
    // The tables come from the runtime's allocator under their type names.
    EXPECT_EQ(heap.LastSize("FontmapChar[]"), 32);
    EXPECT_EQ(heap.LastSize("FontmapKerningInfo[]"), 16);

    EXPECT_TRUE(loader.UnloadFont(font));
    EXPECT_EQ(font.glyphs, nullptr);
    EXPECT_EQ(font.kerning, nullptr);
    EXPECT_EQ(font.glyphCount, 0);
    EXPECT_EQ(font.kerningCount, 0);
    // The glyph table is freed before the kerning table, and nothing else is freed by the unload.
    EXPECT_EQ(heap.frees, (std::vector<long>{32, 16}));
}

TEST_F(VZFontLoader, KerningPairsAreSortedByCodesKeepingFileOrderAmongEquals)
{
    SFontFile file = TestFontFile();
    file.pairs = {{1, 'b', 'a'}, {2, 'A', 'V'}, {3, 0x8000, 'A'}, {4, 'A', 'V'}, {5, 'A', 'B'}};
    ASSERT_TRUE(Load(WriteFontFile(file)));
    std::vector<int> amounts;
    for (int i = 0; i < font.kerningCount; ++i)
    {
        amounts.push_back(font.kerning[i].amount);
    }
    // 0x8000 is the smallest signed code.
    EXPECT_EQ(amounts, (std::vector<int>{3, 5, 2, 4, 1}));
}

TEST_F(VZFontLoader, NameFieldsStopAtTheirFirstZeroOrTheirEnd)
{
    SFontFile file;
    // The name field follows directly in the file, so a reader that looked only for a zero would
    // run on from the L's into the N's.
    file.longName = std::string(128, 'L'); // fills its field: no terminator
    file.name = std::string(64, 'N');
    std::vector<std::uint8_t> bytes = WriteFontFile(file);
    ASSERT_TRUE(Load(bytes));
    EXPECT_EQ(font.longName, std::string(128, 'L').c_str());
    EXPECT_EQ(font.name, std::string(64, 'N').c_str());

    ReleaseAll();
    // The explicit length keeps the zero inside the string; built from the literal alone it would
    // end at "Ab" and no bytes would follow the terminator.
    file.name = std::string("Ab\0Cd", 5);
    ASSERT_TRUE(Load(WriteFontFile(file)));
    EXPECT_EQ(font.name, "Ab");
}

TEST_F(VZFontLoader, AFontWithoutKerningHasNoKerningTable)
{
    SFontFile file = TestFontFile();
    file.pairs.clear();
    ASSERT_TRUE(Load(WriteFontFile(file)));
    EXPECT_EQ(font.kerning, nullptr);
    // The recorded size is -1 when no block of that type was asked for, so zero pairs do not lead
    // to an empty allocation.
    EXPECT_EQ(heap.LastSize("FontmapKerningInfo[]"), -1);
    EXPECT_EQ(font.glyphCount, 6);
}

// The offset named is the start of the first field that does not fit: with 215 bytes the last
// header number, at 212 to 215, lacks one byte. Past the header the glyphs and pairs are checked
// as one sum, 6 × 16 + 8 = 104 bytes, against what remains.
TEST_F(VZFontLoader, ShortAndOverclaimingFilesAreRefusedWithFileAndOffset)
{
    const std::vector<std::uint8_t> whole = WriteFontFile(TestFontFile()); // 216 + 96 + 8 bytes
    ASSERT_EQ(whole.size(), 320u);
    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    SFontFile huge = TestFontFile();
    // The literal is unsigned, so the 64-bit field receives 4294967295 and not -1, which would
    // mean the real count. Times 16 plus one pair of 8 this gives 68719476728.
    huge.claimedGlyphs = 0xFFFFFFFF;
    SFontFile wrap = TestFontFile();
    // 0x20000000 glyphs of 16 bytes wrap a 32-bit size to 0.
    wrap.claimedGlyphs = 0x20000000;
    // With no tables the file is just its header and 0 bytes remain, so a size wrapped to 0 would
    // pass the check. Only 64-bit arithmetic gives 8589934592 and refuses it.
    wrap.glyphs.clear();
    wrap.pairs.clear();
    SFontFile pairs = TestFontFile();
    pairs.claimedPairs = 2;
    const std::vector<Case> cases = {
        {"one byte",
         {whole.begin(), whole.begin() + 1},
         "UI/MENU/Test.fmi: offset 0: the 216-byte header ends early"},
        {"names only",
         {whole.begin(), whole.begin() + 192},
         "UI/MENU/Test.fmi: offset 192: the 216-byte header"},
        {"header less a byte",
         {whole.begin(), whole.begin() + 215},
         "offset 212: the 216-byte header ends early"},
        {"header only",
         {whole.begin(), whole.begin() + 216},
         "UI/MENU/Test.fmi: offset 216: 6 glyphs and 1 kerning pairs need 104 bytes, 0 remain"},
        {"half a glyph", {whole.begin(), whole.begin() + 224}, "need 104 bytes, 8 remain"},
        {"no kerning pair", {whole.begin(), whole.begin() + 312}, "need 104 bytes, 96 remain"},
        {"half a kerning pair", {whole.begin(), whole.begin() + 316}, "need 104 bytes, 100 remain"},
        {"2^32 - 1 glyphs", WriteFontFile(huge),
         "4294967295 glyphs and 1 kerning pairs need 68719476728 bytes"},
        {"a count that wraps 32 bits", WriteFontFile(wrap),
         "536870912 glyphs and 0 kerning pairs need 8589934592"},
        {"one pair more than held", WriteFontFile(pairs), "need 112 bytes, 104 remain"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Load(c.bytes)) << c.what;
        EXPECT_NE(std::string(loader.GetErrorString()).find(c.message), std::string::npos)
            << c.what << ": " << loader.GetErrorString();
        EXPECT_EQ(font.glyphs, nullptr) << c.what;
        EXPECT_EQ(font.glyphCount, 0) << c.what;
        // No glyph block was even asked for: the claimed counts are checked against the file
        // before they size an allocation.
        EXPECT_EQ(heap.LastSize("FontmapChar[]"), -1) << c.what;
    }
    EXPECT_FALSE(loader.LoadFont(font, nullptr, 0, "X.fmi"));
    EXPECT_STREQ(loader.GetErrorString(), "X.fmi: offset 0: the font description is empty");
}

TEST_F(VZFontLoader, TablesThatCannotBeAllocatedFailTheLoadWithoutLeaking)
{
    const std::vector<std::uint8_t> bytes = WriteFontFile(TestFontFile());
    for (const char* type : {"FontmapChar[]", "FontmapKerningInfo[]"})
    {
        heap.failType = type;
        EXPECT_FALSE(Load(bytes)) << type;
        EXPECT_NE(std::string(loader.GetErrorString()).find("no memory"), std::string::npos);
        // The error text is itself a block on this heap, so it must go before the heap can be
        // expected empty. The font is not reset, so the check also covers any names or tables a
        // failed load had left in it.
        Reset(loader); // its message
        EXPECT_TRUE(heap.live.empty()) << type;
    }
}

// A list is a 32-bit count followed by 64-byte name records. The count is passed separately from
// the names so that a test can make it disagree with them.
std::vector<std::uint8_t> FontList(std::uint32_t count, const std::vector<std::string>& names)
{
    std::vector<std::uint8_t> out;
    Put32(out, count);
    for (const std::string& n : names)
    {
        PutField(out, n, 64);
    }
    return out;
}

TEST_F(VZFontLoader, FontListsHoldExactlyTheirNames)
{
    CFontLoader::TNames names;
    const std::vector<std::uint8_t> empty = FontList(0, {});
    ASSERT_TRUE(loader.LoadFontList(names, empty.data(), static_cast<long>(empty.size()), "FONTLIST.DAT"));
    EXPECT_TRUE(names.empty());

    // 63 characters are the longest name a record can hold, since a list needs the closing zero
    // inside the 64 bytes. The name fields of a font description may be filled completely.
    const std::vector<std::uint8_t> two = FontList(2, {"Lucida", std::string(63, 'x')});
    ASSERT_TRUE(loader.LoadFontList(names, two.data(), static_cast<long>(two.size()), "FONTLIST.DAT"));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Lucida");
    EXPECT_EQ(names[1], std::string(63, 'x').c_str());

    struct Case
    {
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    // The size has to match exactly, so one extra byte is refused just like a missing one: 4 + 2 ×
    // 64 = 132, not 133.
    std::vector<std::uint8_t> longer = two;
    longer.push_back(0);
    const std::vector<Case> bad = {
        {{1, 0, 0}, "FONTLIST.DAT: offset 0: the font list has no count"},
        {FontList(3, {"a", "b"}), "FONTLIST.DAT: offset 4: 3 font names need 196 bytes, the file has 132"},
        {longer, "2 font names need 132 bytes, the file has 133"},
        {FontList(0xFFFFFFFF, {}), "4294967295 font names need 274877906884 bytes, the file has 4"},
        {FontList(2, {"a", std::string(64, 'y')}),
         "FONTLIST.DAT: offset 68: a font name does not end in its record"},
    };
    for (const Case& c : bad)
    {
        EXPECT_FALSE(
            loader.LoadFontList(names, c.bytes.data(), static_cast<long>(c.bytes.size()), "FONTLIST.DAT"));
        EXPECT_NE(std::string(loader.GetErrorString()).find(c.message), std::string::npos)
            << loader.GetErrorString();
        // The list still held two names before the first bad file, so a refused load also empties
        // what was there. In the last case the valid first name "a" is not left behind either.
        EXPECT_TRUE(names.empty());
    }
}

} // namespace
