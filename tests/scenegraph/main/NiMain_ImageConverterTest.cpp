// The image converter singleton and the NIF image reader: extensions, the
// header of a pixel-data file, files that hold something else or are cut
// short, and the base converter's copy-only conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NiMain_ContentFixtures.h"
#include "NiTestSupport.h"
#include "platform/Disc/plDisc_Sim.h"
#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_Node.h"

namespace
{

using F = NiPixelFormat;

// Builds NIF files in memory, puts them on the simulated disc and reads them back through the
// converter singleton.
class NiImageFiles : public NiDiscStartup
{
protected:
    // A fatal assertion leaves this helper alone, so after a failed add the test is marked failed
    // but its later lines still run.
    static void Add(const char* path, const std::vector<char>& bytes)
    {
        ASSERT_TRUE(pl::discAddFile(path, bytes.data(), bytes.size()));
    }
    // Objects become top-level objects in the order given, so two of them make a file with two
    // roots. The pointers are raw, so callers must hold their own references until this returns.
    static std::vector<char> Saved(std::vector<NiObject*> objects)
    {
        NiStream stream;
        for (NiObject* o : objects)
            stream.InsertObject(o);
        char* buffer = nullptr;
        int size = 0;
        // This must be EXPECT, since a fatal assertion cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(stream.Save(buffer, size));
        // The bytes are copied out before the stream's buffer is released with the engine's own
        // free.
        std::vector<char> bytes(buffer, buffer + size);
        _NiFree(buffer);
        return bytes;
    }
};

TEST_F(NiImageFiles, ReadsPixelDataFilesAndTheirHeaders)
{
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    ASSERT_TRUE(converter);
    // Nine levels are the full chain for a width of 256: 256, 128, 64 and so on down to 1.
    NiPixelDataPtr chain = new NiPixelData(256, 1, F::RGB24, 9);
    std::memset(chain->GetPixels(), 0x5A, chain->GetFaceSize());
    // One level but six faces. GetFaceSize covers one face with its levels, so the fill below
    // multiplies it by six.
    NiPixelDataPtr single = new NiPixelData(16, 8, F::RGBA32, 1, 6);
    std::memset(single->GetPixels(), 0x33, single->GetFaceSize() * 6);
    Add("tex/chain.nif", Saved({chain}));
    // The next four files hold the same bytes under different names, so a different answer can
    // come from the extension alone. Case does not matter, but .tga or no extension is refused.
    Add("tex/single.NIF", Saved({single}));
    Add("tex/single.Nif", Saved({single}));
    Add("tex/single.tga", Saved({single}));
    Add("tex/single", Saved({single}));

    NiPixelFormat format;
    bool mipmapped = false;
    std::uint32_t w = 0, h = 0, faces = 0;
    ASSERT_TRUE(converter->ReadImageFileInfo("tex/chain.nif", format, mipmapped, w, h, faces));
    EXPECT_EQ(format, F::RGB24);
    EXPECT_TRUE(mipmapped);
    EXPECT_EQ(w, 256u);
    EXPECT_EQ(h, 1u);
    EXPECT_EQ(faces, 1u);
    ASSERT_TRUE(converter->ReadImageFileInfo("tex/single.NIF", format, mipmapped, w, h, faces));
    EXPECT_FALSE(mipmapped);
    EXPECT_EQ(faces, 6u);
    EXPECT_EQ(format, F::RGBA32);

    // The smart pointer takes a reference at once, which keeps this image alive through the next
    // read.
    NiPixelDataPtr first = converter->ReadImageFile("tex/single.Nif", nullptr);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsEqual(single));
    // A second read empties the reader's stream; the first result lives on
    // through the caller's reference.
    NiPixelDataPtr second = converter->ReadImageFile("tex/chain.nif", nullptr);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->IsEqual(single));
    EXPECT_TRUE(second->IsEqual(chain));

    EXPECT_EQ(converter->ReadImageFile("tex/single.tga", nullptr), nullptr);
    EXPECT_EQ(converter->ReadImageFile("tex/single", nullptr), nullptr);
    EXPECT_EQ(converter->ReadImageFile("tex/missing.nif", nullptr), nullptr);
    // A marker value shows that a refused header query leaves the width as the caller set it.
    w = 77;
    EXPECT_FALSE(converter->ReadImageFileInfo("tex/single.tga", format, mipmapped, w, h, faces));
    EXPECT_EQ(w, 77u);
}

