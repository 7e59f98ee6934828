/*
 * Writes pictures to disk and reads them back through libpng, so that the writer is judged by a
 * separate decoder. It also checks that failures name their path, and that the golden-image
 * helpers convert, hash and compare by pixels. The frame buffers used here pack two pixels into
 * four bytes, with luma at the even offsets and the shared colour differences at the odd ones.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Video/plVideo_Png.h"
#include "platform/Video/plVideo_Xfb.h"
#include "support/kTestSupport_Golden.h"
#include "support/kTestSupport_TempFolder.h"

namespace
{

// Reads a PNG back through libpng as RGB; false when it does not decode.
bool readRgb(const std::string& path, std::uint32_t& width, std::uint32_t& height,
             std::vector<std::uint8_t>& rgb)
{
    // libpng's simplified API needs the struct zeroed and its version set before the first call.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Set after the header is read and before the size is computed: PNG_IMAGE_SIZE depends on it,
    // and libpng converts the pixels to it.
    image.format = PNG_FORMAT_RGB;
    rgb.assign(PNG_IMAGE_SIZE(image), 0);
    width = image.width;
    height = image.height;
    // A row stride of 0 means rows without padding, so a 3-pixel row takes 9 bytes and can be
    // compared directly with the source.
    const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

TEST(Png, AnRgbPictureReadsBackByteForByte)
{
    kTestTempFolder folder;
    ASSERT_TRUE(folder.made());
    // 3 x 2 so that a row is not a multiple of four bytes.
    const std::vector<std::uint8_t> rgb = {255, 0, 0, 0,   255, 0,   0,   0,   255,
                                           1,   2, 3, 128, 128, 128, 250, 251, 252};
    std::string error;
    ASSERT_TRUE(pl::viWritePngRgb((folder / "a.png").c_str(), rgb.data(), 3, 2, error)) << error;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(readRgb(folder / "a.png", w, h, back));
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(back, rgb);
}

TEST(Png, AnExternalFrameBufferIsAFullPictureAndNullIsBlack)
{
    kTestTempFolder folder;
    ASSERT_TRUE(folder.made());
    std::vector<std::uint8_t> xfb(pl::VI_XFB_SIZE);
    // Studio-range white: Y 235, no colour difference.
    pl::viFillXfb(xfb.data(), 255, 255, 255);
    std::string error;
    ASSERT_TRUE(pl::viWriteXfbPng((folder / "white.png").c_str(), xfb.data(), error)) << error;
    ASSERT_TRUE(pl::viWriteXfbPng((folder / "black.png").c_str(), nullptr, error)) << error;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> back;
    ASSERT_TRUE(readRgb(folder / "white.png", w, h, back));
    EXPECT_EQ(w, 640u);
    EXPECT_EQ(h, 480u);
    // Compared without tolerance: luma 235 has to widen to exactly 255 in all 640 * 480 * 3 bytes.
    EXPECT_EQ(back, std::vector<std::uint8_t>(640 * 480 * 3, 255));
    ASSERT_TRUE(readRgb(folder / "black.png", w, h, back));
    EXPECT_EQ(back, std::vector<std::uint8_t>(640 * 480 * 3, 0));
}

TEST(Png, AFileThatCannotBeWrittenIsNamedInTheError)
{
    const std::uint8_t rgb[3] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(pl::viWritePngRgb("/nonexistent-folder/x.png", rgb, 1, 1, error));
    EXPECT_NE(error.find("/nonexistent-folder/x.png"), std::string::npos) << error;
    error.clear();
    // A width of 0 fails too, and the message must name this path; the clear above keeps the
    // earlier text out of the check.
    EXPECT_FALSE(pl::viWritePngRgb("/tmp/empty.png", rgb, 0, 1, error));
    EXPECT_NE(error.find("/tmp/empty.png"), std::string::npos) << error;
}

// The golden-image harness: the picture of an external frame buffer, its
// hash's sensitivity, and the comparison with a built picture.
TEST(GoldenHarness, PicturesHashAndCompareAsTheirPixels)
{
    std::vector<std::uint8_t> xfb(pl::VI_XFB_SIZE);
    pl::viFillXfb(xfb.data(), 0, 0, 0);
    // One pair of a 32-pixel-wide buffer made white: pixels 2 and 3 of line 1.
    const std::uint32_t stride = 32 * 2;
    xfb[stride + 4] = 235;
    xfb[stride + 6] = 235;
    const kGoldenImage image = kGoldenFromXfb(xfb.data(), 32, 2);
    kGoldenImage expected(32, 2);
    expected.fill(2, 1, 2, 1, 255, 255, 255);
    EXPECT_TRUE(kGoldenEquals("harness_xfb", image, expected));

    kGoldenImage other = expected;
    other.set(31, 1, 0, 0, 1);
    EXPECT_NE(kGoldenHash(other), kGoldenHash(expected));
    // Both pictures have six pixels, so the hash has to take in the dimensions as well.
    EXPECT_NE(kGoldenHash(kGoldenImage(2, 3)), kGoldenHash(kGoldenImage(3, 2)));
    EXPECT_TRUE(kGoldenMatches("harness_same", image, kGoldenHash(expected)));
    EXPECT_TRUE(kGoldenEquals("harness_tolerance", other, expected, 1));
}

} // namespace
