#pragma once
// The external frame buffer's pixel format, as the video interface scans it
// out: VI_XFB_WIDTH x VI_XFB_HEIGHT pixels, row after row, each pair of
// pixels four bytes Y0 Cb Y1 Cr (4:2:2, ITU-R BT.601 studio range: Y 16 to
// 235, Cb and Cr 16 to 240 around 128).
#include <cstdint>

namespace pl
{

constexpr std::uint32_t VI_XFB_WIDTH = 640;
constexpr std::uint32_t VI_XFB_HEIGHT = 480;
constexpr std::uint32_t VI_XFB_SIZE = VI_XFB_WIDTH * VI_XFB_HEIGHT * 2;

struct ViYCbCr
{
    std::uint8_t y = 16, cb = 128, cr = 128;
};

// BT.601's coefficients have three decimals, so in thousandths the sums are
// whole numbers and the rounding (half up) is exact; each lies within
// 16..240 and needs no clamp. Inline: a display copy converts every pixel.
inline ViYCbCr viRgbToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    constexpr std::int32_t ONE = 255000, HALF = ONE / 2;
    const std::int32_t y = 16 * ONE + HALF + 65481 * r + 128553 * g + 24966 * b;
    const std::int32_t cb = 128 * ONE + HALF - 37797 * r - 74203 * g + 112000 * b;
    const std::int32_t cr = 128 * ONE + HALF + 112000 * r - 93786 * g - 18214 * b;
    // All three are positive: an unsigned divide is the cheaper one.
    ViYCbCr c;
    c.y = static_cast<std::uint8_t>(static_cast<std::uint32_t>(y) / ONE);
    c.cb = static_cast<std::uint8_t>(static_cast<std::uint32_t>(cb) / ONE);
    c.cr = static_cast<std::uint8_t>(static_cast<std::uint32_t>(cr) / ONE);
    return c;
}
// Back to RGB, clamped to 0..255.
void viYCbCrToRgb(ViYCbCr colour, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// Fills a whole external frame buffer with one colour.
void viFillXfb(std::uint8_t* xfb, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The whole buffer as RGBA bytes (VI_XFB_WIDTH * VI_XFB_HEIGHT * 4 of them,
// alpha 255); each pixel takes the colour difference of its pair.
void viXfbToRgba(const std::uint8_t* xfb, std::uint8_t* rgba);

} // namespace pl
