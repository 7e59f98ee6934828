// The copies out of the embedded frame buffer (plGraphics_Copy.h).
#include "platform/Graphics/plGraphics_Copy.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/Graphics/plGraphics_Texture.h"
#include "platform/Video/plVideo_Xfb.h"

namespace pl
{

namespace
{
constexpr std::uint32_t PF_RGBA6_Z24 = 1;

std::uint8_t expand(std::uint32_t value, std::uint32_t bits)
{
    // The top bits repeated into the low ones, so that full is 255.
    value <<= 8 - bits;
    return static_cast<std::uint8_t>(value | value >> bits);
}

// The rectangle (left, top, width, height) inside the frame buffer.
struct Rect
{
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
};

Rect clampRect(const std::uint32_t r[4])
{
    Rect out;
    out.left = std::min(r[0], GxEfb::WIDTH);
    out.top = std::min(r[1], GxEfb::HEIGHT);
    out.right = std::min(r[0] + r[2], GxEfb::WIDTH);
    out.bottom = std::min(r[1] + r[3], GxEfb::HEIGHT);
    return out;
}

// The copy gamma's table: 255 * (v / 255) ^ (1 / gamma), rounded.
const std::uint8_t* gammaTable(GxGamma gamma)
{
    struct Tables
    {
        std::uint8_t t[3][256];
        Tables()
        {
            const double exponents[3] = {1.0, 1.0 / 1.7, 1.0 / 2.2};
            for (int g = 0; g < 3; ++g)
                for (int v = 0; v < 256; ++v)
                    t[g][v] =
                        static_cast<std::uint8_t>(std::lround(255.0 * std::pow(v / 255.0, exponents[g])));
        }
    };
    static const Tables tables;
    return tables.t[gamma <= GX_GM_2_2 ? gamma : GX_GM_1_0];
}
} // namespace

std::uint32_t gxDispCopyYStep(float scale)
{
    return scale > 0.0f ? static_cast<std::uint32_t>(256.0f / scale) & 0x1FFu : 0u;
}

std::uint32_t gxDispCopyLineCount(std::uint32_t height, float scale)
{
    const std::uint32_t step = gxDispCopyYStep(scale);
    if (step == 0 || height == 0)
        return 0;
    return (height - 1) * 256u / step + 1;
}

GxColor gxEfbRead(std::uint32_t pixelFormat, GxColor c)
{
    switch (pixelFormat)
    {
    case PF_RGBA6_Z24:
        return {expand(c.r >> 2, 6), expand(c.g >> 2, 6), expand(c.b >> 2, 6), expand(c.a >> 2, 6)};
    case GX_PF_RGB565_Z16:
        return {expand(c.r >> 3, 5), expand(c.g >> 2, 6), expand(c.b >> 3, 5), 255};
    default:
        return {c.r, c.g, c.b, 255};
    }
}

namespace
{
// count words from at set to value (a pixel's colour or depth), four at a
// store.
void fillWords(void* at, std::uint32_t count, std::uint32_t value)
{
    typedef std::uint32_t Words4 __attribute__((vector_size(16)));
    const Words4 four = {value, value, value, value};
    auto* bytes = static_cast<std::uint8_t*>(at);
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
        std::memcpy(bytes + 4 * i, &four, sizeof four);
    for (; i < count; ++i)
        std::memcpy(bytes + 4 * i, &value, sizeof value);
}

// count words from at with the bits of kept left and put set in the rest,
// four at a load and store (a clear that keeps the alpha or the colour).
void maskWords(void* at, std::uint32_t count, std::uint32_t kept, std::uint32_t put)
{
    typedef std::uint32_t Words4 __attribute__((vector_size(16)));
    const Words4 keep4 = {kept, kept, kept, kept}, put4 = {put, put, put, put};
    auto* bytes = static_cast<std::uint8_t*>(at);
    std::uint32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Words4 four;
        std::memcpy(&four, bytes + 4 * i, sizeof four);
        four = (four & keep4) | put4;
        std::memcpy(bytes + 4 * i, &four, sizeof four);
    }
    for (; i < count; ++i)
    {
        std::uint32_t word;
        std::memcpy(&word, bytes + 4 * i, sizeof word);
        word = (word & kept) | put;
        std::memcpy(bytes + 4 * i, &word, sizeof word);
    }
}
} // namespace