TEST_F(NiImageFiles, FilesHoldingAnythingElseOrCutShortAreNoImages)
{
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    NiPixelDataPtr a = new NiPixelData(4, 4, F::RGBA32);
    std::memset(a->GetPixels(), 1, a->GetFaceSize());
    NiPixelDataPtr b = new NiPixelData(4, 4, F::RGBA32);
    std::memset(b->GetPixels(), 2, b->GetFaceSize());
    NiNodePtr node = new NiNode();
    // Both objects are valid pixel data, so it is their number that makes the file no image.
    Add("two.nif", Saved({a, b}));
    Add("node.nif", Saved({node}));
    std::vector<char> whole = Saved({a});
    // Cut inside the pixel bytes: the record no longer fits the file.
    Add("cut.nif", std::vector<char>(whole.begin(), whole.end() - 20));
    EXPECT_EQ(converter->ReadImageFile("two.nif", nullptr), nullptr);
    EXPECT_EQ(converter->ReadImageFile("node.nif", nullptr), nullptr);
    EXPECT_EQ(converter->ReadImageFile("cut.nif", nullptr), nullptr);
    NiPixelFormat format;
    bool mipmapped = false;
    std::uint32_t w = 0, h = 0, faces = 0;
    // The header query fails as well, so no size is reported for a file whose pixels are
    // incomplete.
    EXPECT_FALSE(converter->ReadImageFileInfo("cut.nif", format, mipmapped, w, h, faces));
}

TEST_F(NiImageFiles, TheBaseConverterOnlyCopies)
{
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    // The two formats differ in the renderer hint alone, which does not count as a conversion.
    F anyHint = F::RGBA32, otherHint = F::RGBA32;
    otherHint.SetRendererHint(3);
    EXPECT_TRUE(converter->CanConvertPixelData(anyHint, otherHint));
    EXPECT_FALSE(converter->CanConvertPixelData(F::RGB24, F::RGBA32));

    NiPalette::PaletteEntry entries[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    NiPixelDataPtr src = new NiPixelData(8, 8, F::PAL8, 2);
    std::memset(src->GetPixels(), 1, src->GetFaceSize());
    src->SetPalette(new NiPalette(false, 2, entries));
    // A destination that is the source itself comes back as it is.
    EXPECT_EQ(converter->ConvertPixelData(*src, F::PAL8, src, false), src);
    EXPECT_EQ(converter->ConvertPixelData(*src, F::RGBA32, nullptr, false), nullptr);

    NiPixelDataPtr same = new NiPixelData(8, 8, F::PAL8, 1);
    std::memset(same->GetPixels(), 0, same->GetFaceSize());
    // The destination matches in size and format but has one level to the source's two. It is
    // still filled and returned rather than replaced.
    EXPECT_EQ(converter->ConvertPixelData(*src, F::PAL8, same, false), same);
    // Index 63 is the last byte of the 8 x 8 top level, so the whole level was copied.
    EXPECT_EQ(same->GetPixels()[63], 1);
    ASSERT_TRUE(same->GetPalette());
    // The destination gets a palette object of its own with equal entries: the blue of entry 1 is
    // 7, from {5, 6, 7, 8}.
    EXPECT_NE(same->GetPalette(), src->GetPalette());
    EXPECT_EQ(same->GetPalette()->GetEntries()[1].m_ucBlue, 7);

    // A 4 x 4 destination cannot take an 8 x 8 source, so a new image is made and this one keeps
    // its 9s.
    NiPixelDataPtr other = new NiPixelData(4, 4, F::PAL8, 1);
    std::memset(other->GetPixels(), 9, other->GetFaceSize());
    NiPixelDataPtr copy = converter->ConvertPixelData(*src, F::PAL8, other, false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, other);
    // The new image has both levels of the source, unlike the one-level destination above.
    EXPECT_TRUE(copy->IsEqual(src));
    EXPECT_EQ(other->GetPixels()[0], 9);
}

} // namespace
