// The development converter's reader list, mip chains assembled from one
// file per level, alpha scaling, the three-plane layout and the format
// choices of the platforms other than the console.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "NiMain_TestLevels.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"

namespace
{

using F = NiPixelFormat;
using C = NiDevImageConverter;
using Bytes = std::vector<std::uint8_t>;

// Writes small images with predictable bytes to the simulated disc, so that a test can tell from a
// single byte which file or level a result came from.
class NiImageTools : public NiDiscStartup
{
protected:
    // An image of the size and format whose bytes count up from first.
    static NiPixelData* Image(std::uint32_t w, std::uint32_t h, const F& format, std::uint8_t first)
    {
        // The new image has no reference yet, so the caller must put it in a smart pointer or pass
        // it to AddImage.
        auto* p = new NiPixelData(w, h, format, 1);
        // The count runs on through all levels of the face and wraps at 256. A 1 x 1 RGBA32 image
        // started at 200 holds 200, 201, 202, 203.
        for (std::uint32_t i = 0; i < p->GetFaceSize(); ++i)
            p->GetPixels()[i] = static_cast<std::uint8_t>(first + i);
        return p;
    }
    // Takes over an image that nobody else holds: its last reference goes when this returns, so
    // the caller must not use the pointer afterwards.
    static void AddImage(const char* path, NiPixelData* image)
    {
        // Holding the image before saving also releases it when the assertion below returns early.
        NiPixelDataPtr hold = image;
        const std::vector<char> bytes = SaveToBytes(image);
        ASSERT_TRUE(pl::discAddFile(path, bytes.data(), bytes.size()));
    }
};

// A reader of one extension that answers with a 1 x 1 image of a marker
// byte, or with nothing.
class MarkerReader : public NiImageReader
{
public:
    // The extension and the counter are kept as pointers, not copied, so both must be valid
    // whenever the reader is asked something.
    MarkerReader(const char* extension, std::uint8_t marker, int* calls)
        : m_pcExtension(extension), m_ucMarker(marker), m_piCalls(calls)
    {
    }
    // An exact match, with the dot and with case: ".tga" is accepted, "tga" and ".TGA" are not.
    bool CanReadFile(const char* extension) const override { return std::strcmp(extension, m_pcExtension) == 0; }
    // The file and the destination are ignored, so the content on the disc has no influence on the
    // answer.
    NiPixelData* ReadFile(NiFile&, NiPixelData*) override
    {
        // Counted before the marker is looked at, so a reader that answers with nothing still
        // shows that it was asked.
        ++*m_piCalls;
        // A marker of zero makes a reader that accepts the extension but fails to read, which
        // sends the converter on to the next one.
        if (!m_ucMarker)
            return nullptr;
        auto* p = new NiPixelData(1, 1, F::RGBA32, 1);
        // Four bytes are the single RGBA32 pixel.
        std::memset(p->GetPixels(), m_ucMarker, 4);
        return p;
    }
    bool ReadHeader(NiFile& file, std::uint32_t& width, std::uint32_t& height, NiPixelFormat& format,
                    bool& mipmapped, std::uint32_t& faces) override
    {
        // The header comes from a full read, so a header query raises the call count too. The
        // smart pointer frees the temporary image on return.
        NiPixelDataPtr p = ReadFile(file, nullptr);
        if (!p)
            return false;
        width = height = faces = 1;
        format = p->GetPixelFormat();
        mipmapped = false;
        return true;
    }

private:
    const char* m_pcExtension;
    std::uint8_t m_ucMarker;
    int* m_piCalls;
};

TEST_F(NiImageTools, ReadersAreTriedNewestFirst)
{
    // The bytes start at 7, so the byte at index 3 is 10, which is checked after the read.
    AddImage("tex/a.nif", Image(2, 2, F::RGBA32, 7));
    const char junk[8] = {};
    ASSERT_TRUE(pl::discAddFile("tex/b.tga", junk, sizeof(junk)));

    NiPointer<NiDevImageConverter> conv = new NiDevImageConverter();
    // A new converter already has one reader, and that one handles NIF files.
    ASSERT_EQ(conv->GetImageReaderList().GetSize(), 1u);
    // The doubled slash must lead to the file added as tex/a.nif, so the path is normalised before
    // it is opened.
    NiPixelDataPtr read = conv->ReadImageFile("tex//a.nif", nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPixels()[3], 10);
    // The file exists, but no reader in the list takes .tga yet, so it can be neither read nor
    // reported as readable.
    EXPECT_FALSE(conv->ReadImageFile("tex/b.tga", nullptr));
    EXPECT_FALSE(conv->CanReadImageFile("tex/b.tga"));

    int tgaCalls = 0, nifCalls = 0;
    conv->AddReader(new MarkerReader(".tga", 0x5A, &tgaCalls));
    // A newer reader of NIF files that reads nothing: the NIF reader still
    // answers after it.
    conv->AddReader(new MarkerReader(".nif", 0, &nifCalls));
    EXPECT_EQ(conv->GetImageReaderList().GetSize(), 3u);
    read = conv->ReadImageFile("tex/a.nif", nullptr);
    ASSERT_TRUE(read);
    // The newer reader was asked once and gave nothing. The width of 2 below proves that the NIF
    // reader answered, as a marker image would be 1 wide.
    EXPECT_EQ(nifCalls, 1);
    EXPECT_EQ(read->GetWidth(0), 2u);
    // A backslash works as a separator as well.
    read = conv->ReadImageFile("tex\\b.tga", nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetPixels()[0], 0x5A);

    F format;
    // Starts as true so that the false expected below must have been written by the query.
    bool mipmapped = true;
    std::uint32_t w = 0, h = 0, faces = 0;
    EXPECT_TRUE(conv->ReadImageFileInfo("tex/b.tga", format, mipmapped, w, h, faces));
    EXPECT_EQ(w, 1u);
    EXPECT_FALSE(mipmapped);
    EXPECT_TRUE(conv->CanReadImageFile("tex/b.tga"));
    // Being readable takes an existing file as well as a reader for its extension. Here a reader
    // accepts .nif, but the file is absent.
    EXPECT_FALSE(conv->CanReadImageFile("tex/none.nif"));
    EXPECT_FALSE(conv->CanReadImageFile("tex/a.png"));

    // A file that does not open ends the walk before any reader reads.
    nifCalls = 0;
    EXPECT_FALSE(conv->ReadImageFile("tex/none.nif", nullptr));
    // The marker reader accepts .nif and is first in line, so a count of zero shows that the
    // failed open came before it.
    EXPECT_EQ(nifCalls, 0);
}

TEST_F(NiImageTools, ChainsFromOneFilePerLevel)
{
    AddImage("l0.nif", Image(4, 4, F::RGBA32, 0));
    AddImage("l1.nif", Image(2, 2, F::RGBA32, 100));
    AddImage("l2.nif", Image(1, 1, F::RGBA32, 200));
    // Level 2 of a 4 x 4 chain must be 1 x 1, so this 2 x 1 image cannot serve there.
    AddImage("wrong.nif", Image(2, 1, F::RGBA32, 50));
    NiDevImageConverter conv;

    const char* files[] = {"l0.nif", "l1.nif", "l2.nif"};
    // Three files give three levels, 4 x 4, 2 x 2 and 1 x 1, and the first one sets the size and
    // format of the chain.
    NiPixelDataPtr chain = conv.GenerateMipmapPyramidFromFiles(files, 3, nullptr);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetNumMipmapLevels(), 3u);
    EXPECT_EQ(chain->GetPixelFormat(), F::RGBA32);
    NiPixelDataPtr expect1 = Image(2, 2, F::RGBA32, 100);
    EXPECT_EQ(Level(*chain, 1), Level(*expect1, 0));
    // The last byte of the 1 x 1 level: 200 + 3. The check below does the same for the 64 bytes of
    // the top level, which end in 63.
    EXPECT_EQ(chain->GetPixels(2)[3], 203);
    EXPECT_EQ(chain->GetPixels(0)[63], 63);