namespace
{
// The rectangle's colours kept in `keep` (at the same places) when it is not
// null, then, when asked, the rectangle cleared: each row read and written
// once, the rows shared among the workers.
void keepAndClear(const GxState& s, GxEfb& efb, const std::uint32_t rect[4], GxColor* keep, bool clear)
{
    const Rect r = clampRect(rect);
    const GxColor clearColour = gxEfbRead(s.pixelFormat, s.copyClear);
    const std::uint32_t z = s.copyClearZ & 0x00FFFFFFu;
    if (r.right <= r.left || r.bottom <= r.top || (!keep && !clear))
        return;
    // The channels cleared, as a pixel's word: a pixel whose alpha (or
    // colour) is kept is read and written once, not a byte at a time.
    const std::uint8_t colourBits = clear && s.colorUpdate ? 255 : 0;
    const std::uint8_t alphaBits = clear && s.alphaUpdate ? 255 : 0;
    const std::uint32_t cleared =
        std::bit_cast<std::uint32_t>(GxColor{colourBits, colourBits, colourBits, alphaBits});
    const std::uint32_t clearWord = std::bit_cast<std::uint32_t>(clearColour) & cleared;
    const bool zUpdate = clear && s.zUpdate;
    gxRasterParallel(r.bottom - r.top, r.right - r.left,
                     [&](std::uint32_t first, std::uint32_t end)
                     {
                         // Held here, where the pixels' bytes written cannot alias them.
                         const std::uint32_t kept = ~cleared, put = clearWord, depthValue = z;
                         const Rect area = r;
                         GxColor* const keptColours = keep;
                         for (std::uint32_t y = area.top + first; y < area.top + end; ++y)
                         {
                             const std::size_t row = std::size_t(y) * GxEfb::WIDTH;
                             GxColor* colour = efb.color.data() + row;
                             std::uint32_t* depth = efb.depth.data() + row;
                             if (keptColours)
                                 std::memcpy(static_cast<void*>(keptColours + row + area.left),
                                             colour + area.left, (area.right - area.left) * sizeof(GxColor));
                             if (kept == 0)
                                 fillWords(colour + area.left, area.right - area.left, put);
                             else if (kept != ~0u)
                                 maskWords(colour + area.left, area.right - area.left, kept, put);
                             if (zUpdate)
                                 fillWords(depth + area.left, area.right - area.left, depthValue);
                         }
                     });
}
} // namespace

void gxClearEfb(const GxState& s, GxEfb& efb, const std::uint32_t rect[4])
{
    keepAndClear(s, efb, rect, nullptr, true);
}

void gxHoldEfbForXfb(const GxState& s, GxEfb& efb, GxEfb& held, bool clear)
{
    keepAndClear(s, efb, s.dispCopySource, held.color.data(), clear);
}

namespace
{
// `count` pixels of a row as the pixel format reads them; past the source
// rectangle's right edge (`available` pixels) its last pixel repeats.
void readRow(std::uint32_t pixelFormat, const GxColor* row, std::uint32_t available, std::uint32_t count,
             GxColor* out)
{
    const std::uint32_t n = std::min(available, count);
    switch (pixelFormat)
    {
    case PF_RGBA6_Z24:
    case GX_PF_RGB565_Z16:
        for (std::uint32_t x = 0; x < n; ++x)
            out[x] = gxEfbRead(pixelFormat, row[x]);
        break;
    default:
    {
        // Alpha set on whole words: one operation a pixel, several pixels
        // an instruction.
        const std::uint32_t opaque = std::bit_cast<std::uint32_t>(GxColor{0, 0, 0, 255});
        typedef std::uint32_t Words4 __attribute__((vector_size(16)));
        std::uint32_t x = 0;
        for (; x + 4 <= n; x += 4)
        {
            Words4 four;
            std::memcpy(&four, row + x, sizeof four);
            four |= opaque;
            std::memcpy(static_cast<void*>(out + x), &four, sizeof four);
        }
        for (; x < n; ++x)
            out[x] = std::bit_cast<GxColor>(std::bit_cast<std::uint32_t>(row[x]) | opaque);
        break;
    }
    }
    for (std::uint32_t x = n; x < count; ++x)
        out[x] = out[n - 1];
}
} // namespace

