#pragma once
// The pictures of a THP movie: each frame's video data is one baseline JPEG
// image (ISO/IEC 10918-1, sequential DCT, Huffman coding), in the subset the
// console's player decodes. Markers are 0xFF and a code; segment lengths are
// big-endian and count themselves.
//
//   FFD8        SOI, first
//   FFDB        DQT: 8-bit quantisation tables 0 to 3 (64 steps in zig-zag order)
//   FFC4        DHT: Huffman tables, DC or AC, 0 to 3 (16 code-length counts,
//               then the symbols in code order)
//   FFC0        SOF0: 8-bit samples, the movie's width and height, three
//               components (Y, Cb, Cr) sampled 2x2, 1x1, 1x1, each naming its
//               quantisation table
//   FFDD        DRI: restart interval in MCUs (0: none)
//   FFDA        SOS: the three components in frame order with their DC and AC
//               tables, spectral range 0 to 63, no successive approximation;
//               then the entropy-coded data: 16x16-pixel MCUs left to right,
//               top to bottom, each four Y blocks, one Cb and one Cr; a 0xFF
//               data byte is followed by 0x00; with a restart interval, the
//               markers FFD0 to FFD7 in turn between intervals
//   FFD9        EOI, after the scan
//   FFE0-FFEF, FFFE  application data and comments, skipped
//
// Everything else (progressive or lossless frames, 12-bit samples, other
// sampling, tables used before they are defined, data that ends early) is
// refused with the offset, from the picture's first byte, of what was wrong.
// Colours follow JFIF: full-range YCbCr, chroma repeated over the 2x2 pixels
// it covers, R = Y + 1.402 (Cr - 128), G = Y - 0.344136 (Cb - 128) -
// 0.714136 (Cr - 128), B = Y + 1.772 (Cb - 128), rounded and clamped.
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