    // A given first level stands in for the first file's pixels.
    NiPixelDataPtr first = Image(4, 4, F::RGBA32, 9);
    // The first name is still in the list, but level 0 starts with 9 from the given image and not
    // with 0 from l0.nif. The second level still comes from its file.
    chain = conv.GenerateMipmapPyramidFromFiles(files, 2, first);
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetPixels(0)[0], 9);
    // The call leaves no reference behind, so the test's pointer is again the sole holder.
    EXPECT_EQ(first->GetRefCount(), 1u);

    // Taken while the chain and the other images are alive, so an equal count after the failing
    // calls means that none of them left an object behind.
    const unsigned int living = NiRefObject::GetTotalObjectCount();
    // The failure comes at the third file, when two levels have already been read, so a half-built
    // chain has to be released.
    const char* badThird[] = {"l0.nif", "l1.nif", "wrong.nif"};
    EXPECT_FALSE(conv.GenerateMipmapPyramidFromFiles(badThird, 3, nullptr));
    // A null name in the list fails the call instead of leaving a level empty.
    const char* missing[] = {"l0.nif", nullptr};
    EXPECT_FALSE(conv.GenerateMipmapPyramidFromFiles(missing, 2, nullptr));
    const char* absent[] = {"none.nif"};
    EXPECT_FALSE(conv.GenerateMipmapPyramidFromFiles(absent, 1, nullptr));
    // A count of zero gives no chain even though the names are good.
    EXPECT_FALSE(conv.GenerateMipmapPyramidFromFiles(files, 0, nullptr));
    EXPECT_EQ(NiRefObject::GetTotalObjectCount(), living);

    // Palette images share the first file's palette.
    NiPalette::PaletteEntry entries[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    NiPixelData* pal = Image(2, 2, F::PAL8, 0);
    pal->SetPalette(new NiPalette(false, 2, entries));
    AddImage("p0.nif", pal);
    // This file has no palette of its own, and the chain still has two entries, taken from p0.nif.
    AddImage("p1.nif", Image(1, 1, F::PAL8, 1));
    const char* palFiles[] = {"p0.nif", "p1.nif"};
    chain = conv.GenerateMipmapPyramidFromFiles(palFiles, 2, nullptr);
    ASSERT_TRUE(chain);
    ASSERT_TRUE(chain->GetPalette());
    EXPECT_EQ(chain->GetPalette()->GetNumEntries(), 2u);
    EXPECT_EQ(chain->GetPixels(1)[0], 1);
}

