// Pixel formats: the predefined formats and their records, building a
// format from masks, the old record and its conversion, and equality.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiTestVersion.h"
#include "scenegraph/main/NiMain_PixelData.h"

namespace
{

using F = NiPixelFormat;
using NiPixelFormatFixture = NiStartup;

// The object part of a record that is no NET object: a group id from 5.0.0.6
// to 10.1.0.113.
NifBytes ObjectPrefix(std::uint32_t version)
{
    NifBytes r;
    if (version >= V(5, 0, 0, 6) && version <= V(10, 1, 0, 113))
        r.U32(0);
    return r;
}

// A one-level 1 x 1 pixel data record around the format bytes.
NifBytes PixelRecord(std::uint32_t version, const NifBytes& format, std::uint32_t bytes)
{
    NifBytes r = ObjectPrefix(version);
    r.m_kBytes.insert(r.m_kBytes.end(), format.m_kBytes.begin(), format.m_kBytes.end());
    // No palette, one level, then that level's 1 x 1 size at offset 0 and the face size. The order
    // is the file's order: a field moved or dropped would shift all that the loader reads after
    // it.
    r.U32(NiStream::NULL_LINKID).U32(1).U32(bytes).U32(1).U32(1).U32(0).U32(bytes);
    if (version >= V(10, 3, 0, 6))
        r.U32(1);
    // Values from 0xA0 up are easy to tell from the fields before them. A test that finds 0xA0 at
    // index 0 or 0xA1 at index 1 knows that the loader stopped reading the format at the right
    // byte.
    for (std::uint32_t i = 0; i < bytes; ++i)
        r.U8(static_cast<std::uint8_t>(0xA0 + i));
    return r;
}

// The returned smart pointer takes its reference before the local one lets go, so the object
// outlives this call. A record that loads as another class gives null, which the callers assert
// against.
NiPixelDataPtr LoadPixels(std::uint32_t version, const NifBytes& record)
{
    ContentFile file{version, {{"NiPixelData", record}}};
    NiObjectPtr top = LoadContent(file);
    return NiDynamicCast<NiPixelData>(static_cast<NiObject*>(top));
}

// One expected component slot, in the order in which the format lists them.
struct Comp
{
    F::Component kind;
    F::Representation rep;
    unsigned bits;
    bool flag;
};

void ExpectComponents(const F& f, std::vector<Comp> comps)
{
    // A format has four slots. The ones a test does not list must be empty, with no bits and a
    // true flag, so a leftover component in a later slot fails too. The list is taken by value
    // because it is padded here.
    while (comps.size() < 4)
        comps.push_back({F::COMP_EMPTY, F::REP_UNKNOWN, 0, true});
    for (unsigned i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_EQ(f.GetComponent(i).m_eComponent, comps[i].kind);
        EXPECT_EQ(f.GetComponent(i).m_eRepresentation, comps[i].rep);
        EXPECT_EQ(f.GetComponent(i).m_ucBPC, comps[i].bits);
        EXPECT_EQ(f.GetComponent(i).m_bSigned, comps[i].flag);
    }
}

// No startup fixture is used: the formats are static objects. Components are listed from the
// lowest bits up, so BGR565 starts with its 5 blue bits.
TEST(NiPixelFormat, PredefinedFormatsHoldTheirLayouts)
{
    constexpr auto I = F::REP_NORM_INT;
    ExpectComponents(F::BGR565,
                     {{F::COMP_BLUE, I, 5, true}, {F::COMP_GREEN, I, 6, true}, {F::COMP_RED, I, 5, true}});
    EXPECT_EQ(F::BGR565.GetBitsPerPixel(), 16);
    // Luma and padding carry a false flag here, while the two offsets keep a true one. The padding
    // has no known representation.
    ExpectComponents(F::BUMPLUMA32, {{F::COMP_OFFSET_U, I, 8, true},
                                     {F::COMP_OFFSET_V, I, 8, true},
                                     {F::COMP_LUMA, I, 8, false},
                                     {F::COMP_PADDING, F::REP_UNKNOWN, 8, false}});
    // The channels use 15 bits, 4 + 4 + 4 + 3, of a 16-bit pixel.
    ExpectComponents(F::BGRA4443, {{F::COMP_BLUE, I, 4, true},
                                   {F::COMP_GREEN, I, 4, true},
                                   {F::COMP_RED, I, 4, true},
                                   {F::COMP_ALPHA, I, 3, true}});
    // Unlike the padding of BUMPLUMA32, this one is marked as a normalized integer with a true
    // flag.
    ExpectComponents(
        F::STENCILXDEPTH4424,
        {{F::COMP_STENCIL, I, 4, true}, {F::COMP_PADDING, I, 4, true}, {F::COMP_DEPTH, I, 24, true}});
    ExpectComponents(F::RG32, {{F::COMP_RED, F::REP_HALF, 16, true}, {F::COMP_GREEN, F::REP_HALF, 16, true}});
    ExpectComponents(F::PALA4, {{F::COMP_INDEX, F::REP_INDEX, 4, true}});
    // A compressed format has a single slot of 0 bits, since no channel has a place of its own.
    ExpectComponents(F::DXT5, {{F::COMP_COMPRESSED, F::REP_COMPRESSED, 0, true}});
    EXPECT_EQ(F::BGR233.GetBitsPerPixel(), 10);
    EXPECT_EQ(F::BGRA4443.GetFormat(), F::FORMAT_RGBA);
    // The 16-bit names equal the 5551 layouts, while the order of the channels still keeps the two
    // apart.
    EXPECT_EQ(F::RGBA16, F::RGBA5551);
    EXPECT_EQ(F::BGRA16, F::BGRA5551);
    EXPECT_NE(F::RGBA16, F::BGRA16);
    const F all[] = {F::PAL4, F::PAL8, F::RGBA32, F::DXT1, F::DXT3, F::DXT5, F::RENDERERSPECIFICCOMPRESSED,
                     F::L8};
    for (const F& f : all)
    {
        EXPECT_TRUE(f.GetLittleEndian());
        EXPECT_EQ(f.GetRendererHint(), F::RENDERER_ANY);
        EXPECT_EQ(f.GetTiling(), F::TILE_NONE);
        // The compressed test is a range check on the format value, so the order of the DXT values
        // in the enumeration matters. The renderer-specific compressed format lies outside the
        // range and answers false.
        EXPECT_EQ(f.GetCompressed(), f.GetFormat() >= F::FORMAT_DXT1 && f.GetFormat() <= F::FORMAT_DXT5);
    }
    EXPECT_FALSE(F::RENDERERSPECIFICCOMPRESSED.GetCompressed());
    EXPECT_EQ(F(), F::PAL8);
}

// Equality is not transitive: hint 7 equals the wildcard and the wildcard equals hint 8, yet 7 and
// 8 differ. Formats therefore make poor keys where equal ones must form groups.
TEST(NiPixelFormat, EqualityIgnoresExtrasAndTakesAnyRendererAsWildcard)
{
    F a = F::RGBA32, b = F::RGBA32;
    a.SetRendererHint(7);
    EXPECT_EQ(a, b);
    b.SetRendererHint(8);
    EXPECT_NE(a, b);
    // Back to the wildcard hint, so that just the extra data and the extension value could make a
    // difference.
    b = F::RGBA32;
    b.SetExtraData(99);
    b.SetExtensionValue(3);
    EXPECT_EQ(a, b);
}

TEST(NiPixelFormat, MasksOrderColourChannelsAndKeepAlphaLast)
{
    // The masks come in the order red, green, blue, alpha, but the slots follow the bits: 0x1F is
    // lowest, so blue comes first with 5 bits, then green with 6 and red with 5. An alpha mask of
    // 0 gives FORMAT_RGB and no alpha slot.
    const F f565 = F::CreateFromRGBAMasks(16, 0xF800, 0x7E0, 0x1F, 0);
    EXPECT_EQ(f565.GetFormat(), F::FORMAT_RGB);
    constexpr auto I = F::REP_NORM_INT;
    ExpectComponents(f565,
                     {{F::COMP_BLUE, I, 5, true}, {F::COMP_GREEN, I, 6, true}, {F::COMP_RED, I, 5, true}});
    // Bit counts come from the masks: 0x7000 has three bits set, hence the 3-bit alpha, and the
    // top bit of the pixel belongs to no channel.
    EXPECT_EQ(F::CreateFromRGBAMasks(16, 0xF00, 0xF0, 0xF, 0x7000), F::BGRA4443);
    // Alpha below every colour mask is still listed last.
    const F low = F::CreateFromRGBAMasks(32, 0xFF00, 0xFF0000, 0xFF000000, 0xFF);
    ExpectComponents(low, {{F::COMP_RED, I, 8, true},
                           {F::COMP_GREEN, I, 8, true},
                           {F::COMP_BLUE, I, 8, true},
                           {F::COMP_ALPHA, I, 8, true}});
}

TEST_F(NiPixelFormatFixture, OldRecordsBecomePredefinedFormats)
{
    // The old record has a format code, a bit count and four masks. Where the masks matter they
    // pick the channel order: red in 0xFF gives RGB24, red in 0xFF0000 gives BGR888. They need not
    // make sense at 32 bits with alpha, where 1, 2, 3, 4 still gives RGBA32, but a 16-bit format
    // with no alpha and 555 masks matches nothing and becomes unknown.
    struct Case
    {
        std::uint32_t version, code, bpp, r, g, b, a;
        const F* expect; // null: unknown
        std::uint32_t extension;
    } cases[] = {
        {V(10, 0, 1, 0), 0, 24, 0xFF, 0xFF00, 0xFF0000, 0, &F::RGB24, 0},
        {V(10, 0, 1, 0), 0, 24, 0xFF0000, 0xFF00, 0xFF, 0, &F::BGR888, 0},
        {V(10, 0, 1, 0), 0, 16, 0xF800, 0x7E0, 0x1F, 0, &F::BGR565, 0},
        {V(10, 1, 0, 0), 1, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, &F::BGRA8888, 0},
        {V(10, 1, 0, 0), 1, 32, 1, 2, 3, 4, &F::RGBA32, 0},
        {V(10, 1, 0, 0), 1, 16, 0x1F, 0x3E0, 0x7C00, 0x8000, &F::RGBA16, 0},
        {V(10, 1, 0, 0), 1, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, &F::BGRA16, 0},
        {V(10, 1, 0, 0), 1, 16, 0xF00, 0xF0, 0xF, 0xF000, &F::BGRA4444, 0},
        {V(10, 1, 0, 0), 2, 4, 0, 0, 0, 0, &F::PAL4, 0},
        {V(10, 1, 0, 0), 3, 8, 0, 0, 0, 0, &F::PALA8, 0},
        {V(10, 1, 0, 0), 4, 0, 0, 0, 0, 0, &F::DXT1, 0},
        {V(10, 1, 0, 0), 6, 0, 0, 0, 0, 0, &F::DXT5, 0},
        {V(10, 1, 0, 0), 8, 16, 0, 0, 0, 0, &F::BUMP16, 0},
        {V(10, 1, 0, 0), 9, 32, 0, 0, 0, 0, &F::BUMPLUMA32, 0},
        {V(10, 1, 0, 0), 7, 24, 0, 0, 0, 0, nullptr, 0},
        {V(10, 1, 0, 0), 10, 24, 0, 0, 0, 0, nullptr, 0},
        {V(10, 1, 0, 0), 0, 16, 0x1F, 0x3E0, 0x7C00, 0, nullptr, 0},
        // The extension bit of a 10.0.1.0 code.
        {V(10, 0, 1, 0), 0x10001, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, &F::BGRA8888, 1},
        {V(10, 0, 1, 0), 0x10001, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, &F::RGBA32, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VersionText(c.version) + " code " + std::to_string(c.code));
        NifBytes format;
        // The 0xAB00 puts junk above the low byte of the bit count, so 24 is stored as 0xAB18. The
        // expected formats come out only if the loader looks at the low byte alone.
        format.U32(c.code).U32(c.r).U32(c.g).U32(c.b).U32(c.a).U32(c.bpp | 0xAB00).U32(0).U32(0);
        // The extension word exists from 10.0.1.11. Before that it must be left out, or the pixel
        // data record would start four bytes late.
        if (c.version >= V(10, 0, 1, 11))
            format.U32(0);
        // Sixteen bytes are enough for a 1 x 1 level of each format in the table, a DXT5 block
        // being the largest.
        NiPixelDataPtr pixels = LoadPixels(c.version, PixelRecord(c.version, format, 16));
        ASSERT_TRUE(pixels);
        // An unknown format does not refuse the record: the object still loads and its pixel bytes
        // are checked below.
        if (c.expect)
            EXPECT_EQ(pixels->GetPixelFormat(), *c.expect);
        else
            EXPECT_EQ(pixels->GetPixelFormat().GetFormat(), F::FORMAT_UNKNOWN);
        EXPECT_EQ(pixels->GetPixelFormat().GetExtensionValue(), c.extension);
        EXPECT_EQ(pixels->GetPixels()[1], 0xA1);
    }
    // From 10.0.1.11 the old record carries the extension value itself.
    NifBytes format;
    // The last word, 6, is the extension. The code is a plain 1, with no bit 16 set.
    format.U32(1).U32(0xFF).U32(0xFF00).U32(0xFF0000).U32(0xFF000000).U32(32).U32(0).U32(0).U32(6);
    NiPixelDataPtr pixels = LoadPixels(V(10, 1, 0, 0), PixelRecord(V(10, 1, 0, 0), format, 16));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->GetPixelFormat(), F::RGBA32);
    EXPECT_EQ(pixels->GetPixelFormat().GetExtensionValue(), 6u);
}

