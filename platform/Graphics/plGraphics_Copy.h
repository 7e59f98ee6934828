#pragma once
// The copies out of the embedded frame buffer as the processor runs them,
// on the state the copy call was issued with. Included by the graphics
// sources, the benchmarks and the tests only.
//
// A display copy reads the source rectangle's lines at the vertical scale's
// steps (a 9-bit step in 256ths of a source line per destination line), each
// softened with its neighbours by the copy filter's vertical weights (the
// first two weigh the line above, the middle three the line itself, the last
// two the line below, in 64ths, rounded; the lines next to the rectangle's
// top and bottom edges repeat the edge line; with the filter off the line is
// taken alone), corrected by the copy gamma (1.0, 1.7, 2.2), and stores it
// in the external frame buffer's 4:2:2 layout (plVideo_Xfb.h): each pixel's
// luma, and for each pair the rounded mean of the two pixels' colour
// differences. Each line of the destination takes the destination width
// rounded up to 16 pixels; lines past the destination's count are not
// written.
//
// A texture copy takes the texture-copy destination's width x height pixels
// from the source rectangle's corner; with the mipmap flag each is the
// rounded mean of a 2 x 2 box of the source (a half-size copy). It is stored
// in the copy format through gxEncodeTexture.
//
// Both read the frame buffer as its pixel format holds it (RGB8: no alpha,
// read as 255; RGBA6: six bits a channel; RGB565: five, six and five bits,
// no alpha) and, when asked, then clear the source rectangle to the
// copy-clear colour and depth in the same format, each part only where its
// update is on (colour, alpha, depth).
//
// Limitations:
// [ ] more than one sample a pixel: the anti-aliasing sample pattern changes nothing
// [ ] vertical filtering and gamma of texture copies: the copy
// [ ] depth formats other than 24-bit: depth stays 24-bit
#include <cstdint>

#include "platform/Graphics/plGraphics_Raster.h"

namespace pl
{

// The vertical scale's step (256ths of a source line per line), and the
// lines a display copy of `height` source lines gives at that scale (0 for a
// scale the step cannot hold).
std::uint32_t gxDispCopyYStep(float scale);
std::uint32_t gxDispCopyLineCount(std::uint32_t height, float scale);

// A pixel of the frame buffer as a copy reads it in the pixel format.
GxColor gxEfbRead(std::uint32_t pixelFormat, GxColor stored);

void gxCopyEfbToXfb(const GxState& state, GxEfb& efb, std::uint8_t* xfb, bool clear);
void gxCopyEfbToTexture(const GxState& state, GxEfb& efb, void* dest, bool clear);
// The clear of a copy: the rectangle (left, top, width, height) to the
// copy-clear colour and depth, as the state's format and updates allow.
void gxClearEfb(const GxState& state, GxEfb& efb, const std::uint32_t rect[4]);
// A display copy held to be made later (from `held`, on the same state):
// the colours of its source rectangle kept in `held` at their places (the
// rest of `held` is left as it was: the copy reads nothing else), then, when
// asked, the copy's clear.
void gxHoldEfbForXfb(const GxState& state, GxEfb& efb, GxEfb& held, bool clear);

} // namespace pl
