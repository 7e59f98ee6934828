/*
 * Checks a big-endian image container in memory and hands out views of its images. tplBind
 * validates the header, the table and each image through readImage before it fills the palette;
 * tplGetImage runs readImage again for one index. Images point into the caller's bytes, which must
 * therefore outlive both the palette and its images.
 */
#include "platform/Tpl/plTpl_Palette.h"

#include <cstdio>

namespace pl
{
namespace
{

// Builds the number byte by byte, so neither host byte order nor alignment matters: 00 20 AF 30
// gives 0x0020AF30.
std::uint32_t word(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

std::uint32_t half(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

bool fits(std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    // The subtraction is reached only when offset is within size, so it cannot wrap. Offset 100
    // with length 36 in 120 bytes fails, as 36 is more than the 20 left.
    return offset <= size && length <= size - offset;
}

// Answers false in each case so that callers can return it directly. The arguments are passed as
// unsigned long long, so a format must use ll conversions; it may leave b and c unused.
bool fail(std::string* error, const char* format, std::uint64_t a, std::uint64_t b = 0, std::uint64_t c = 0)
{
    if (error)
    {
        char text[160];
        std::snprintf(text, sizeof(text), format, static_cast<unsigned long long>(a),
                      static_cast<unsigned long long>(b), static_cast<unsigned long long>(c));
        *error = std::string("texture palette: ") + text;
    }
    return false;
}

// Reads image index's entry; the palette's table is known to fit.
bool readImage(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t tableOffset, std::uint32_t index,
               TplImage& image, std::string* error)
{
    const std::uint8_t* entry = bytes + tableOffset + index * TPL_TABLE_ENTRY_SIZE;
    const std::uint32_t headerOffset = word(entry);
    if (word(entry + 4) != 0)
        return fail(error, "image %llu at offset %llu has a colour table, which is not supported", index,
                    tableOffset + index * TPL_TABLE_ENTRY_SIZE);
    // Must pass before the header's fields are read below.
    if (!fits(headerOffset, TPL_IMAGE_HEADER_SIZE, size))
        return fail(error, "image %llu header at offset %llu runs past the end (%llu bytes)", index,
                    headerOffset, size);
    const std::uint8_t* header = bytes + headerOffset;
    // Height comes before width in the header. These fields are written before the later checks,
    // so a failed read can leave image partly filled.
    image.height = half(header);
    image.width = half(header + 2);
    image.format = word(header + 4);
    const std::uint32_t dataOffset = word(header + 8);
    image.dataSize = tplImageDataSize(image.format, image.width, image.height);
    // A size of 0 stands for an unknown format as well as a width or height outside 1 to 1,024.
    if (image.dataSize == 0)
        return fail(error, "image %llu at offset %llu: format %llu or its size is not supported", index,
                    headerOffset, image.format);
    if (!fits(dataOffset, image.dataSize, size))
        return fail(error, "image %llu data at offset %llu (%llu bytes) runs past the end", index, dataOffset,
                    image.dataSize);
    image.data = bytes + dataOffset;
    return true;
}

} // namespace

std::uint32_t tplImageDataSize(std::uint32_t format, std::uint32_t width, std::uint32_t height)
{
    std::uint32_t tileW, tileH, bits;
    switch (format)
    {
    case TPL_FORMAT_I4:
        tileW = 8;
        tileH = 8;
        bits = 4;
        break;
    case TPL_FORMAT_I8:
        tileW = 8;
        tileH = 4;
        bits = 8;
        break;
    case TPL_FORMAT_IA4:
        tileW = 8;
        tileH = 4;
        bits = 8;
        break;
    case TPL_FORMAT_IA8:
        tileW = 4;
        tileH = 4;
        bits = 16;
        break;
    case TPL_FORMAT_RGB565:
        tileW = 4;
        tileH = 4;
        bits = 16;
        break;
    case TPL_FORMAT_RGB5A3:
        tileW = 4;
        tileH = 4;
        bits = 16;
        break;
    case TPL_FORMAT_RGBA8:
        tileW = 4;
        tileH = 4;
        bits = 32;
        break;
    case TPL_FORMAT_CMPR:
        tileW = 8;
        tileH = 8;
        bits = 4;
        break;
    default:
        return 0;
    }
    // The limits also keep the arithmetic below in 32 bits: the largest case, 1024 x 1024 x 32, is
    // 33,554,432 bits.
    if (width == 0 || height == 0 || width > 1024 || height > 1024)
        return 0;
    // Rounds each side up to whole tiles. A 10 x 5 CMPR image becomes 16 x 8 texels at 4 bits, so
    // 64 bytes.
    const std::uint32_t w = (width + tileW - 1) / tileW * tileW;
    const std::uint32_t h = (height + tileH - 1) / tileH * tileH;
    return w * h * bits / 8;
}

bool tplBind(const void* bytes, std::size_t size, TplPalette& palette, std::string* error)
{
    // Cleared first, so a failed bind leaves an empty palette that tplGetImage refuses.
    palette = TplPalette{};
    const std::uint8_t* p = static_cast<const std::uint8_t*>(bytes);
    if (!p || size < TPL_HEADER_SIZE)
        return fail(error, "%llu bytes are too few for the header (%llu)", p ? size : 0, TPL_HEADER_SIZE);
    // Offsets and sizes are kept in 32 bits from here on.
    if (size > UINT32_MAX)
        return fail(error, "%llu bytes are too many", size);
    const std::uint32_t mark = word(p);
    if (mark != TPL_MARK)
        return fail(error, "mark 0x%08llx at offset 0 is not 0x%08llx", mark, TPL_MARK);
    const std::uint32_t count = word(p + 4);
    const std::uint32_t tableOffset = word(p + 8);
    const std::uint32_t total = static_cast<std::uint32_t>(size);
    // Multiplied in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass the
    // check.
    if (!fits(tableOffset, static_cast<std::uint64_t>(count) * TPL_TABLE_ENTRY_SIZE, total))
        return fail(error, "image table of %llu images at offset %llu runs past the end (%llu bytes)", count,
                    tableOffset, total);
    // Each image is read only for its checks and then dropped. A count of 0 passes and binds a
    // palette without images.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        TplImage image;
        if (!readImage(p, total, tableOffset, i, image, error))
            return false;
    }
    palette.bytes = p;
    palette.size = total;
    palette.imageCount = count;
    palette.tableOffset = tableOffset;
    return true;
}

bool tplGetImage(const TplPalette& palette, std::uint32_t index, TplImage& image)
{
    if (!palette.bytes || index >= palette.imageCount)
        return false;
    // The index check above keeps the entry inside the table that tplBind measured; no error text
    // is wanted here.
    return readImage(palette.bytes, palette.size, palette.tableOffset, index, image, nullptr);
}

} // namespace pl
