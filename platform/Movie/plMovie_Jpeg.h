#pragma once
// The decoder of a movie frame's picture, in the format plMovie_Format.h
// describes under "Pictures".
#include <cstddef>
#include <cstdint>

#include "platform/Movie/plMovie_Format.h"

namespace pl
{

// Coefficient k of a block in zig-zag order (the order of the quantisation
// tables and of the coded data) is at MOVIE_JPEG_ZIGZAG[k] in row order.
inline constexpr std::uint8_t MOVIE_JPEG_ZIGZAG[64] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Decodes the picture of size bytes into rgb: width x height pixels, three
// bytes each, rows top to bottom. The picture must be exactly that size.
bool movieDecodePicture(const std::uint8_t* picture, std::size_t size, std::uint32_t width,
                        std::uint32_t height, std::uint8_t* rgb, MovieError& error);

} // namespace pl
