#pragma once
// Pictures written as PNG files (through libpng): the external frame buffer
// as the television would show it, for screenshots, and any RGB picture,
// for the images tests keep when a picture is not the one expected.
#include <cstdint>
#include <string>

namespace pl
{

// width x height pixels of three bytes (red, green, blue), row after row,
// into path as an 8-bit RGB PNG. False with a message naming the file when
// it cannot be written.
bool viWritePngRgb(const char* path, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                   std::string& error);

// A whole external frame buffer (plVideo_Xfb.h) as a VI_XFB_WIDTH x
// VI_XFB_HEIGHT picture; a null buffer is a black picture.
bool viWriteXfbPng(const char* path, const std::uint8_t* xfb, std::string& error);

} // namespace pl
