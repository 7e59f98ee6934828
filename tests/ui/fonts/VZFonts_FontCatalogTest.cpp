// The font catalog: fonts shared by name and size with reference counts,
// slots reused once free, lookups by name in any letter case, the size a
// text falls back to, and the glyph and kerning queries.
#include <gtest/gtest.h>

#include "VZFontsTestFont.h"
#include "ui/fonts/VZFonts_FontCatalog.h"
#include "ui/fonts/VZFonts_FontLoader.h"
#include "ui/kernel/VZTestHeap.h"

using namespace Vuzor;
using namespace VZTest;

namespace
{

// Each test gets one catalog held by pointer, so that ReleaseAll can end its life at a set point
// instead of leaving it to the fixture's own destruction.
class VZFontCatalog : public CHeapFixture
{
protected:
    // The caller owns the tables of the font it gets back: it hands them to a catalog or frees
    // them with UnloadFont. The file bytes die on return, so nothing in the font may point into
    // them. A failed load is reported with EXPECT, as the ASSERT macros return without a value and
    // cannot be used here.
    RuntimeFont Loaded(const SFontFile& file)
    {
        const std::vector<std::uint8_t> bytes = WriteFontFile(file);
        RuntimeFont font;
        EXPECT_TRUE(CFontLoader().LoadFont(font, bytes.data(), static_cast<int>(bytes.size())));
        return font;
    }
    // ReferenceFont takes over the tables, whether it keeps them in a slot or drops them as a
    // duplicate, so nothing is unloaded here.
    int Reference(const char* name, int size)
    {
        RuntimeFont font = Loaded(TestFontFile(name, size));
        return catalog->ReferenceFont(font);
    }
    void SetUp() override
    {
        CHeapFixture::SetUp();
        catalog = new CFontCatalog();
    }
    void ReleaseAll() override
    {
        delete catalog;
        // Clearing the pointer makes a second call harmless, as deleting null does nothing.
        catalog = nullptr;
    }

