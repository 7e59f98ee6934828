#pragma once
// A small baseline JPEG encoder for the movie maker: an RGB picture in, the
// picture format of platform/Movie/plMovie_Jpeg.h out (YCbCr 2x2/1x1/1x1,
// one quantisation table for luma and one for chroma, every step the same,
// one DC and one AC Huffman table shared by the three components).
//
// The Huffman tables are fixed and favour flat pictures, which is what the
// movie maker draws: a DC difference of 0 and the end of block take two bits
// each, every other DC category five bits and every other AC symbol nine.
// With a uniform step q, each coefficient is off by at most q / 2; the DCT
// being orthonormal, the mean squared error of a block's samples is at most
// (q / 2)^2, and no sample is off by more than 4q (plus rounding).
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/Movie/plMovie_Jpeg.h"

namespace thp
{

constexpr std::uint8_t JPEG_LUMA_STEP = 4;
constexpr std::uint8_t JPEG_CHROMA_STEP = 8;

namespace jpeg
{

constexpr const std::uint8_t (&ZIGZAG)[64] = pl::MOVIE_JPEG_ZIGZAG;

// One Huffman table: the code of each symbol, and the segment's counts and
// symbols. Symbols are given shortest first; their codes follow the
// canonical order.
struct Table
{
    std::uint8_t counts[16] = {};
    std::vector<std::uint8_t> symbols;
    std::uint16_t code[256] = {};
    std::uint8_t length[256] = {};

    void add(std::uint8_t symbol, std::uint8_t bits)
    {
        ++counts[bits - 1];
        symbols.push_back(symbol);
        length[symbol] = bits;
    }
    void assign()
    {
        std::uint32_t c = 0;
        std::size_t i = 0;
        for (std::uint32_t l = 1; l <= 16; ++l)
        {
            for (std::uint32_t n = 0; n < counts[l - 1]; ++n)
                code[symbols[i++]] = static_cast<std::uint16_t>(c++);
            c <<= 1;
        }
    }
};

inline Table dcTable()
{
    Table t;
    t.add(0, 2);
    for (std::uint8_t s = 1; s <= 11; ++s)
        t.add(s, 5);
    t.assign();
    return t;
}

inline Table acTable()
{
    Table t;
    t.add(0x00, 2);
    for (std::uint32_t run = 0; run < 16; ++run)
        for (std::uint32_t category = 1; category <= 10; ++category)
            t.add(static_cast<std::uint8_t>(run << 4 | category), 9);
    t.add(0xF0, 9);
    t.assign();
    return t;
}

struct BitWriter
{
    std::vector<std::uint8_t>& out;
    std::uint32_t bits = 0;
    std::uint32_t count = 0;

    void put(std::uint32_t value, std::uint32_t n)
    {
        for (std::uint32_t i = n; i-- > 0;)
        {
            bits = (bits << 1) | ((value >> i) & 1u);
            if (++count == 8)
            {
                out.push_back(static_cast<std::uint8_t>(bits));
                if (bits == 0xFF)
                    out.push_back(0x00);
                bits = 0;
                count = 0;
            }
        }
    }
    void flush()
    {
        while (count != 0)
            put(1, 1);
    }
};

inline std::uint32_t category(std::int32_t v)
{
    std::uint32_t a = static_cast<std::uint32_t>(v < 0 ? -v : v);
    std::uint32_t c = 0;
    while (a)
    {
        ++c;
        a >>= 1;
    }
    return c;
}

inline std::uint32_t extraBits(std::int32_t v, std::uint32_t c)
{
    return v < 0 ? static_cast<std::uint32_t>(v + (1 << c) - 1) : static_cast<std::uint32_t>(v);
}

// The forward DCT of 8x8 samples (already level-shifted), quantised, in
// row order.
inline void forward(const float* samples, std::uint8_t step, std::int32_t* out)
{
    bool flat = true;
    for (int i = 1; i < 64 && flat; ++i)
        flat = samples[i] == samples[0];
    if (flat)
    {
        // Only the DC term: 8 times the sample.
        for (int i = 0; i < 64; ++i)
            out[i] = 0;
        out[0] = static_cast<std::int32_t>(std::lround(8.0 * samples[0] / step));
        return;
    }
    // cosines[u][x] = C(u) / 2 * cos((2x + 1) u pi / 16)
    struct Cosines
    {
        double c[64];
        Cosines()
        {
            for (int u = 0; u < 8; ++u)
                for (int x = 0; x < 8; ++x)
                    c[u * 8 + x] = (u == 0 ? std::sqrt(0.5) : 1.0) / 2.0 *
                                   std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16.0);
        }
    };
    static const Cosines table;
    const double* cosines = table.c;
    double rows[64];
    for (int y = 0; y < 8; ++y)
        for (int u = 0; u < 8; ++u)
        {
            double s = 0.0;
            for (int x = 0; x < 8; ++x)
                s += cosines[u * 8 + x] * samples[y * 8 + x];
            rows[y * 8 + u] = s;
        }
    for (int u = 0; u < 8; ++u)
        for (int v = 0; v < 8; ++v)
        {
            double s = 0.0;
            for (int y = 0; y < 8; ++y)
                s += cosines[v * 8 + y] * rows[y * 8 + u];
            out[v * 8 + u] = static_cast<std::int32_t>(std::lround(s / step));
        }
}

inline void encodeBlock(BitWriter& w, const Table& dc, const Table& ac, const std::int32_t* q,
                        std::int32_t& predictor)
{
    const std::int32_t diff = q[0] - predictor;
    predictor = q[0];
    std::uint32_t c = category(diff);
    w.put(dc.code[c], dc.length[c]);
    w.put(extraBits(diff, c), c);
    std::uint32_t run = 0;
    for (std::uint32_t k = 1; k < 64; ++k)
    {
        const std::int32_t v = q[ZIGZAG[k]];
        if (v == 0)
        {
            ++run;
            continue;
        }
        while (run >= 16)
        {
            w.put(ac.code[0xF0], ac.length[0xF0]);
            run -= 16;
        }
        c = category(v);
        const auto symbol = static_cast<std::uint8_t>(run << 4 | c);
        w.put(ac.code[symbol], ac.length[symbol]);
        w.put(extraBits(v, c), c);
        run = 0;
    }
    if (run > 0)
        w.put(ac.code[0x00], ac.length[0x00]);
}

inline void segment(std::vector<std::uint8_t>& out, std::uint8_t marker, const std::vector<std::uint8_t>& body)
{
    const std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    out.insert(out.end(), body.begin(), body.end());
}

inline void huffmanBody(std::vector<std::uint8_t>& body, std::uint8_t classAndNumber, const Table& t)
{
    body.push_back(classAndNumber);
    body.insert(body.end(), t.counts, t.counts + 16);
    body.insert(body.end(), t.symbols.begin(), t.symbols.end());
}

} // namespace jpeg

