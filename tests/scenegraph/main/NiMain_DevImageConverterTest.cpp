// Pixel-format conversion: channel positions of the predefined formats, the
// acceptance rules, and the conversion matrix on 4 x 4 fixtures whose
// expected bytes were worked out by hand (16-bit words most significant
// byte first), palettes with odd 4-bit widths and short tables, level
// selection, and failures that leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "NiTestSupport.h"
#include "NiMain_TestLevels.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"

namespace
{

using F = NiPixelFormat;
using Conv = NiDevImageConverter;
using NiConversion = NiStartup;
using Bytes = std::vector<std::uint8_t>;

// Builds PixelBits from a format alone and compares masks and shifts with a hand-written table.
// The masks apply to a pixel read as one number with its first byte most significant, so RGBA32,
// whose red byte comes first, has red at 0xFF000000 with shift 24. BGRA4443 gives alpha three
// bits, 0x7000 with shift 12, and leaves bit 15 out of the four masks.
TEST(NiDevImageConverter, PixelBitsFollowTheComponentOrder)
{
    struct Case
    {
        const F* format;
        std::uint32_t r, g, b, a;
        unsigned shiftR, shiftG, shiftB, shiftA;
    } cases[] = {
        {&F::RGB24, 0xFF0000, 0xFF00, 0xFF, 0, 16, 8, 0, 0},
        {&F::BGR888, 0xFF, 0xFF00, 0xFF0000, 0, 0, 8, 16, 0},
        {&F::RGBA32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF, 24, 16, 8, 0},
        {&F::BGRA8888, 0xFF00, 0xFF0000, 0xFF000000, 0xFF, 8, 16, 24, 0},
        {&F::BGR565, 0xF800, 0x7E0, 0x1F, 0, 11, 5, 0, 0},
        {&F::BGRA4443, 0xF00, 0xF0, 0xF, 0x7000, 8, 4, 0, 12},
        {&F::RGBA16, 0x1F, 0x3E0, 0x7C00, 0x8000, 0, 5, 10, 15},
        {&F::BGRA16, 0x7C00, 0x3E0, 0x1F, 0x8000, 10, 5, 0, 15},
    };
    for (const Case& c : cases)
    {
        const Conv::PixelBits bits(*c.format);
        // The pointer difference is the row's index in the table, printed so that a failure names
        // its row.
        EXPECT_EQ(bits.m_uiMask[0], c.r) << &c - cases;
        EXPECT_EQ(bits.m_uiMask[1], c.g) << &c - cases;
        EXPECT_EQ(bits.m_uiMask[2], c.b) << &c - cases;
        EXPECT_EQ(bits.m_uiMask[3], c.a) << &c - cases;
        EXPECT_EQ(bits.m_ucShift[0], c.shiftR) << &c - cases;
        EXPECT_EQ(bits.m_ucShift[1], c.shiftG) << &c - cases;
        EXPECT_EQ(bits.m_ucShift[2], c.shiftB) << &c - cases;
        // A shift means nothing for a channel without bits, so the zero in shiftA is only filler
        // for formats whose alpha mask is 0 and is not compared.
        if (c.a)
        {
            EXPECT_EQ(bits.m_ucShift[3], c.shiftA) << &c - cases;
        }
    }
    // Loss is the number of low bits an eight-bit channel gives up: green has six bits here, so 8
    // - 6 = 2, and the absent alpha loses the full 8.
    const Conv::PixelBits g565(F::BGR565);
    EXPECT_EQ(g565.m_ucLoss[1], 2);
    EXPECT_EQ(g565.m_ucLoss[3], 8);
}

// Asks only the yes-or-no rule; no pixels are converted. The rule depends on direction and exact
// layout: RGBA16 to RGBA32 is accepted, while BGRA16 to RGBA32 is not. A refusal here does not bar
// the conversion calls themselves: BGR565 to RGBA32 is refused in this table, yet the colour
// matrix below converts it.
TEST(NiDevImageConverter, AcceptanceRules)
{
    Conv conv;
    struct Case
    {
        const F *from, *to;
        bool ok;
    } cases[] = {
        {&F::RGBA32, &F::BGRA4443, true}, {&F::RGBA32, &F::PAL8, false},
        {&F::DXT5, &F::RGBA32, true},     {&F::RGBA16, &F::RGBA32, true},
        {&F::BGRA16, &F::RGBA32, false},  {&F::RGBA16, &F::BGRA16, true},
        {&F::PAL4, &F::BGR565, false},    {&F::PAL8, &F::BGR565, true},
        {&F::PAL8, &F::PALA8, true},      {&F::PAL4, &F::PAL8, false},
        {&F::RGB24, &F::DXT1, false},     {&F::RGB24, &F::BUMPLUMA32, true},
        {&F::BUMP16, &F::RGBA32, false},  {&F::BUMP16, &F::BUMPLUMA32, true},
        {&F::BGR888, &F::RGB24, true},    {&F::BGR565, &F::RGBA32, false},
        {&F::L8, &F::L8, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(conv.CanConvertPixelData(*c.from, *c.to), c.ok) << &c - cases;
}

// A 4 x 4 level whose pixel (x, y) is encoding (x + y) % 4.
Bytes Fixture(const std::vector<Bytes>& enc)
{
    // The encodings may be of any byte length, but there must be at least four, since the index
    // runs from 0 to 3. Each row is the one above moved on by one pixel (0123, 1230, 2301, 3012),
    // so a row read from the wrong offset shows up as wrong bytes.
    Bytes out;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            out.insert(out.end(), enc[(x + y) % 4].begin(), enc[(x + y) % 4].end());
    return out;
}

// Wraps hand-written bytes in a pixel data object. The bytes must fill the object's storage
// exactly, because the copy length comes from the vector and not from the object.
NiPixelDataPtr Make(const F& format, const Bytes& bytes, std::uint32_t w = 4, std::uint32_t h = 4)
{
    NiPixelDataPtr p = new NiPixelData(w, h, format);
    EXPECT_EQ(p->GetSizeInBytes(), bytes.size());
    std::memcpy(p->GetPixels(), bytes.data(), bytes.size());
    return p;
}

// Four colours in each format, by hand: (F0 80 00 FF), (00 F0 40 00),
// (80 00 F0 80), (40 40 80 E0) as red, green, blue, alpha.
const std::vector<Bytes> kRGBA32 = {
    {0xF0, 0x80, 0x00, 0xFF}, {0x00, 0xF0, 0x40, 0x00}, {0x80, 0x00, 0xF0, 0x80}, {0x40, 0x40, 0x80, 0xE0}};
// The expected result when the source carries no alpha: the colours are unchanged and alpha is
// filled in as 0xFF.
const std::vector<Bytes> kOpaque32 = {
    {0xF0, 0x80, 0x00, 0xFF}, {0x00, 0xF0, 0x40, 0xFF}, {0x80, 0x00, 0xF0, 0xFF}, {0x40, 0x40, 0x80, 0xFF}};
const std::vector<Bytes> kRGB24 = {
    {0xF0, 0x80, 0x00}, {0x00, 0xF0, 0x40}, {0x80, 0x00, 0xF0}, {0x40, 0x40, 0x80}};
const std::vector<Bytes> kBGR888 = {
    {0x00, 0x80, 0xF0}, {0x40, 0xF0, 0x00}, {0xF0, 0x00, 0x80}, {0x80, 0x40, 0x40}};
const std::vector<Bytes> kBGRA8888 = {
    {0x00, 0x80, 0xF0, 0xFF}, {0x40, 0xF0, 0x00, 0x00}, {0xF0, 0x00, 0x80, 0x80}, {0x80, 0x40, 0x40, 0xE0}};
// The first colour as an example: red 0xF0 >> 3 = 30 goes to bit 11 (0xF000), green 0x80 >> 2 = 32
// goes to bit 5 (0x0400), blue is 0, which together give 0xF400.
const std::vector<Bytes> kBGR565 = {{0xF4, 0x00}, {0x07, 0x88}, {0x80, 0x1E}, {0x42, 0x10}};
// Alpha keeps its top three bits and the colours their top four. The last colour has alpha 0xE0 >>
// 5 = 7, red 4, green 4 and blue 8, hence 0x7448.
const std::vector<Bytes> kBGRA4443 = {{0x7F, 0x80}, {0x00, 0xF4}, {0x48, 0x0F}, {0x74, 0x48}};
// Red sits in the low five bits and blue above green. The third colour has red 0x80 >> 3 = 0x10,
// blue 30 << 10 = 0x7800 and the alpha bit 0x8000, hence 0xF810.
const std::vector<Bytes> kRGBA16 = {{0x82, 0x1E}, {0x23, 0xC0}, {0xF8, 0x10}, {0xC1, 0x08}};
// The same field widths as kRGBA16 with red and blue exchanged, so the first colour is 0x8000 +
// 0x7800 + 0x0200 = 0xFA00.
const std::vector<Bytes> kBGRA16 = {{0xFA, 0x00}, {0x03, 0xC8}, {0xC0, 0x1E}, {0xA1, 0x10}};
// RGBA16 unpacked: one alpha bit comes back as 0x80, low bits stay zero.
const std::vector<Bytes> kFrom5551 = {
    {0xF0, 0x80, 0x00, 0x80}, {0x00, 0xF0, 0x40, 0x00}, {0x80, 0x00, 0xF0, 0x80}, {0x40, 0x40, 0x80, 0x80}};
// Three alpha bits turn 0xFF into 7 and then 7 << 5 = 0xE0. The colour channels survive four bits
// unharmed because their low nibbles are zero in the fixture.
const std::vector<Bytes> kFrom4443 = {
    {0xF0, 0x80, 0x00, 0xE0}, {0x00, 0xF0, 0x40, 0x00}, {0x80, 0x00, 0xF0, 0x80}, {0x40, 0x40, 0x80, 0xE0}};

// Converts each fixture twice, once into a destination prepared by the test and once into an
// object the converter creates, and expects the same bytes from both. The tables hold one encoding
// per colour, which Fixture spreads over the 4 x 4 level.
TEST_F(NiConversion, ColourMatrixOnFourByFourFixtures)
{
    Conv conv;
    struct Case
    {
        const F *from, *to;
        const std::vector<Bytes>*in, *out;
    } cases[] = {
        {&F::RGBA32, &F::RGBA32, &kRGBA32, &kRGBA32},
        {&F::RGBA32, &F::RGB24, &kRGBA32, &kRGB24},
        {&F::RGBA32, &F::BGR888, &kRGBA32, &kBGR888},
        {&F::RGBA32, &F::BGRA8888, &kRGBA32, &kBGRA8888},
        {&F::RGBA32, &F::BGR565, &kRGBA32, &kBGR565},
        {&F::RGBA32, &F::BGRA4443, &kRGBA32, &kBGRA4443},
        {&F::RGBA32, &F::RGBA16, &kRGBA32, &kRGBA16},
        {&F::RGBA32, &F::BGRA16, &kRGBA32, &kBGRA16},
        {&F::RGB24, &F::RGBA32, &kRGB24, &kOpaque32},
        {&F::RGB24, &F::BGR888, &kRGB24, &kBGR888},
        {&F::RGB24, &F::BGR565, &kRGB24, &kBGR565},
        {&F::BGRA8888, &F::RGBA32, &kBGRA8888, &kRGBA32},
        {&F::BGRA8888, &F::BGRA4443, &kBGRA8888, &kBGRA4443},
        {&F::BGR888, &F::RGB24, &kBGR888, &kRGB24},
        {&F::BGR888, &F::RGBA32, &kBGR888, &kOpaque32},
        {&F::RGBA16, &F::BGRA16, &kRGBA16, &kBGRA16},
        {&F::BGRA16, &F::RGBA16, &kBGRA16, &kRGBA16},
        {&F::RGBA16, &F::RGBA32, &kRGBA16, &kFrom5551},
        {&F::BGR565, &F::RGBA32, &kBGR565, &kOpaque32},
        {&F::BGR565, &F::RGB24, &kBGR565, &kRGB24},
        {&F::BGRA4443, &F::RGBA32, &kBGRA4443, &kFrom4443},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(&c - cases));
        NiPixelDataPtr src = Make(*c.from, Fixture(*c.in));
        NiPixelDataPtr dst = new NiPixelData(4, 4, *c.to);
        // Level -1 stands for the whole object, not one chosen level. Source and destination have
        // one level each here, as a differing number is refused (see the levels test).
        ASSERT_TRUE(conv.ConvertPixelDataFormat(*dst, *src, -1));
        EXPECT_EQ(Level(*dst), Fixture(*c.out));
        // The same through ConvertPixelData into a new object.
        NiPixelDataPtr made = conv.ConvertPixelData(*src, *c.to, nullptr, false);
        // Stops the test on a null result, since the next line dereferences it.
        ASSERT_TRUE(made);
        EXPECT_EQ(Level(*made), Fixture(*c.out));
    }
}

// Looks the four fixture colours up through a palette, so the expected tables of the colour matrix
// can be used again. Index n selects colour n, which makes the index pattern (x + y) % 4 yield the
// same picture.
TEST_F(NiConversion, PalettesOddWidthsAndShortTables)
{
    Conv conv;
    NiPalette::PaletteEntry entries[4] = {{0xF0, 0x80, 0x00, 0xFF},
                                          {0x00, 0xF0, 0x40, 0x00},
                                          {0x80, 0x00, 0xF0, 0x80},
                                          {0x40, 0x40, 0x80, 0xE0}};
    const Bytes index8 = Fixture({{0}, {1}, {2}, {3}});
    struct Case
    {
        const F *from, *to;
        const std::vector<Bytes>* out;
    } cases[] = {
        {&F::PAL8, &F::RGBA32, &kOpaque32}, {&F::PALA8, &F::RGBA32, &kRGBA32},
        {&F::PAL8, &F::RGB24, &kRGB24},     {&F::PALA8, &F::RGB24, &kRGB24},
        {&F::PAL8, &F::BGR565, &kBGR565},   {&F::PALA8, &F::BGRA4443, &kBGRA4443},
        {&F::PAL4, &F::RGBA32, &kOpaque32}, {&F::PALA4, &F::RGBA32, &kRGBA32},
        {&F::PAL4, &F::BGR888, &kBGR888},
    };
    // 4-bit indices (x + y) % 4, high nibble first.
    const Bytes index4 = {0x01, 0x23, 0x12, 0x30, 0x23, 0x01, 0x30, 0x12};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(&c - cases));
        // At four bits a 4 x 4 level takes 8 bytes instead of 16, so the packed index table is
        // needed to match the storage size.
        NiPixelDataPtr src = Make(*c.from, c.from->GetBitsPerPixel() == 4 ? index4 : index8);
        // The entries hold the same alpha values in both cases; only the palette's alpha flag
        // differs. Without the flag the stored alpha is ignored and the result is opaque, which is
        // why the PAL rows expect kOpaque32 and the PALA rows kRGBA32.
        src->SetPalette(new NiPalette(c.from->GetFormat() == F::FORMAT_PALALPHA, 4, entries));
        NiPixelDataPtr dst = new NiPixelData(4, 4, *c.to);
        ASSERT_TRUE(conv.ConvertPixelDataFormat(*dst, *src, -1));
        EXPECT_EQ(Level(*dst), Fixture(*c.out));
    }