TEST_F(NiImageTools, AlphaScaling)
{
    NiDevImageConverter conv;
    NiPixelDataPtr rgb = Image(2, 1, F::RGB24, 0);
    // Alpha is scaled by the value over 255, so 255 changes nothing and succeeds even without an
    // alpha channel. Any other value here has nothing to scale and fails, as does a null image.
    EXPECT_TRUE(conv.ScalePixelDataAlpha(rgb, 255.0f));
    EXPECT_FALSE(conv.ScalePixelDataAlpha(rgb, 100.0f));
    EXPECT_FALSE(conv.ScalePixelDataAlpha(nullptr, 100.0f));

    // The scale to apply, the byte that fills the image, and the alpha byte expected afterwards.
    struct Case
    {
        float alpha;
        std::uint8_t in, out;
    } cases[] = {
        {127.5f, 255, 127}, {127.5f, 3, 1}, {0.0f, 200, 0},
        {510.0f, 200, 144}, // 400 kept to 8 bits
        {255.0f, 77, 77},
    };
    // The product is cut, not rounded: 255 at 127.5 gives 127.5 and becomes 127, and 3 gives 1.5
    // and becomes 1. It is not clamped either: 200 at 510 gives 400, and 400 - 256 = 144.
    for (const Case& c : cases)
    {
        // Two levels, 16 bytes and 4 bytes, so that a scaling which stopped after the top level
        // would be noticed.
        NiPixelDataPtr rgba = new NiPixelData(2, 2, F::RGBA32, 2);
        std::memset(rgba->GetPixels(), c.in, rgba->GetFaceSize());
        EXPECT_TRUE(conv.ScalePixelDataAlpha(rgba, c.alpha));
        for (std::uint32_t l = 0; l < 2; ++l)
        {
            // Alpha is the fourth byte of an RGBA32 pixel, so indices 3, 7, 11 and so on change
            // while the colour bytes keep their value.
            const Bytes level = Level(*rgba, l);
            for (std::size_t i = 0; i < level.size(); ++i)
                EXPECT_EQ(level[i], i % 4 == 3 ? c.out : c.in) << c.alpha << " level " << l << " byte " << i;
        }
    }

    // In a palette image the alpha is in the entries, so these are scaled instead of the pixels:
    // 255 becomes 127 and 100 becomes 50, with the colours untouched.
    NiPalette::PaletteEntry entries[2] = {{10, 20, 30, 255}, {40, 50, 60, 100}};
    NiPixelDataPtr pal = new NiPixelData(2, 2, F::PALA8, 1);
    pal->SetPalette(new NiPalette(true, 2, entries));
    EXPECT_TRUE(conv.ScalePixelDataAlpha(pal, 127.5f));
    EXPECT_EQ(pal->GetPalette()->GetEntries()[0].m_ucAlpha, 127);
    EXPECT_EQ(pal->GetPalette()->GetEntries()[1].m_ucAlpha, 50);
    EXPECT_EQ(pal->GetPalette()->GetEntries()[1].m_ucRed, 40);
}