// rgb: width x height pixels, three bytes each, rows top to bottom.
inline std::vector<std::uint8_t> encodeJpeg(const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height)
{
    using namespace jpeg;
    static const Table dc = dcTable();
    static const Table ac = acTable();
    std::vector<std::uint8_t> out = {0xFF, 0xD8};
    std::vector<std::uint8_t> body;
    for (std::uint8_t t = 0; t < 2; ++t)
    {
        body.push_back(t);
        body.insert(body.end(), 64, t == 0 ? JPEG_LUMA_STEP : JPEG_CHROMA_STEP);
    }
    segment(out, 0xDB, body);
    body = {8,
            static_cast<std::uint8_t>(height >> 8),
            static_cast<std::uint8_t>(height),
            static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(width),
            3,
            1,
            0x22,
            0,
            2,
            0x11,
            1,
            3,
            0x11,
            1};
    segment(out, 0xC0, body);
    body.clear();
    huffmanBody(body, 0x00, dc);
    huffmanBody(body, 0x10, ac);
    segment(out, 0xC4, body);
    segment(out, 0xDA, {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0});

    // The picture's planes over whole MCUs, edge pixels repeated: luma at
    // full size, chroma averaged over each 2 x 2 pixels.
    const std::uint32_t mcusX = (width + 15) / 16, mcusY = (height + 15) / 16;
    const std::uint32_t pw = mcusX * 16, ph = mcusY * 16;
    std::vector<float> ys(static_cast<std::size_t>(pw) * ph), cbs(ys.size() / 4), crs(ys.size() / 4);
    for (std::uint32_t y = 0; y < ph; ++y)
        for (std::uint32_t x = 0; x < pw; ++x)
        {
            const std::uint8_t* p =
                rgb + (static_cast<std::size_t>(y < height ? y : height - 1) * width + (x < width ? x : width - 1)) * 3;
            const float r = p[0], g = p[1], b = p[2];
            ys[static_cast<std::size_t>(y) * pw + x] = 0.299f * r + 0.587f * g + 0.114f * b;
            const std::size_t c = static_cast<std::size_t>(y / 2) * (pw / 2) + x / 2;
            cbs[c] += (-0.168736f * r - 0.331264f * g + 0.5f * b) / 4.0f;
            crs[c] += (0.5f * r - 0.418688f * g - 0.081312f * b) / 4.0f;
        }

    BitWriter w{out};
    std::int32_t predictors[3] = {};
    float samples[64];
    std::int32_t q[64];
    for (std::uint32_t my = 0; my < mcusY; ++my)
        for (std::uint32_t mx = 0; mx < mcusX; ++mx)
        {
            for (std::uint32_t b = 0; b < 4; ++b)
            {
                const std::size_t origin = static_cast<std::size_t>(my * 16 + (b / 2) * 8) * pw + mx * 16 + (b % 2) * 8;
                for (std::uint32_t i = 0; i < 64; ++i)
                    samples[i] = ys[origin + (i / 8) * pw + i % 8] - 128.0f;
                forward(samples, JPEG_LUMA_STEP, q);
                encodeBlock(w, dc, ac, q, predictors[0]);
            }
            for (int c = 0; c < 2; ++c)
            {
                const std::vector<float>& plane = c == 0 ? cbs : crs;
                const std::size_t origin = static_cast<std::size_t>(my * 8) * (pw / 2) + mx * 8;
                for (std::uint32_t i = 0; i < 64; ++i)
                    samples[i] = plane[origin + (i / 8) * (pw / 2) + i % 8];
                forward(samples, JPEG_CHROMA_STEP, q);
                encodeBlock(w, dc, ac, q, predictors[1 + c]);
            }
        }
    w.flush();
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

} // namespace thp
