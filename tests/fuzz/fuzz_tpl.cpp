// Fuzz target: binding a texture palette of arbitrary bytes and reading
// every image it holds. A palette that binds yields every image it counts,
// each with data inside the palette's bytes (read here in full, in place);
// a refused one says why.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Tpl/plTpl_Palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    pl::TplPalette palette;
    std::string error;
    if (!pl::tplBind(data, size, palette, &error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    std::uint32_t sum = 0;
    for (std::uint32_t i = 0; i < palette.imageCount && i < 256; ++i)
    {
        pl::TplImage image;
        if (!pl::tplGetImage(palette, i, image) || image.data < data ||
            image.data + image.dataSize > data + size ||
            image.dataSize != pl::tplImageDataSize(image.format, image.width, image.height))
            std::abort();
        for (std::uint32_t b = 0; b < image.dataSize; ++b)
            sum += image.data[b];
    }
    pl::TplImage beyond;
    if (pl::tplGetImage(palette, palette.imageCount, beyond))
        std::abort();
    return static_cast<int>(sum & 0);
}