void gxCopyEfbToXfb(const GxState& s, GxEfb& efb, std::uint8_t* xfb, bool clear)
{
    const Rect src = clampRect(s.dispCopySource);
    const std::uint32_t stride = (s.dispCopyWidth + 15u) / 16u * 16u;
    const std::uint32_t step = gxDispCopyYStep(s.dispCopyYScale);
    const std::uint32_t lines =
        std::min(gxDispCopyLineCount(src.bottom - src.top, s.dispCopyYScale), s.dispCopyLines);
    const std::uint32_t width = std::min(src.right - src.left, stride);
    if (xfb && width > 0 && lines > 0)
    {
        // The filter's weights for the line above, the line and the line below.
        std::uint32_t w[3] = {0, 64, 0};
        if (s.copyVerticalFilterOn)
        {
            const std::uint8_t* v = s.copyVerticalFilter;
            w[0] = v[0] + v[1];
            w[1] = v[2] + v[3] + v[4];
            w[2] = v[5] + v[6];
        }
        const std::uint8_t* gamma = gammaTable(s.copyGamma);
        // Without the filter ((64 c + 32) / 64 is c) and with a gamma that
        // changes nothing, each line is its source line as it stands.
        bool sameGamma = true;
        for (std::uint32_t v = 0; v < 256 && sameGamma; ++v)
            sameGamma = gamma[v] == v;
        const bool unfiltered = sameGamma && w[0] == 0 && w[1] == 64 && w[2] == 0;
        // Each line is worked out alone, so the workers share the lines.
        gxRasterParallel(
            lines, width,
            [&](std::uint32_t first, std::uint32_t end)
            {
                // The three source lines read, and the filtered line (an odd last
                // pixel pairs with itself). On the worker's stack: the game's
                // heaps serve one thread, so workers take nothing from them.
                GxColor read[3][GxEfb::WIDTH + 1];
                GxColor filtered[GxEfb::WIDTH + 1];
                std::uint32_t readLine[3] = {~0u, ~0u, ~0u};
                for (std::uint32_t n = first; n < end; ++n)
                {
                    const std::uint32_t y = src.top + n * step / 256u;
                    const std::uint32_t rows[3] = {y > src.top && !unfiltered ? y - 1 : y, y,
                                                   y + 1 < src.bottom && !unfiltered ? y + 1 : y};
                    const GxColor* line[3];
                    int lineSlot[3] = {};
                    for (int i = 0; i < 3; ++i)
                    {
                        // A line read for the line before is not read again.
                        int slot = -1;
                        for (int k = 0; k < 3; ++k)
                            if (readLine[k] == rows[i])
                                slot = k;
                        if (slot < 0)
                        {
                            // The slot no row of this line uses.
                            for (int k = 0; k < 3 && slot < 0; ++k)
                                if (readLine[k] != rows[0] && readLine[k] != rows[1] &&
                                    readLine[k] != rows[2])
                                    slot = k;
                            readLine[slot] = rows[i];
                            readRow(s.pixelFormat,
                                    efb.color.data() + std::size_t(rows[i]) * GxEfb::WIDTH + src.left, width,
                                    width, read[slot]);
                        }
                        line[i] = read[slot];
                        lineSlot[i] = slot;
                    }
                    // An unfiltered line is converted from the line read.
                    GxColor* const pixels = unfiltered ? read[lineSlot[1]] : filtered;
                    // Each pixel is made whole and stored once (the video
                    // ignores its alpha); the weights are held where the
                    // pixels' bytes written cannot alias them.
                    const std::uint32_t w0 = w[0], w1 = w[1], w2 = w[2];
                    if (!unfiltered && sameGamma)
                        // The same sums with no table to look in, which
                        // the compiler can do several pixels at a time.
                        for (std::uint32_t x = 0; x < width; ++x)
                        {
                            const GxColor a = line[0][x], c = line[1][x], b = line[2][x];
                            GxColor f;
                            f.r = static_cast<std::uint8_t>(
                                std::min((w0 * a.r + w1 * c.r + w2 * b.r + 32u) >> 6, 255u));
                            f.g = static_cast<std::uint8_t>(
                                std::min((w0 * a.g + w1 * c.g + w2 * b.g + 32u) >> 6, 255u));
                            f.b = static_cast<std::uint8_t>(
                                std::min((w0 * a.b + w1 * c.b + w2 * b.b + 32u) >> 6, 255u));
                            filtered[x] = f;
                        }
                    else if (!unfiltered)
                        for (std::uint32_t x = 0; x < width; ++x)
                        {
                            const GxColor a = line[0][x], c = line[1][x], b = line[2][x];
                            GxColor f;
                            f.r = gamma[std::min((w0 * a.r + w1 * c.r + w2 * b.r + 32u) >> 6, 255u)];
                            f.g = gamma[std::min((w0 * a.g + w1 * c.g + w2 * b.g + 32u) >> 6, 255u)];
                            f.b = gamma[std::min((w0 * a.b + w1 * c.b + w2 * b.b + 32u) >> 6, 255u)];
                            filtered[x] = f;
                        }
                    pixels[width] = pixels[width - 1];
                    viRgbaLineToXfb(reinterpret_cast<const std::uint8_t*>(pixels), width,
                                    xfb + std::size_t(n) * stride * 2u);
                }
            });
    }
    if (clear)
        gxClearEfb(s, efb, s.dispCopySource);
}