    // 3 x 2 PAL4: rows take two bytes each, the level holds three; the
    // missing byte reads as index 0, and indices past a two-entry palette
    // are black.
    NiPalette::PaletteEntry two[2] = {{10, 20, 30, 40}, {50, 60, 70, 80}};
    NiPixelDataPtr odd = Make(F::PAL4, {0x13, 0x20, 0x31}, 3, 2);
    odd->SetPalette(new NiPalette(false, 2, two));
    NiPixelDataPtr oddOut = new NiPixelData(3, 2, F::RGBA32);
    ASSERT_TRUE(conv.ConvertPixelDataFormat(*oddOut, *odd, -1));
    // Row 0 reads 0x13 0x20 as indices 1, 3, 2, and row 1 reads 0x31 plus the missing byte as 3,
    // 1, 0. Indices 2 and 3 lie past the table and give opaque black; the entries' own alpha of 40
    // and 80 is replaced by 255.
    EXPECT_EQ(Level(*oddOut), (Bytes{50, 60, 70, 255, 0,  0,  0,  255, 0,  0,  0,  255, //
                                     0,  0,  0,  255, 50, 60, 70, 255, 10, 20, 30, 255}));

    // Between palette kinds only the palette changes.
    NiPixelDataPtr pal8 = Make(F::PAL8, index8);
    pal8->SetPalette(new NiPalette(false, 4, entries));
    NiPixelDataPtr pala8 = new NiPixelData(4, 4, F::PALA8);
    ASSERT_TRUE(conv.ConvertPixelDataFormat(*pala8, *pal8, -1));
    EXPECT_EQ(Level(*pala8), index8);
    ASSERT_TRUE(pala8->GetPalette());
    // The source palette has no alpha, so the new one is made opaque. The source entry still holds
    // 0 afterwards, which shows that its palette was neither shared nor changed.
    EXPECT_EQ(pala8->GetPalette()->GetEntries()[1].m_ucAlpha, 255);
    EXPECT_EQ(pal8->GetPalette()->GetEntries()[1].m_ucAlpha, 0);
    NiPixelDataPtr back = new NiPixelData(4, 4, F::PAL8);
    ASSERT_TRUE(conv.ConvertPixelDataFormat(*back, *pala8, -1));
    ASSERT_TRUE(back->GetPalette());
    // The palette comes out with the full 256 entries although the first one was built from four.
    EXPECT_EQ(back->GetPalette()->GetNumEntries(), 256u);
    EXPECT_FALSE(back->GetPalette()->GetAlpha());
    EXPECT_EQ(back->GetPalette()->GetEntries()[2].m_ucBlue, 0xF0);

