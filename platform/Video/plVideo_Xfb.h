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
// 16..240 and needs no clamp. Each component is (base + r R + g G + b B)
// / VI_ONE, rounded down.
struct ViSum
{
    std::int32_t base, r, g, b;
};
constexpr std::int32_t VI_ONE = 255000;
constexpr ViSum VI_Y_SUM = {16 * VI_ONE + VI_ONE / 2, 65481, 128553, 24966};
constexpr ViSum VI_CB_SUM = {128 * VI_ONE + VI_ONE / 2, -37797, -74203, 112000};
constexpr ViSum VI_CR_SUM = {128 * VI_ONE + VI_ONE / 2, 112000, -93786, -18214};

// Inline: a display copy converts every pixel.
inline ViYCbCr viRgbToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    // All three sums are positive: an unsigned divide is the cheaper one.
    const auto component = [r, g, b](const ViSum& s)
    {
        return static_cast<std::uint8_t>(static_cast<std::uint32_t>(s.base + s.r * r + s.g * g + s.b * b) /
                                         VI_ONE);
    };
    ViYCbCr c;
    c.y = component(VI_Y_SUM);
    c.cb = component(VI_CB_SUM);
    c.cr = component(VI_CR_SUM);
    return c;
}

// A line of `width` pixels (four bytes each: red, green, blue and one
// not read) as the external frame buffer stores it: viRgbToYCbCr's luma of
// each, and each pair's colour differences averaged, rounded half up. An
// odd last pixel pairs with the pixel after it, which must be there.
void viRgbaLineToXfb(const std::uint8_t* rgba, std::uint32_t width, std::uint8_t* out);
// Back to RGB, clamped to 0..255.
void viYCbCrToRgb(ViYCbCr colour, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// Fills a whole external frame buffer with one colour.
void viFillXfb(std::uint8_t* xfb, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The whole buffer as RGBA bytes (VI_XFB_WIDTH * VI_XFB_HEIGHT * 4 of them,
// alpha 255); each pixel takes the colour difference of its pair.
void viXfbToRgba(const std::uint8_t* xfb, std::uint8_t* rgba);

} // namespace pl
