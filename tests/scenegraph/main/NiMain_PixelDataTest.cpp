// Pixel data and palettes: level tables, pixel addressing, deep copies,
// records (with a linked palette), equality, and the refusal of records
// whose levels do not fit their bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_PixelData.h"

namespace
{

using F = NiPixelFormat;
using NiPixelDataFixture = NiStartup;

// A last argument of 0 asks for the whole chain. The larger side sets the level count: 256 halves
// down to 1 in nine levels, while the height is already 1 at level 6 and stays there. The nine
// levels hold 21847 pixels, which at 4 bytes each gives the 87388 bytes of a face.
TEST_F(NiPixelDataFixture, LevelTablesFollowFormatAndSize)
{
    NiPixelDataPtr chain = new NiPixelData(256, 64, F::RGBA32, 0);
    ASSERT_EQ(chain->GetNumMipmapLevels(), 9u);
    EXPECT_EQ(chain->GetFaceSize(), 87388u);
    EXPECT_EQ(chain->GetWidth(8), 1u);
    EXPECT_EQ(chain->GetHeight(6), 1u);
    EXPECT_EQ(chain->GetWidth(6), 4u);
    EXPECT_EQ(chain->GetSizeInBytes(1), 128u * 32u * 4u);

    // Block formats round each side up to whole 4 x 4 blocks: 5 x 3 takes two blocks, so 16 bytes
    // in DXT1 and 32 in DXT3, and a single DXT5 pixel still costs 16. The stride is 0 where a
    // pixel has no whole bytes of its own. RGB24 rows are not padded: 3 x 2 is 18 bytes.
    struct Case
    {
        const F* format;
        std::uint32_t w, h, size, stride;
    } cases[] = {
        {&F::DXT1, 5, 3, 16, 0},    {&F::DXT3, 5, 3, 32, 0},  {&F::DXT5, 1, 1, 16, 0},
        {&F::PAL4, 16, 16, 128, 0}, {&F::RGB24, 3, 2, 18, 3}, {&F::BGR565, 2, 2, 8, 2},
    };
    for (const Case& c : cases)
    {
        // One level and six faces. Faces lie back to back, so face 5 starts five face sizes in, at
        // byte 90 for the RGB24 case.
        NiPixelDataPtr p = new NiPixelData(c.w, c.h, *c.format, 1, 6);
        EXPECT_EQ(p->GetSizeInBytes(0), c.size) << c.w << "x" << c.h;
        EXPECT_EQ(p->GetPixelStride(), c.stride);
        EXPECT_EQ(p->GetPixels(0, 5) - p->GetPixels(0, 0), std::ptrdiff_t(5 * c.size));
    }
    // A zero side gives an empty level table instead of levels clamped to 1.
    NiPixelDataPtr empty = new NiPixelData(0, 16, F::RGBA32, 0);
    EXPECT_EQ(empty->GetNumMipmapLevels(), 0u);
    EXPECT_EQ(empty->GetFaceSize(), 0u);
}

TEST_F(NiPixelDataFixture, PixelAddressesAndCopies)
{
    // The address uses the width of the level asked for: on level 1 a row is 2 pixels, so (1, 1)
    // is 9 bytes in, not 15.
    NiPixelDataPtr rgb = new NiPixelData(4, 4, F::RGB24, 2);
    EXPECT_EQ((*rgb)(2, 1, 0) - rgb->GetPixels(0), 3 * (2 + 1 * 4));
    EXPECT_EQ((*rgb)(1, 1, 1) - rgb->GetPixels(1), 3 * (1 + 1 * 2));
    NiPixelDataPtr dxt = new NiPixelData(8, 8, F::DXT1);
    // A compressed pixel has no address of its own, hence null. For PAL4 the stride is 0, so x = 5
    // lands on the level's first byte.
    EXPECT_EQ((*dxt)(0, 0), nullptr);
    NiPixelDataPtr pal4 = new NiPixelData(8, 8, F::PAL4);
    EXPECT_EQ((*pal4)(5, 0), (*pal4)(0, 0));

    NiPalette::PaletteEntry entries[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    NiPixelDataPtr pal8 = new NiPixelData(4, 4, F::PAL8, 1, 2);
    pal8->SetPalette(new NiPalette(false, 3, entries));
    // Two faces of 16 bytes, filled with indices 0 to 2 so that they stay inside the three-entry
    // palette.
    for (std::uint32_t i = 0; i < 32; ++i)
        pal8->GetPixels()[i] = static_cast<std::uint8_t>(i % 3);
    // The copy gets a palette object of its own, and equality must therefore compare the palette's
    // contents, not its pointer.
    NiPixelDataPtr copy = new NiPixelData(*pal8);
    ASSERT_TRUE(copy->GetPalette());
    EXPECT_NE(copy->GetPalette(), pal8->GetPalette());
    EXPECT_TRUE(copy->IsEqual(pal8));
    EXPECT_EQ(copy->GetNumFaces(), 2u);
    // The second face takes part in equality too.
    copy->GetPixels(0, 1)[15] = 2;
    // This is byte 31 of the block, the last one of the last face, so a comparison that stopped
    // after the first face would miss the difference.
    pal8->GetPixels(0, 1)[15] = 1;
    EXPECT_FALSE(copy->IsEqual(pal8));

    // Differs from the first table in its very last byte, 13 against 12, so the comparison has to
    // reach the end of the entries.
    NiPalette::PaletteEntry other[3] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 13}};
    NiPalettePtr a = new NiPalette(false, 3, entries);
    NiPalettePtr b = new NiPalette(false, 3, other);
    EXPECT_FALSE(a->IsEqual(b));
    *b = *a;
    EXPECT_TRUE(a->IsEqual(b));
}

