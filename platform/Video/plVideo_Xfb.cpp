#include "platform/Video/plVideo_Xfb.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

void viRgbaLineToXfb(const std::uint8_t* rgba, std::uint32_t width, std::uint8_t* out)
{
    std::uint32_t x = 0;
#if defined(__SSE2__)
    // Four pixels at once. Each sum is made whole in 32-bit lanes from
    // 16-bit products: a coefficient k as 128 k1 + k0 (0 <= k0 < 128), the
    // channel times 128 taken k1 times and the channel k0 times. The sum N
    // divided by 255000 is N / 8 (below 2^23, so exact as a float) divided
    // by 31875, whose float quotient is never within rounding of a whole
    // number it is not above (it stays below 256, where a float's rounding
    // is under 1 / 65536, and a quotient's fraction is at least 1 / 31875).
    struct Lanes
    {
        __m128i high, low, base;
    };
    const auto lanes = [](const ViSum& s)
    {
        const auto high = [](std::int32_t k)
        { return static_cast<short>(k >= 0 ? k / 128 : -((-k + 127) / 128)); };
        const auto low = [&high](std::int32_t k) { return static_cast<short>(k - 128 * high(k)); };
        return Lanes{_mm_setr_epi16(high(s.r), high(s.g), high(s.b), 0, high(s.r), high(s.g), high(s.b), 0),
                     _mm_setr_epi16(low(s.r), low(s.g), low(s.b), 0, low(s.r), low(s.g), low(s.b), 0),
                     _mm_set1_epi32(s.base)};
    };
    const Lanes sums[3] = {lanes(VI_Y_SUM), lanes(VI_CB_SUM), lanes(VI_CR_SUM)};
    const __m128i zero = _mm_setzero_si128();
    const __m128 divisor = _mm_set1_ps(static_cast<float>(VI_ONE / 8));
    for (; x + 4 <= width; x += 4, out += 8)
    {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * x));
        // Pixels 0 and 1, then 2 and 3, each as red, green, blue, other.
        const __m128i first = _mm_unpacklo_epi8(pixels, zero), second = _mm_unpackhi_epi8(pixels, zero);
        __m128i c[3]; // the four pixels' luma, blue and red differences
        for (int k = 0; k < 3; ++k)
        {
            const Lanes& l = sums[k];
            // Per pixel the red-green part and the blue part of the sum.
            const __m128 a = _mm_castsi128_ps(_mm_add_epi32(_mm_madd_epi16(_mm_slli_epi16(first, 7), l.high),
                                                            _mm_madd_epi16(first, l.low)));
            const __m128 b = _mm_castsi128_ps(_mm_add_epi32(_mm_madd_epi16(_mm_slli_epi16(second, 7), l.high),
                                                            _mm_madd_epi16(second, l.low)));
            const __m128i n =
                _mm_add_epi32(_mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                            _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)))),
                              l.base);
            c[k] = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_srli_epi32(n, 3)), divisor));
        }
        // The four pixels' eight bytes made here and stored at once: luma,
        // then a pair's blue (after its first) or red (after its second)
        // difference, each the pair's mean rounded up (all are 0..255).
        const __m128i one = _mm_set1_epi32(1);
        const __m128i blue = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(c[1], _mm_shuffle_epi32(c[1], _MM_SHUFFLE(2, 3, 0, 1))), one), 1);
        const __m128i red = _mm_srli_epi32(
            _mm_add_epi32(_mm_add_epi32(c[2], _mm_shuffle_epi32(c[2], _MM_SHUFFLE(2, 3, 0, 1))), one), 1);
        // Blue 0, blue 2, red 0, red 2, then as blue, red, blue, red.
        const __m128i means = _mm_shuffle_epi32(
            _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(blue), _mm_castsi128_ps(red), _MM_SHUFFLE(2, 0, 2, 0))),
            _MM_SHUFFLE(3, 1, 2, 0));
        // Each pixel's two bytes as a 16-bit word: packed with signed
        // saturation after moving them into its range, and moved back.
        const __m128i half = _mm_set1_epi32(0x8000);
        const __m128i words = _mm_sub_epi32(_mm_or_si128(c[0], _mm_slli_epi32(means, 8)), half);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                         _mm_add_epi16(_mm_packs_epi32(words, words), _mm_set1_epi16(-0x8000)));
    }
#endif
    for (; x < width; x += 2, out += 4)
    {
        const std::uint8_t* p = rgba + 4 * x;
        const ViYCbCr a = viRgbToYCbCr(p[0], p[1], p[2]);
        const ViYCbCr b = viRgbToYCbCr(p[4], p[5], p[6]);
        out[0] = a.y;
        out[1] = static_cast<std::uint8_t>((a.cb + b.cb + 1) / 2);
        out[2] = b.y;
        out[3] = static_cast<std::uint8_t>((a.cr + b.cr + 1) / 2);
    }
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