TEST_F(NiImageTools, ThreePlaneLayout)
{
    NiDevImageConverter conv;
    NiPixelDataPtr rgb = new NiPixelData(2, 1, F::RGB24, 1);
    // Two pixels, (10, 20, 30) and (40, 51, 60). The odd 51 is there to show how a half is
    // treated.
    const Bytes pixels = {10, 20, 30, 40, 51, 60};
    std::memcpy(rgb->GetPixels(), pixels.data(), pixels.size());
    NiPixelDataPtr planes = conv.ConvertForPS2ThreePass(rgb, 127.5f);
    ASSERT_TRUE(planes);
    EXPECT_EQ(planes->GetPixelFormat().GetFormat(), 7u);
    EXPECT_EQ(planes->GetPixelFormat().GetBitsPerPixel(), 24u);
    EXPECT_EQ(planes->GetNumFaces(), 1u);
    // The scale of 127.5 over 255 halves each colour, and the values are then regrouped by
    // channel: reds 5 and 20, greens 10 and 25, blues 15 and 30. 51 gives 25.5 and is cut to 25.
    EXPECT_EQ(Level(*planes, 0), (Bytes{5, 20, 10, 25, 15, 30}));

    // Other layouts are made RGB24 first, every level.
    NiPixelDataPtr rgba = new NiPixelData(2, 2, F::RGBA32, 2);
    std::memset(rgba->GetPixels(), 200, rgba->GetFaceSize());
    // A scale of 255 keeps the values, so this checks the layout alone. Dropping alpha leaves 3
    // bytes for the 1 x 1 level and 12 for the 2 x 2 level.
    planes = conv.ConvertForPS2ThreePass(rgba, 255.0f);
    ASSERT_TRUE(planes);
    ASSERT_EQ(planes->GetNumMipmapLevels(), 2u);
    EXPECT_EQ(Level(*planes, 1), (Bytes{200, 200, 200}));
    EXPECT_EQ(Level(*planes, 0), Bytes(12, 200));

    NiPixelDataPtr bump = new NiPixelData(2, 2, F::BUMP16, 1);
    // A bump layout gives no planes, and neither does a null image.
    EXPECT_FALSE(conv.ConvertForPS2ThreePass(bump, 255.0f));
    EXPECT_FALSE(conv.ConvertForPS2ThreePass(nullptr, 255.0f));
}