    CFontCatalog* catalog = nullptr;
};

TEST_F(VZFontCatalog, ReferencesAreCountedAndFreeSlotsReused)
{
    const int id = Reference("Test", 16);
    EXPECT_EQ(id, 0);
    const std::size_t blocksOfOne = heap.live.size();
    EXPECT_EQ(Reference("Test", 16), id);
    EXPECT_EQ(catalog->GetReferenceCount(id), 2);
    // The second description's tables were released at once.
    EXPECT_EQ(heap.live.size(), blocksOfOne);

    catalog->UnreferenceFont(id);
    EXPECT_EQ(catalog->GetReferenceCount(id), 1);
    EXPECT_NE(catalog->GetFont(id)->glyphs, nullptr);
    // The count goes from 1 to 0 and the tables go with it. The slot can still be reached by its
    // index, with a null glyph table, but a lookup by name and size skips it.
    catalog->UnreferenceFont(id);
    EXPECT_EQ(catalog->GetReferenceCount(id), 0);
    EXPECT_EQ(catalog->GetFont(id)->glyphs, nullptr);
    EXPECT_EQ(catalog->GetFont("Test", 16), nullptr);
    catalog->UnreferenceFont(id); // a free slot stays free
    EXPECT_EQ(catalog->GetReferenceCount(id), 0);

    // A different font moves into slot 0. Indices outside the slots are answered with 0 or null.
    EXPECT_EQ(Reference("Other", 12), id);
    EXPECT_EQ(catalog->GetFont(id)->name, "Other");
    EXPECT_EQ(catalog->GetReferenceCount(7), 0);
    EXPECT_EQ(catalog->GetFont(-1), nullptr);
}

TEST_F(VZFontCatalog, TheLastFreeSlotIsTakenFirst)
{
    const int a = Reference("A", 10);
    const int b = Reference("B", 10);
    const int c = Reference("C", 10);
    catalog->UnreferenceFont(a);
    catalog->UnreferenceFont(b);
    // Slots 0 and 1 are free here and D gets 1, both the higher index and the one released last. E
    // then gets 0, and F finds no free slot, so the catalog grows to index 3.
    EXPECT_EQ(Reference("D", 10), b);
    EXPECT_EQ(Reference("E", 10), a);
    EXPECT_EQ(Reference("F", 10), 3);
    EXPECT_EQ(catalog->GetReferenceCount(c), 1);
}

TEST_F(VZFontCatalog, NameAndSizeIdentifyAFont)
{
    const int small = Reference("Lucida", 16);
    const int large = Reference("Lucida", 24);
    EXPECT_NE(small, large);
    // Letter case counts when sharing, not when looking up.
    const int other = Reference("LUCIDA", 24);
    EXPECT_NE(other, large);
    // Two slots match this name at size 24 once case is ignored; the earlier one is returned.
    EXPECT_EQ(catalog->GetFont("lUcIdA", 24), catalog->GetFont(large));
    EXPECT_EQ(catalog->GetFont("lucida", 16), catalog->GetFont(small));
    // This lookup wants the exact size: 20 finds nothing although 16 and 24 are loaded.
    EXPECT_EQ(catalog->GetFont("lucida", 20), nullptr);
    EXPECT_EQ(catalog->GetFont("Arial", 16), nullptr);
}

// The first slot whose size is at least the wanted one wins, even if a later slot is closer: with
// 10, 30, 20 loaded, 15 gives 30. If all are smaller, a loaded size is still given, so 40 with 10
// and 20 gives 20. With no font of that name the size stays as it was.
TEST_F(VZFontCatalog, IsFontNameLoadedPicksASizeBySlotOrder)
{
    struct Case
    {
        std::vector<int> loaded;
        int want;
        bool found;
        int size;
    };
    const std::vector<Case> cases = {
        {{10, 20, 30}, 25, true, 30}, {{10, 30, 20}, 15, true, 30}, {{10, 20, 30}, 20, true, 20},
        {{10, 20}, 40, true, 20},     {{30, 10}, 5, true, 30},      {{}, 12, false, 12},
    };
    for (const Case& c : cases)
    {
        // A new catalog for each case has no freed slots, so slot order equals the order of
        // loading.
        CFontCatalog fresh;
        for (int size : c.loaded)
        {
            RuntimeFont font = Loaded(TestFontFile("Menu", size));
            fresh.ReferenceFont(font);
        }
        // The size goes in as the wanted one and comes back as the chosen one.
        int size = c.want;
        EXPECT_EQ(fresh.IsFontNameLoaded("MENU", &size), c.found) << c.want;
        EXPECT_EQ(size, c.size) << c.want;
        int other = c.want;
        EXPECT_FALSE(fresh.IsFontNameLoaded("Title", &other));
    }
    // A font no longer referenced is not loaded.
    const int id = Reference("Menu", 18);
    catalog->UnreferenceFont(id);
    int size = 18;
    EXPECT_FALSE(catalog->IsFontNameLoaded("Menu", &size));
}

TEST_F(VZFontCatalog, GlyphsAreFoundByCodeOrStandInAsASpace)
{
    const int id = Reference("Test", 16);
    const RuntimeFont* font = catalog->GetFont(id);
    for (std::uint16_t code : {' ', 'A', 'B', 'V', 'a', 'b'})
    {
        const FontmapChar* glyph = CFontCatalog::GetFontmapCharFromCharCode(font, code);
        ASSERT_NE(glyph, nullptr) << code;
        EXPECT_EQ(glyph->code, code);
    }
    EXPECT_EQ(CFontCatalog::GetFontmapCharFromCharCode(font, 'Z')->code, ' ');
    EXPECT_EQ(CFontCatalog::GetFontmapCharFromCharCode(font, 0xFFFF)->code, ' ');

    SFontFile single;
    single.name = "One";
    single.glyphs = {{0, 0, 1, 1, 'x', 1, 0, 0}};
    RuntimeFont one = Loaded(single);
    // The result points into the font's own table, so it is valid only until the font is unloaded.
    EXPECT_EQ(CFontCatalog::GetFontmapCharFromCharCode(&one, 'x'), one.glyphs);
    EXPECT_EQ(CFontCatalog::GetFontmapCharFromCharCode(&one, 'y'), nullptr); // and no space
    CFontLoader().UnloadFont(one);
}

TEST_F(VZFontCatalog, KerningTakesTheLastMatchingPair)
{
    SFontFile file = TestFontFile();
    // The font needs a real glyph for 0x8001. Without it the lookup would give the space, and the
    // zeros expected below would only show that the space has no pairs.
    file.glyphs.push_back({0, 0, 1, 1, 0x8001, 1, 0, 0});
    // The glyph keeps 0x8001 as 32769, while a loaded pair keeps its codes signed, as -32767. Of
    // the two A-V pairs the later one in the file counts, giving -3.
    file.pairs = {{-2, 'A', 'V'}, {-3, 'A', 'V'}, {4, 'V', 'A'}, {9, 0x8001, 'A'}, {7, 'A', 0x8001}};
    RuntimeFont font = Loaded(file);
    auto glyph = [&](std::uint16_t c) { return CFontCatalog::GetFontmapCharFromCharCode(&font, c); };
    struct Case
    {
        std::uint16_t first, second;
        int amount;
    };
    // Pairs with a code of 0x8000 or above never apply.
    for (const Case& c :
         std::vector<Case>{{'A', 'V', -3}, {'V', 'A', 4}, {'A', 'B', 0}, {0x8001, 'A', 0}, {'A', 0x8001, 0}})
    {
        EXPECT_EQ(CFontCatalog::GetKerningInfo(&font, glyph(c.first), glyph(c.second)), c.amount)
            << c.first << " " << c.second;
    }
    // A null glyph kerns by 0, so the result of a failed glyph lookup can be passed straight in.
    EXPECT_EQ(CFontCatalog::GetKerningInfo(&font, nullptr, glyph('V')), 0);
    EXPECT_EQ(CFontCatalog::GetKerningInfo(&font, glyph('A'), nullptr), 0);
    CFontLoader().UnloadFont(font);
}

TEST_F(VZFontCatalog, UnloadingFontsReleasesTablesButKeepsCounts)
{
    const int id = Reference("Test", 16);
    const std::size_t live = heap.live.size();
    catalog->UnloadFonts();
    EXPECT_EQ(catalog->GetFont(id)->glyphs, nullptr);
    EXPECT_EQ(catalog->GetReferenceCount(id), 1);
    // Exactly two blocks go, so whatever else the slot holds on the heap stays, and with a count
    // of 1 it is still taken.
    EXPECT_EQ(heap.live.size(), live - 2); // the glyph and kerning tables
}

} // namespace