    // No palette: no conversion.
    NiPixelDataPtr bare = Make(F::PAL8, index8);
    NiPixelDataPtr target = new NiPixelData(4, 4, F::RGBA32);
    EXPECT_FALSE(conv.ConvertPixelDataFormat(*target, *bare, -1));
}

// The two offset bytes are carried over as they stand, including values such as 0xFE and 0x80.
// Widening adds 255 and 0 behind them; narrowing drops the last two bytes, here 9 and 7, whatever
// they hold.
TEST_F(NiConversion, BumpLayoutsCarryOffsetsAndLuminance)
{
    Conv conv;
    NiPixelDataPtr bump = Make(F::BUMP16, Fixture({{1, 2}, {3, 4}, {0xFE, 0x80}, {0, 0xFF}}));
    NiPixelDataPtr luma = new NiPixelData(4, 4, F::BUMPLUMA32);
    ASSERT_TRUE(conv.ConvertPixelDataFormat(*luma, *bump, -1));
    EXPECT_EQ(Level(*luma),
              Fixture({{1, 2, 255, 0}, {3, 4, 255, 0}, {0xFE, 0x80, 255, 0}, {0, 0xFF, 255, 0}}));
    NiPixelDataPtr again = new NiPixelData(4, 4, F::BUMP16);
    NiPixelDataPtr lumaIn =
        Make(F::BUMPLUMA32, Fixture({{1, 2, 9, 7}, {3, 4, 9, 7}, {5, 6, 9, 7}, {7, 8, 9, 7}}));
    ASSERT_TRUE(conv.ConvertPixelDataFormat(*again, *lumaIn, -1));
    EXPECT_EQ(Level(*again), Fixture({{1, 2}, {3, 4}, {5, 6}, {7, 8}}));
}

