/*
 * Builds small palettes in memory and checks that binding and image look-up give the right sizes
 * and pointers, and that damaged bytes are refused with a message that locates the fault. The
 * builder gets its data sizes from tplImageDataSize, so that function is first checked by itself
 * against literal sizes. A fetched image points into the caller's bytes, which therefore have to
 * outlive it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Tpl/plTpl_Palette.h"

namespace
{

// Stores big-endian, whatever the host's order: i = 0 shifts by 24 and writes the top byte. The
// vector must already reach at + 4.
void put32(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t w)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<std::uint8_t>(w >> (24 - 8 * i));
}

// Keeps only the low 16 bits, so a width or height has to be below 65536.
void put16(std::vector<std::uint8_t>& v, std::size_t at, std::uint32_t w)
{
    v[at] = static_cast<std::uint8_t>(w >> 8);
    v[at + 1] = static_cast<std::uint8_t>(w);
}

struct tImageSpec
{
    std::uint32_t width, height, format;
};

// A palette laid out the usual way: header, table, then per image its
// header and its data at the next 32-byte boundary.
std::vector<std::uint8_t> makePalette(const std::vector<tImageSpec>& images)
{
    // The vector starts as zeros, so fields not written below read as 0, among them the second
    // word of a table entry.
    std::vector<std::uint8_t> v(pl::TPL_HEADER_SIZE + images.size() * pl::TPL_TABLE_ENTRY_SIZE);
    put32(v, 0, pl::TPL_MARK);
    put32(v, 4, static_cast<std::uint32_t>(images.size()));
    put32(v, 8, pl::TPL_HEADER_SIZE);
    for (std::size_t i = 0; i < images.size(); ++i)
    {
        const std::size_t header = v.size();
        v.resize(header + pl::TPL_IMAGE_HEADER_SIZE);
        // Rounds up to a multiple of 32: 33 becomes 64, and 64 stays 64.
        const std::size_t data = (v.size() + 31) / 32 * 32;
        const std::uint32_t size = pl::tplImageDataSize(images[i].format, images[i].width, images[i].height);
        v.resize(data + size);
        // The pattern starts at the image's index, so the first data byte tells which image was
        // fetched.
        for (std::uint32_t b = 0; b < size; ++b)
            v[data + b] = static_cast<std::uint8_t>(i + b);
        put32(v, pl::TPL_HEADER_SIZE + i * 8, static_cast<std::uint32_t>(header));
        // The image header holds height before width, the reverse of tImageSpec.
        put16(v, header, images[i].height);
        put16(v, header + 2, images[i].width);
        put32(v, header + 4, images[i].format);
        put32(v, header + 8, static_cast<std::uint32_t>(data));
    }
    return v;
}

TEST(TplPalette, DataSizesFollowTheTiles)
{
    struct Case
    {
        std::uint32_t format, width, height, size;
    };
    // Sizes count whole tiles. A 5x3 RGB5A3 image fills two 4x4 tiles, 8 * 4 * 2 = 64 bytes; a 9x1
    // I4 image grows to 16x8 at half a byte per pixel, also 64. Unsupported formats, a zero side
    // and a width of 1025 give 0.
    const Case cases[] = {
        {pl::TPL_FORMAT_RGB5A3, 192, 64, 24576},  {pl::TPL_FORMAT_RGB5A3, 48, 48, 4608},
        {pl::TPL_FORMAT_RGB5A3, 5, 3, 8 * 4 * 2}, {pl::TPL_FORMAT_I4, 9, 1, 16 * 8 / 2},
        {pl::TPL_FORMAT_I8, 8, 5, 8 * 8},         {pl::TPL_FORMAT_IA4, 1, 1, 32},
        {pl::TPL_FORMAT_IA8, 4, 4, 32},           {pl::TPL_FORMAT_RGB565, 4, 4, 32},
        {pl::TPL_FORMAT_RGBA8, 4, 4, 64},         {pl::TPL_FORMAT_CMPR, 8, 8, 32},
        {8, 4, 4, 0} /* colour-indexed */,        {pl::TPL_FORMAT_RGBA8, 0, 4, 0},
        {pl::TPL_FORMAT_RGBA8, 1025, 4, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pl::tplImageDataSize(c.format, c.width, c.height), c.size)
            << "format " << c.format << " " << c.width << "x" << c.height;
}