TEST_F(NiImageTools, PlatformChoices)
{
    NiDevImageConverter conv;
    // One row is one question to the chooser: the platform, the two preference values, the format
    // of the source data and the reference format. The formats are pointers to the shared
    // constants, because the answer is one too.
    struct Case
    {
        C::Platform platform;
        std::uint32_t layout, alpha;
        const F* data;
        const F* reference;
        const F* expect;
    } cases[] = {
        // PS2: alpha of the data, width of the reference.
        {C::PS2, 1, 3, &F::RGB24, &F::RGB24, &F::RGBA5551},
        {C::PS2, 5, 3, &F::RGB24, &F::RGB24, &F::PALA4},
        {C::PS2, 0, 3, &F::RGB24, &F::RGB24, &F::PALA8},
        {C::PS2, 6, 3, &F::RGB24, &F::PAL4, &F::PALA4},
        {C::PS2, 6, 3, &F::RGB24, &F::PAL8, &F::PALA8},
        {C::PS2, 6, 3, &F::RGB24, &F::BGR565, &F::RGBA5551},
        {C::PS2, 6, 3, &F::RGBA32, &F::RGB24, &F::RGBA32},
        {C::PS2, 2, 3, &F::RGB24, &F::RGBA32, &F::RGB24},
        {C::PS2, 3, 3, &F::DXT1, &F::RGB24, &F::RGBA32},
        // DX9: alpha format and reference only.
        {C::DX9, 7, 1, &F::RGB24, &F::RGB24, &F::A8},
        {C::DX9, 7, 0, &F::RGBA32, &F::RGB24, &F::L8},
        {C::DX9, 8, 0, &F::RGB24, &F::RGB24, &F::R16},
        {C::DX9, 9, 0, &F::RGB24, &F::RGB24, &F::R32},
        {C::DX9, 10, 0, &F::RGB24, &F::RGB24, &F::RG32},
        {C::DX9, 11, 0, &F::RGB24, &F::RGB24, &F::RG64},
        {C::DX9, 12, 0, &F::RGB24, &F::RGB24, &F::RGBA64},
        {C::DX9, 14, 0, &F::RGB24, &F::RGB24, &F::RGBA128},
        {C::DX9, 2, 3, &F::RGB24, &F::RGB24, &F::BGRA8888},
        {C::DX9, 2, 0, &F::RGBA32, &F::RGB24, &F::BGRX8888},
        {C::DX9, 1, 1, &F::RGB24, &F::RGB24, &F::BGRA5551},
        {C::DX9, 1, 2, &F::RGB24, &F::RGB24, &F::BGRA4444},
        {C::DX9, 1, 3, &F::RGBA32, &F::RGB24, &F::BGR565},
        {C::DX9, 0, 2, &F::RGB24, &F::RGB24, &F::DXT5},
        {C::DX9, 5, 3, &F::RGB24, &F::RGB24, &F::DXT1},
        {C::DX9, 3, 2, &F::RGB24, &F::DXT3, &F::DXT3},
        {C::DX9, 3, 2, &F::RGB24, &F::RGB24, &F::DXT5},
        {C::DX9, 4, 0, &F::RGB24, &F::RGB24, &F::BUMPLUMA32},
        {C::DX9, 6, 0, &F::RGB24, &F::PAL8, &F::DXT1},
        {C::DX9, 6, 3, &F::RGB24, &F::BGRA4444, &F::BGRA4444},
        {C::DX9, 6, 3, &F::RGB24, &F::BGR565, &F::BGR565},
        {C::DX9, 6, 0, &F::RGB24, &F::BGRA4444, &F::BGR565},
        {C::DX9, 6, 0, &F::RGB24, &F::RGBA32, &F::BGRX8888},
        {C::DX9, 6, 1, &F::RGB24, &F::RGBX8888, &F::BGRA8888},
        {C::DX9, 6, 3, &F::RGB24, &F::RGBX8888, &F::BGRX8888},
        {C::DX9, 6, 3, &F::RGB24, &F::RGBA32, &F::BGRA8888},
        {C::DX9, 6, 3, &F::RGB24, &F::BUMPLUMA32, &F::BUMPLUMA32},
        {C::DX9, 6, 1, &F::RGB24, &F::RGB24, &F::RGB24},
        {C::DX9, 20, 1, &F::RGB24, &F::BGR888, &F::BGR888},
        // Xenon: alpha of the data.
        {C::XENON, 14, 0, &F::RGB24, &F::RGB24, &F::RGBA128},
        {C::XENON, 13, 0, &F::RGB24, &F::RGB24, &F::RGBA64},
        {C::XENON, 12, 0, &F::RGB24, &F::RGB24, &F::BGRA8888},
        {C::XENON, 2, 0, &F::RGB24, &F::RGB24, &F::BGRA8888},
        {C::XENON, 1, 0, &F::RGBA32, &F::RGB24, &F::BGRA4444},
        {C::XENON, 1, 2, &F::RGB24, &F::RGB24, &F::BGR565},
        {C::XENON, 0, 0, &F::PALA8, &F::RGB24, &F::DXT5},
        {C::XENON, 5, 0, &F::PAL8, &F::RGB24, &F::DXT1},
        {C::XENON, 3, 0, &F::RGB24, &F::DXT5, &F::DXT5},
        {C::XENON, 4, 0, &F::RGB24, &F::RGB24, &F::BUMPLUMA32},
        {C::XENON, 6, 0, &F::RGBA32, &F::PAL8, &F::DXT5},
        {C::XENON, 6, 0, &F::RGB24, &F::BGRA4444, &F::BGR565},
        {C::XENON, 6, 0, &F::RGB24, &F::RGBA64, &F::RGBA64},
        {C::XENON, 6, 0, &F::RGB24, &F::RGBA128, &F::RGBA128},
        {C::XENON, 6, 0, &F::RGB24, &F::RGB24, &F::BGRA8888},
        // PS3.
        {C::PS3, 14, 0, &F::RGB24, &F::RGB24, &F::RGBA128},
        {C::PS3, 12, 0, &F::RGB24, &F::RGB24, &F::RGBA64},
        {C::PS3, 1, 0, &F::DXT1, &F::RGB24, &F::BGRA4444},
        {C::PS3, 1, 2, &F::RGB24, &F::RGB24, &F::BGR565},
        {C::PS3, 0, 2, &F::RGB24, &F::RGB24, &F::DXT5},
        {C::PS3, 5, 1, &F::RGBA32, &F::RGB24, &F::DXT1},
        {C::PS3, 3, 0, &F::RGB24, &F::DXT3, &F::DXT3},
        {C::PS3, 6, 2, &F::RGB24, &F::PALA4, &F::DXT5},
        {C::PS3, 6, 1, &F::RGB24, &F::BGR565, &F::BGRA4444},
        {C::PS3, 6, 0, &F::RGB24, &F::BGRA4444, &F::BGR565},
        {C::PS3, 6, 3, &F::RGB24, &F::BGRA4444, &F::BGRA4444},
        {C::PS3, 6, 3, &F::RGB24, &F::RGBA32, &F::ARGB8888},
        {C::PS3, 2, 3, &F::RGB24, &F::RGB24, &F::ARGB8888},
        {C::PS3, 4, 3, &F::RGB24, &F::RGB24, &F::ARGB8888},
    };
    // Rows that differ in one column show which input decides. DX9 layout 1 follows the alpha
    // preference: 1, 2 and 3 give BGRA5551, BGRA4444 and BGR565, the last even for RGBA32 data.
    // Xenon layout 1 follows the data: RGBA32 gives BGRA4444, RGB24 gives BGR565 although alpha 2
    // is asked for. PS3 follows the data in layout 1, but the preference for a BGRA4444 reference
    // in layout 6.
    for (const Case& c : cases)
    {
        // Fresh preferences for each row, so no setting carries over and the fields not set here
        // keep their defaults.
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = c.layout;
        prefs.m_eAlphaFmt = c.alpha;
        const F* got = conv.FindClosestPixelFormat(c.platform, prefs, *c.data, *c.reference);
        ASSERT_TRUE(got);
        // Compares addresses, not contents: the chooser must return the shared constant itself,
        // and an equal copy would fail. The message names the row, since the loop has a single
        // check for the whole table.
        EXPECT_EQ(got, c.expect) << "platform " << c.platform << " layout " << c.layout << " alpha " << c.alpha;
    }

    // A platform's choice is what converting for it makes.
    NiPixelDataPtr rgb = Image(2, 2, F::RGB24, 0);
    NiTexture::FormatPrefs prefs;
    // Layout 1 with the default alpha preference. For PS2 the alpha comes from the data, so RGB24
    // leads to RGBA5551 as in the first row of the table.
    prefs.m_ePixelLayout = 1;
    NiPixelDataPtr high = conv.ConvertForPlatform(C::PS2, prefs, rgb, F::RGB24);
    ASSERT_TRUE(high);
    // Compared by value this time, as the image has a format object of its own.
    EXPECT_EQ(high->GetPixelFormat(), F::RGBA5551);
}

} // namespace