TEST_F(NiConversion, LevelsFailuresAndExpansion)
{
    Conv conv;
    // Baseline for the leak check at the end. The pixel data objects created below must be
    // released before the count is compared again.
    const std::uint32_t before = NiRefObject::GetTotalObjectCount();
    NiPixelDataPtr one = new NiPixelData(64, 64, F::RGB24);
    std::memset(one->GetPixels(), 0x40, one->GetSizeInBytes());
    NiPixelDataPtr seven = new NiPixelData(64, 64, F::RGBA32, 7);
    // Fills the seven levels with a marker byte, so that a write to a level that should stay
    // untouched can be seen.
    std::memset(seven->GetPixels(), 0x11, seven->GetFaceSize());
    // One level cannot fill seven when the whole object is asked for. The call must fail before
    // writing anything, so the marker is still in place.
    EXPECT_FALSE(conv.ConvertPixelDataFormat(*seven, *one, -1));
    EXPECT_EQ(seven->GetPixels(0)[0], 0x11);
    // Naming level 0 makes the same pair convertible: that level gets opaque alpha, and level 1
    // keeps its marker.
    EXPECT_TRUE(conv.ConvertPixelDataFormat(*seven, *one, 0));
    EXPECT_EQ(Level(*seven, 0)[3], 0xFF);
    EXPECT_EQ(seven->GetPixels(1)[0], 0x11);
    // The source has no level 1 to read from.
    EXPECT_FALSE(conv.ConvertPixelDataFormat(*seven, *one, 1));

    // Failures: the same source object comes back untouched, nothing new is
    // left alive.
    EXPECT_EQ(conv.ConvertPixelData(*one, F::RGB24, one, false), one);
    // Taken while one and seven are alive, so that objects left over by the failing calls below
    // would raise the count.
    const std::uint32_t alive = NiRefObject::GetTotalObjectCount();
    EXPECT_EQ(conv.ConvertPixelData(*one, F::PAL8, nullptr, false), nullptr);
    EXPECT_EQ(conv.ConvertPixelData(*one, F::DXT1, nullptr, false), nullptr);
    // A 24-bit layout with red in the middle byte, which is neither RGB24 nor BGR888. It is
    // refused both as the target of the rule and as the destination of a real conversion.
    F swapped24 = F::CreateFromRGBAMasks(24, 0xFF00, 0xFF, 0xFF0000, 0);
    EXPECT_FALSE(conv.CanConvertPixelData(F::RGBA32, swapped24));
    NiPixelDataPtr odd24 = new NiPixelData(64, 64, swapped24);
    EXPECT_FALSE(conv.ConvertPixelDataFormat(*odd24, *one, -1));
    // The one extra object is odd24 itself.
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), alive + 1);
    odd24 = nullptr;

    // DXT1 expanded on the way to RGBA32: c0 = 0xF800, c1 = 0, all index 0.
    NiPixelDataPtr dxt = new NiPixelData(4, 4, F::DXT1);
    // The two end colours are stored low byte first, so 0x00 0xF8 is 0xF800: red 31, green and
    // blue 0. Red comes back as 31 << 3 = 0xF8 and not 0xFF, because the low bits are left zero.
    const std::uint8_t block[8] = {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0};
    std::memcpy(dxt->GetPixels(), block, 8);
    NiPixelDataPtr rgb = conv.ConvertPixelData(*dxt, F::RGB24, nullptr, false);
    ASSERT_TRUE(rgb);
    EXPECT_EQ(Level(*rgb), Fixture({{0xF8, 0, 0}, {0xF8, 0, 0}, {0xF8, 0, 0}, {0xF8, 0, 0}}));
    // The smart pointers have to be cleared by hand here, since they would otherwise keep their
    // objects alive past the final count.
    rgb = nullptr;
    dxt = nullptr;
    one = nullptr;
    seven = nullptr;
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), before);
}


