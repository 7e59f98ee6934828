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

ViYCbCr viRgbToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b);
// Back to RGB, clamped to 0..255.
void viYCbCrToRgb(ViYCbCr colour, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b);

// Fills a whole external frame buffer with one colour.
void viFillXfb(std::uint8_t* xfb, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// The whole buffer as RGBA bytes (VI_XFB_WIDTH * VI_XFB_HEIGHT * 4 of them,
// alpha 255); each pixel takes the colour difference of its pair.
void viXfbToRgba(const std::uint8_t* xfb, std::uint8_t* rgba);

} // namespace pl