TEST(TplPalette, BindsAndYieldsEveryImage)
{
    const auto bytes = makePalette({{192, 64, pl::TPL_FORMAT_RGB5A3}, {48, 48, pl::TPL_FORMAT_RGB5A3}});
    pl::TplPalette palette;
    std::string error;
    ASSERT_TRUE(pl::tplBind(bytes.data(), bytes.size(), palette, &error)) << error;
    EXPECT_EQ(palette.imageCount, 2u);
    pl::TplImage image;
    ASSERT_TRUE(pl::tplGetImage(palette, 1, image));
    EXPECT_EQ(image.width, 48u);
    EXPECT_EQ(image.height, 48u);
    EXPECT_EQ(image.format, pl::TPL_FORMAT_RGB5A3);
    EXPECT_EQ(image.dataSize, 4608u);
    // Equal pointers show that the image lies in the caller's buffer, with the last one ending
    // exactly at its end.
    EXPECT_EQ(image.data + image.dataSize, bytes.data() + bytes.size());
    EXPECT_EQ(image.data[0], 1);
    EXPECT_FALSE(pl::tplGetImage(palette, 2, image));
    EXPECT_FALSE(pl::tplGetImage(pl::TplPalette{}, 0, image));

    const auto one = makePalette({{192, 64, pl::TPL_FORMAT_RGB5A3}});
    EXPECT_EQ(one.size(), 24640u) << "the banner's palette: 64 bytes of headers and the picture";
}

TEST(TplPalette, DamageIsReportedWithItsOffset)
{
    // In this palette the table starts at 12, the image header at 20 and the data at 64. With 8 *
    // 8 * 2 = 128 bytes of data the whole is 192 bytes long.
    const auto good = makePalette({{8, 8, pl::TPL_FORMAT_RGB565}});
    struct Case
    {
        const char* what;
        std::size_t at; // where a word is overwritten (or the size to cut to when word is absent)
        bool cut;
        std::uint32_t word;
        const char* message;
    };
    // The huge values catch sums done in 32 bits. 0x20000000 entries of 8 bytes would wrap to 0,
    // and 0xFFFFFFE0 + 128 would wrap to 96, which lies inside the 192 bytes.
    const Case cases[] = {
        {"empty", 0, true, 0, "too few"},
        {"header cut", 11, true, 0, "too few"},
        {"bad mark", 0, false, 0x12345678, "mark 0x12345678 at offset 0"},
        {"huge count", 4, false, 0x20000000, "image table of 536870912 images at offset 12"},
        {"table far away", 8, false, 0xFFFFFFF0, "offset 4294967280"},
        {"header far away", 12, false, 0xFFFFFFFF, "image 0 header at offset 4294967295"},
        {"colour table", 16, false, 64, "colour table"},
        {"unknown format", 24, false, 9, "format 9"},
        {"data far away", 28, false, 0xFFFFFFE0, "image 0 data at offset 4294967264"},
        {"data cut", good.size() - 1, true, 0, "image 0 data at offset 64 (128 bytes) runs past the end"},
    };
    for (const Case& c : cases)
    {
        auto bytes = good;
        if (c.cut)
            bytes.resize(c.at);
        else
            put32(bytes, c.at, c.word);
        pl::TplPalette palette;
        std::string error;
        EXPECT_FALSE(pl::tplBind(bytes.data(), bytes.size(), palette, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // A failed bind must leave the palette without images.
        EXPECT_EQ(palette.imageCount, 0u);
    }
    pl::TplPalette palette;
    EXPECT_FALSE(pl::tplBind(nullptr, 100, palette));
}

} // namespace
