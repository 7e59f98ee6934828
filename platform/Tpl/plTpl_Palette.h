#pragma once
// Texture palettes: a small container of images in the graphics chip's
// tiled texture formats (the save banner's picture and icons, the HOME
// button's icon). Read in place from memory; nothing is copied or converted.
//
// Layout, all numbers big-endian:
//
//   palette header (12 bytes)
//     0   u32  mark 0x0020AF30
//     4   u32  image count
//     8   u32  offset of the image table
//   image table: per image 8 bytes
//     0   u32  offset of the image header
//     4   u32  offset of a colour table (0: none; colour-indexed images are
//              not read)
//   image header (36 bytes)
//     0   u16  height
//     2   u16  width
//     4   u32  format (below)
//     8   u32  offset of the image data
//     12  u32  wrap s, u32 wrap t, u32 minification filter,
//              u32 magnification filter (kept, not used here)
//     28  f32  level-of-detail bias
//     32  u8   edge level of detail, u8 minimum level, u8 maximum level,
//              u8 unpacked flag
//   image data: the texels in tiles, row after row of tiles; a tile is
//   8 x 8 texels (I4, CMPR), 8 x 4 (I8, IA4) or 4 x 4 (IA8, RGB565, RGB5A3,
//   RGBA8); the image is padded to whole tiles.
//
// Formats: 0 I4 (4 bits a texel), 1 I8 (8), 2 IA4 (8), 3 IA8 (16),
// 4 RGB565 (16), 5 RGB5A3 (16), 6 RGBA8 (32), 14 CMPR (4). Images are 1 to
// 1,024 texels wide and high.
//
// Offsets count from the start of the palette. Binding checks that every
// header, table and image lies within the palette's bytes, so an image
// obtained from a bound palette can be read whole.
#include <cstddef>
#include <cstdint>
#include <string>

namespace pl
{

constexpr std::uint32_t TPL_MARK = 0x0020AF30;
constexpr std::uint32_t TPL_HEADER_SIZE = 12;
constexpr std::uint32_t TPL_TABLE_ENTRY_SIZE = 8;
constexpr std::uint32_t TPL_IMAGE_HEADER_SIZE = 36;

enum TplFormat : std::uint32_t
{
    TPL_FORMAT_I4 = 0,
    TPL_FORMAT_I8 = 1,
    TPL_FORMAT_IA4 = 2,
    TPL_FORMAT_IA8 = 3,
    TPL_FORMAT_RGB565 = 4,
    TPL_FORMAT_RGB5A3 = 5,
    TPL_FORMAT_RGBA8 = 6,
    TPL_FORMAT_CMPR = 14,
};

// Bytes of an image of that format and size (whole tiles); 0 for a format
// that is not read.
std::uint32_t tplImageDataSize(std::uint32_t format, std::uint32_t width, std::uint32_t height);

struct TplImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
    const std::uint8_t* data = nullptr;
    std::uint32_t dataSize = 0;
};

struct TplPalette
{
    const std::uint8_t* bytes = nullptr;
    std::uint32_t size = 0;
    std::uint32_t imageCount = 0;
    std::uint32_t tableOffset = 0;
};

// Checks the palette in bytes[0, size) and makes it usable. False, with the
// offset and the reason in error (when given), for anything out of place.
bool tplBind(const void* bytes, std::size_t size, TplPalette& palette, std::string* error = nullptr);
// Image index of a bound palette; false when there is no such image.
bool tplGetImage(const TplPalette& palette, std::uint32_t index, TplImage& image);

} // namespace pl