NifBytes PaletteRecord(std::uint32_t version, std::uint32_t count)
{
    NifBytes r;
    if (version <= V(10, 1, 0, 113))
        r.U32(0);
    // The alpha flag and the entry count come before the entries. Bytes count up from 100, so the
    // fourth byte of entry 2 is 100 + 11 = 111.
    r.U8(1).U32(count);
    for (std::uint32_t i = 0; i < count * 4; ++i)
        r.U8(static_cast<std::uint8_t>(100 + i));
    return r;
}

TEST_F(NiPixelDataFixture, RecordsWithPaletteLoadAndSaveAgain)
{
    const std::uint32_t version = V(20, 2, 1, 7);
    // Link 1 is the index of the palette, the second object. The levels take 8 and 2 bytes, at
    // offsets 0 and 8 of a 10-byte face, and two faces make 20 bytes.
    ContentFile file{
        version,
        {{"NiPixelData", PixelDataRecord(version, F::PAL8, 1, {{4, 2, 0}, {2, 1, 8}}, 10, 2, 20)},
         {"NiPalette", PaletteRecord(version, 3)}}};
    NiObjectPtr top = LoadContent(file);
    // A borrowed pointer: the object lives as long as the smart pointer it was cast from.
    auto* pixels = NiDynamicCast<NiPixelData>(static_cast<NiObject*>(top));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->GetNumFaces(), 2u);
    EXPECT_EQ(pixels->GetNumMipmapLevels(), 2u);
    // Level 1 of face 1 starts at 10 + 8, and the fixture's pixel bytes hold their own index.
    EXPECT_EQ(pixels->GetPixels(1, 1)[0], 18);
    ASSERT_TRUE(pixels->GetPalette());
    EXPECT_TRUE(pixels->GetPalette()->GetAlpha());
    ASSERT_EQ(pixels->GetPalette()->GetNumEntries(), 3u);
    EXPECT_EQ(pixels->GetPalette()->GetEntries()[2].m_ucAlpha, 111);
    NiObjectPtr again = RoundTrip(pixels);
    ASSERT_TRUE(again);
    EXPECT_TRUE(pixels->IsEqual(again));

    // Before 10.3.0.6 there is no face count: one face.
    const std::uint32_t old = V(10, 3, 0, 5);
    ContentFile oldFile{
        old,
        {{"NiPixelData", PixelDataRecord(old, F::RGB24, NiStream::NULL_LINKID, {{2, 2, 0}}, 12, 1, 12)}}};
    NiObjectPtr oldTop = LoadContent(oldFile);
    auto* oldPixels = NiDynamicCast<NiPixelData>(static_cast<NiObject*>(oldTop));
    ASSERT_TRUE(oldPixels);
    EXPECT_EQ(oldPixels->GetNumFaces(), 1u);
    // The last of the 12 bytes: a reader that took a face count here would have eaten four of
    // them.
    EXPECT_EQ(oldPixels->GetPixels()[11], 11);
}

