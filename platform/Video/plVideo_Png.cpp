#include "platform/Video/plVideo_Png.h"

#include <png.h>

#include "platform/Memory/plMemory_HostAllocator.h"
#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

bool viWritePngRgb(const char* path, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                   std::string& error)
{
    if (!path || !rgb || width == 0 || height == 0)
    {
        error = std::string(path ? path : "(no file)") + ": no picture to write";
        return false;
    }
    // The simplified API: no setjmp of ours, and the file is removed again
    // when the write fails part-way.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, rgb, static_cast<png_int_32>(width * 3), nullptr))
    {
        error = std::string(path) + ": cannot be written (" + image.message + ")";
        png_image_free(&image);
        return false;
    }
    return true;
}

bool viWriteXfbPng(const char* path, const std::uint8_t* xfb, std::string& error)
{
    // The host's memory, not the console's heaps, which the game sizes
    // and fills.
    HostBytes rgb(VI_XFB_WIDTH * VI_XFB_HEIGHT * 3, 0);
    if (xfb)
    {
        HostBytes rgba(VI_XFB_WIDTH * VI_XFB_HEIGHT * 4);
        viXfbToRgba(xfb, rgba.data());
        for (std::size_t i = 0, n = VI_XFB_WIDTH * VI_XFB_HEIGHT; i < n; ++i)
        {
            rgb[3 * i] = rgba[4 * i];
            rgb[3 * i + 1] = rgba[4 * i + 1];
            rgb[3 * i + 2] = rgba[4 * i + 2];
        }
    }
    return viWritePngRgb(path, rgb.data(), VI_XFB_WIDTH, VI_XFB_HEIGHT, error);
}

} // namespace pl