// The current record of BGR565 by hand, with or without the extension value.
NifBytes Bgr565Record(bool extension, std::uint32_t hint = 0xFFFFFFFF, std::uint8_t greenFlag = 7,
                      bool big = false)
{
    NifBytes f(big);
    f.U32(0).U8(16).U32(hint).U32(0x55).U8(1).U32(0);
    // The extension sits between the header fields and the four component slots.
    if (extension)
        f.U32(2);
    // Each slot is a kind, a representation, a bit count and a flag. The order is blue, green,
    // red, as in BGR565.
    f.U32(2).U32(0).U8(5).U8(1);
    f.U32(1).U32(0).U8(6).U8(greenFlag); // any non-zero flag byte is true
    f.U32(0).U32(0).U8(5).U8(1);
    // The fourth slot is written out although it is empty, with 0 bits and a true flag.
    f.U32(19).U32(5).U8(0).U8(1);
    return f;
}

TEST_F(NiPixelFormatFixture, CurrentRecordHasItsExtensionOnlyAtTheNewestVersion)
{
    NiPixelDataPtr newest = LoadPixels(V(20, 2, 1, 7), PixelRecord(V(20, 2, 1, 7), Bgr565Record(true, 4), 2));
    ASSERT_TRUE(newest);
    // Equal although this one has hint 4, because the predefined format accepts any renderer.
    EXPECT_EQ(newest->GetPixelFormat(), F::BGR565);
    EXPECT_EQ(newest->GetPixelFormat().GetRendererHint(), 4u);
    EXPECT_EQ(newest->GetPixelFormat().GetExtraData(), 0x55u);
    EXPECT_EQ(newest->GetPixelFormat().GetExtensionValue(), 2u);
    NiPixelDataPtr older = LoadPixels(V(20, 0, 0, 5), PixelRecord(V(20, 0, 0, 5), Bgr565Record(false), 2));
    ASSERT_TRUE(older);
    EXPECT_EQ(older->GetPixelFormat(), F::BGR565);
    EXPECT_EQ(older->GetPixelFormat().GetExtensionValue(), 0u);
    // The first pixel byte is still in place, so the loader did not look for an extension word at
    // this version.
    EXPECT_EQ(older->GetPixels()[0], 0xA0);

    // Saved (in the console's byte order), the record is the hand-written one
    // with its extension value.
    std::vector<char> saved = SaveToBytes(newest);
    // The green flag went in as 7 and must come out as 1: a flag is stored as a boolean, not as
    // the byte that was read.
    NifBytes expect = Bgr565Record(true, 4, 1, true);
    const std::string bytes(saved.begin(), saved.end());
    // The record lies somewhere behind the file header, so it is searched for. The strings are
    // built from ranges because the bytes contain zeros.
    EXPECT_NE(bytes.find(std::string(expect.m_kBytes.begin(), expect.m_kBytes.end())), std::string::npos);
    NiObjectPtr again = RoundTrip(newest);
    ASSERT_TRUE(again);
    EXPECT_TRUE(newest->IsEqual(again));
}

} // namespace
