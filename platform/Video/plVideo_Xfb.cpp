#include "platform/Video/plVideo_Xfb.h"

#include <cmath>

namespace pl
{

namespace
{
std::uint8_t clampByte(double v)
{
    const double r = std::lround(v);
    return static_cast<std::uint8_t>(r < 0.0 ? 0.0 : r > 255.0 ? 255.0 : r);
}
} // namespace

void viYCbCrToRgb(ViYCbCr c, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    const double y = 255.0 / 219.0 * (c.y - 16.0);
    const double cb = c.cb - 128.0;
    const double cr = c.cr - 128.0;
    r = clampByte(y + 255.0 / 112.0 * 0.701 * cr);
    g = clampByte(y - 255.0 / 112.0 * (0.886 * 0.114 / 0.587) * cb -
                  255.0 / 112.0 * (0.701 * 0.299 / 0.587) * cr);
    b = clampByte(y + 255.0 / 112.0 * 0.886 * cb);
}

void viFillXfb(std::uint8_t* xfb, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const ViYCbCr c = viRgbToYCbCr(r, g, b);
    for (std::uint32_t i = 0; i < VI_XFB_SIZE; i += 4)
    {
        xfb[i] = c.y;
        xfb[i + 1] = c.cb;
        xfb[i + 2] = c.y;
        xfb[i + 3] = c.cr;
    }
}

void viXfbToRgba(const std::uint8_t* xfb, std::uint8_t* rgba)
{
    for (std::uint32_t i = 0; i < VI_XFB_SIZE; i += 4, rgba += 8)
    {
        const std::uint8_t cb = xfb[i + 1];
        const std::uint8_t cr = xfb[i + 3];
        viYCbCrToRgb({xfb[i], cb, cr}, rgba[0], rgba[1], rgba[2]);
        viYCbCrToRgb({xfb[i + 2], cb, cr}, rgba[4], rgba[5], rgba[6]);
        rgba[3] = 255;
        rgba[7] = 255;
    }
}

} // namespace pl