TEST_F(NiPixelDataFixture, RecordsWhoseLevelsDoNotFitAreRefused)
{
    const std::uint32_t v = V(20, 2, 1, 7);
    // Sixteen levels of 3 bytes that fit their 48 bytes exactly, so the refusal can come only from
    // their number.
    std::vector<std::array<std::uint32_t, 3>> sixteen;
    for (std::uint32_t i = 0; i < 16; ++i)
        sixteen.push_back({1, 1, i * 3});
    // The other cases break one size rule or another. A 4 x 4 RGBA32 level needs 64 bytes and has
    // 60, a 5 x 4 DXT5 level needs two blocks and has one, and six faces of 12 bytes need 72 and
    // get 70. The last face count times 12 is a multiple of 2^32, so a 32-bit product would wrap
    // to 0 and seem to fit.
    struct Case
    {
        const char* what;
        NifBytes record;
    } cases[] = {
        {"16 levels", PixelDataRecord(v, F::RGB24, NiStream::NULL_LINKID, sixteen, 48, 1, 48)},
        {"level past the face",
         PixelDataRecord(v, F::RGB24, NiStream::NULL_LINKID, {{2, 2, 0}, {1, 1, 12}}, 12, 1, 12)},
        {"level too small", PixelDataRecord(v, F::RGBA32, NiStream::NULL_LINKID, {{4, 4, 0}}, 60, 1, 60)},
        {"falling offsets",
         PixelDataRecord(v, F::RGB24, NiStream::NULL_LINKID, {{1, 1, 0}, {1, 1, 9}, {1, 1, 3}}, 12, 1, 12)},
        {"DXT level short of its blocks",
         PixelDataRecord(v, F::DXT5, NiStream::NULL_LINKID, {{5, 4, 0}}, 16, 1, 16)},
        {"pixels cut short", PixelDataRecord(v, F::RGB24, NiStream::NULL_LINKID, {{2, 2, 0}}, 12, 6, 70)},
        {"no faces", PixelDataRecord(v, F::RGB24, NiStream::NULL_LINKID, {{2, 2, 0}}, 12, 0, 0)},
        {"no faces and no pixels", PixelDataRecord(v, F::RGBA32, NiStream::NULL_LINKID, {}, 0, 0, 0)},
        {"face count past the data",
         PixelDataRecord(v, F::RGB24, NiStream::NULL_LINKID, {{2, 2, 0}}, 12, 0x40000000, 12)},
    };
    for (const Case& c : cases)
    {
        ContentFile file{v, {{"NiPixelData", c.record}}};
        // A new stream for each case, so that no message or object from the case before can
        // satisfy the checks.
        NiStream stream;
        EXPECT_FALSE(LoadBytes(stream, file.Build())) << c.what;
        // A refused record must leave nothing half loaded, and the message must name the class
        // that refused it.
        EXPECT_EQ(stream.GetTopLevelObjectCount(), 0u) << c.what;
        EXPECT_NE(std::string(stream.GetLastErrorMessage()).find("NiPixelData"), std::string::npos) << c.what;
    }
}

} // namespace