// Every pair of the integer colour formats: a channel that passes through
// formats of n bits comes back as its top n bits (low bits zero), alpha a
// format does not have comes back opaque in the next one's width, and
// channels wider than a byte keep eight bits.
TEST_F(NiConversion, EveryColourPairKeepsTheTopBitsOfEachChannel)
{
    Conv conv;
    // These 21 formats give 441 ordered pairs, including each format with itself.
    const F* formats[] = {&F::RGBA32,   &F::RGB24,     &F::RGBA16,    &F::BGRA16,      &F::BGRA2338,
                          &F::RGB555,   &F::BGR555,    &F::BGR565,    &F::RGBA5551,    &F::BGRA5551,
                          &F::BGRX5551, &F::BGRA4444,  &F::BGRX4444,  &F::BGRA4443,    &F::BGR888,
                          &F::BGRA8888, &F::ARGB8888,  &F::BGRX8888,  &F::RGBX8888,    &F::RGBA1010102,
                          &F::BGRA1010102};
    // Sixteen RGBA pixels whose channels vary independently and have low bits set, unlike the
    // fixtures above, so that cutting a channel down to fewer bits changes its value. The casts
    // wrap on purpose-sized bytes: 17 * 15 + 3 = 258 becomes 2.
    Bytes original;
    for (int i = 0; i < 16; ++i)
        original.insert(original.end(), {std::uint8_t(17 * i + 3), std::uint8_t(255 - 13 * i),
                                         std::uint8_t(0x5A ^ (i * 29)), std::uint8_t(i * 16 + 7)});
    const F::Component channels[4] = {F::COMP_RED, F::COMP_GREEN, F::COMP_BLUE, F::COMP_ALPHA};
    auto width = [&](const F& f, int c) { return std::min<unsigned int>(f.GetComponentBits(channels[c]), 8u); };
    // Keeps the top n of eight bits in place: 0xB7 with n = 5 becomes 0xB0. The zero case is
    // handled apart, giving 0 for a channel the format lacks.
    auto top = [](unsigned int v, unsigned int n) { return n ? (v >> (8 - n)) << (8 - n) : 0u; };
    // The RGBA32 bytes expected after passing through the formats in turn.
    auto expected = [&](std::initializer_list<const F*> path)
    {
        Bytes out = original;
        for (std::size_t p = 0; p < out.size(); ++p)
        {
            const int c = static_cast<int>(p % 4);
            unsigned int v = out[p];
            for (const F* f : path)
            {
                const unsigned int n = width(*f, c);
                // The order of the path matters. RGB24 then BGRA4443 sets alpha to 255 and cuts it
                // to three bits, 0xE0; the other way round it ends as 255.
                if (c == 3 && n == 0)
                    v = 255;  // dropped here, opaque from now on
                else
                    v = top(v, n);
            }
            out[p] = static_cast<std::uint8_t>(v);
        }
        return out;
    };
    NiPixelDataPtr source = Make(F::RGBA32, original);
    unsigned int checked = 0;
    const std::size_t count = sizeof(formats) / sizeof(formats[0]);
    for (std::size_t i = 0; i < count; ++i)
    {
        const F* a = formats[i];
        SCOPED_TRACE("from format " + std::to_string(i));
        NiPixelDataPtr inA = new NiPixelData(4, 4, *a);
        // Each listed format must be reachable from RGBA32, as inA is the source for the whole
        // inner loop.
        ASSERT_TRUE(conv.ConvertPixelDataFormat(*inA, *source, -1));
        NiPixelDataPtr back = new NiPixelData(4, 4, F::RGBA32);
        // Not every format need be readable straight into RGBA32, so a refusal here only skips the
        // comparison.
        if (conv.ConvertPixelDataFormat(*back, *inA, -1))
        {
            EXPECT_EQ(Level(*back), expected({a}));
        }
        for (std::size_t j = 0; j < count; ++j)
        {
            const F* b = formats[j];
            NiPixelDataPtr inB = new NiPixelData(4, 4, *b);
            const bool converted = conv.ConvertPixelDataFormat(*inB, *inA, -1);
            // The check runs one way only: an accepted pair must convert, but a pair that converts
            // without being accepted is allowed and is still compared below.
            if (conv.CanConvertPixelData(*a, *b))
            {
                EXPECT_TRUE(converted) << "to " << j;
            }
            // Pairs that do not convert, or cannot be read back, are passed over without a
            // failure. Only the final count of compared pairs reveals it when a conversion goes
            // missing.
            if (!converted || !conv.ConvertPixelDataFormat(*back, *inB, -1))
                continue;
            EXPECT_EQ(Level(*back), expected({a, b})) << "to " << j;
            ++checked;
        }
    }
    // The pairs the rules accept and can read back (a rule lost shows here).
    EXPECT_EQ(checked, 143u);
}

} // namespace