void gxCopyEfbToTexture(const GxState& s, GxEfb& efb, void* dest, bool clear)
{
    const Rect src = clampRect(s.texCopySource);
    const std::uint32_t width = s.texCopyWidth, height = s.texCopyHeight, format = s.texCopyFormat;
    if (dest && width > 0 && height > 0 && src.right > src.left && src.bottom > src.top)
    {
        // Only the depth formats read the depth.
        const bool depthFormat =
            format == GX_TF_Z8 || format == GX_TF_Z16 || format == GX_TF_Z24X8 || (format & 0x30u) == 0x30u;
        const std::uint32_t box = s.texCopyMipmap ? 2u : 1u, n = box * box;
        const std::uint32_t sourceWidth = width * box, available = src.right - src.left;
        // Kept between copies, and never shrunk: a frame makes copies of
        // several sizes, and growing again would clear the room again.
        static thread_local std::vector<GxColor> colour;
        static thread_local std::vector<std::uint32_t> depth;
        const std::size_t pixels = std::size_t(width) * height;
        // An RGBA8 copy's colours are its decode for the draws that read it:
        // they are gathered straight into the decode kept for it, and the
        // bytes are written there too, each worker its own rows.
        GxCopyRoom room = format == GX_TF_RGBA8 ? gxCopyRoom(dest, width, height) : GxCopyRoom();
        if (!room.texels && colour.size() < pixels)
            colour.resize(pixels);
        if (depthFormat && depth.size() < pixels)
            depth.resize(pixels);
        // Each row of the copy is worked out alone, so the workers share
        // them (the kept buffers are this thread's).
        GxColor* const colourOut = room.texels ? room.texels : colour.data();
        std::uint32_t* const depthOut = depth.data();
        const auto gather = [&](std::uint32_t first, std::uint32_t end, GxColor* rows)
            {
                for (std::uint32_t y = first; y < end; ++y)
                {
                    // The box's source rows; past the rectangle, its edge pixels.
                    std::uint32_t sourceRows[2];
                    GxColor* out = colourOut + std::size_t(y) * width;
                    // A copy at full size reads its row straight into place.
                    for (std::uint32_t j = 0; j < box; ++j)
                    {
                        sourceRows[j] = std::min(src.top + y * box + j, src.bottom - 1);
                        readRow(s.pixelFormat,
                                efb.color.data() + std::size_t(sourceRows[j]) * GxEfb::WIDTH + src.left,
                                available, sourceWidth, box == 1 ? out : rows + std::size_t(j) * sourceWidth);
                    }
                    std::uint32_t column = 0;
                    if (box != 1)
                    {
#if defined(__SSE2__)
                        // Four texels at once: each channel's sums in 16-bit
                        // lanes, of the two rows and then of each pair of
                        // pixels side by side, rounded and divided by four.
                        const __m128i zero = _mm_setzero_si128(), two = _mm_set1_epi16(2);
                        const auto load = [](const GxColor* p)
                        { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
                        // Two texels from four pixels of each row.
                        const auto texels = [&](__m128i top, __m128i bottom)
                        {
                            const __m128i left = _mm_add_epi16(_mm_unpacklo_epi8(top, zero),
                                                               _mm_unpacklo_epi8(bottom, zero));
                            const __m128i right = _mm_add_epi16(_mm_unpackhi_epi8(top, zero),
                                                                _mm_unpackhi_epi8(bottom, zero));
                            const __m128i sum =
                                _mm_add_epi16(_mm_unpacklo_epi64(left, right), _mm_unpackhi_epi64(left, right));
                            return _mm_srli_epi16(_mm_add_epi16(sum, two), 2);
                        };
                        for (; column + 4 <= width; column += 4)
                        {
                            const GxColor* r0 = rows + 2 * column;
                            const GxColor* r1 = r0 + sourceWidth;
                            const __m128i four = _mm_packus_epi16(texels(load(r0), load(r1)),
                                                                  texels(load(r0 + 4), load(r1 + 4)));
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + column), four);
                        }
#endif
                    }
                    if (box != 1)
                        for (std::uint32_t x = column; x < width; ++x)
                        {
                            const GxColor* r0 = rows + 2 * x;
                            const GxColor* r1 = r0 + sourceWidth;
                            out[x].r =
                                static_cast<std::uint8_t>((r0[0].r + r0[1].r + r1[0].r + r1[1].r + 2) / 4);
                            out[x].g =
                                static_cast<std::uint8_t>((r0[0].g + r0[1].g + r1[0].g + r1[1].g + 2) / 4);
                            out[x].b =
                                static_cast<std::uint8_t>((r0[0].b + r0[1].b + r1[0].b + r1[1].b + 2) / 4);
                            out[x].a =
                                static_cast<std::uint8_t>((r0[0].a + r0[1].a + r1[0].a + r1[1].a + 2) / 4);
                        }
                    if (depthFormat)
                        for (std::uint32_t x = 0; x < width; ++x)
                        {
                            std::uint32_t sum = n / 2;
                            for (std::uint32_t j = 0; j < box; ++j)
                                for (std::uint32_t i = 0; i < box; ++i)
                                {
                                    const std::uint32_t ex = std::min(src.left + x * box + i, src.right - 1);
                                    sum += efb.depth[std::size_t(sourceRows[j]) * GxEfb::WIDTH + ex];
                                }
                            depthOut[std::size_t(y) * width + x] = sum / n;
                        }
                }
            };
        // Encoded a run of tile rows at a time: the tiles of rows y0 .. y1
        // (y0 on a tile's top) are the bytes from tile row y0's first tile.
        const GxTileShape tile = gxTileShape(format);
        const std::uint32_t across = tile.bytes ? (width + tile.width - 1) / tile.width : 0;
        const auto encode = [&](std::uint32_t first, std::uint32_t end)
        {
            const std::uint32_t y0 = first * tile.height;
            const std::uint32_t y1 = std::min(height, end * tile.height);
            const std::size_t at = std::size_t(y0) * width, byteAt = std::size_t(first) * across * tile.bytes;
            gxEncodeTexture(format, colourOut + at, depthFormat ? depthOut + at : nullptr, width, y1 - y0,
                            static_cast<std::uint8_t*>(dest) + byteAt, room.bytes ? room.bytes + byteAt : nullptr);
        };
        // The workers keep their rows on their own stacks (the game's heaps
        // serve one thread); a copy wider than that room is gathered here.
        // Each worker gathers and encodes its own tile rows.
        constexpr std::size_t WORKER_ROW_ROOM = 4096;
        const std::size_t rowsNeeded = std::size_t(sourceWidth) * box;
        if (rowsNeeded <= WORKER_ROW_ROOM && tile.bytes)
            gxRasterParallel((height + tile.height - 1) / tile.height, sourceWidth * box * tile.height,
                             [&](std::uint32_t first, std::uint32_t end)
                             {
                                 GxColor rows[WORKER_ROW_ROOM];
                                 gather(first * tile.height, std::min(height, end * tile.height), rows);
                                 encode(first, end);
                             });
        else
        {
            std::vector<GxColor> rows(rowsNeeded);
            gather(0, height, rows.data());
            if (!tile.bytes)
                gxEncodeTexture(format, colourOut, depthFormat ? depthOut : nullptr, width, height, dest);
            else
                encode(0, (height + tile.height - 1) / tile.height);
        }
        gxKeepCopyRoom(room);
    }
    if (clear)
        gxClearEfb(s, efb, s.texCopySource);
}

} // namespace pl
