// The movie pictures' decoder: a picture built by hand whose pixels follow
// from the JFIF formulas, every kind of damage refused with its offset, and
// the movie maker's encoder read back within what its quantisation allows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Movie/plMovie_Jpeg.h"
#include "tools/thp/thpJpeg.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

// Bits written as text ('0' and '1'), packed high bit first, padded with
// ones and stuffed (0xFF 0x00) as coded data is.
Bytes pack(const std::string& bits)
{
    Bytes out;
    std::uint32_t byte = 0, count = 0;
    auto push = [&]
    {
        out.push_back(static_cast<std::uint8_t>(byte));
        if (byte == 0xFF)
            out.push_back(0x00);
        byte = 0;
        count = 0;
    };
    for (const char c : bits)
    {
        byte = (byte << 1) | (c == '1' ? 1u : 0u);
        if (++count == 8)
            push();
    }
    if (count)
    {
        while (count < 8)
        {
            byte = (byte << 1) | 1u;
            ++count;
        }
        push();
    }
    return out;
}

// One 16 x 16 MCU, every block a DC term alone. Quantisation step 8
// everywhere; the DC table codes categories 6, 7 and 8 as 00, 01 and 10;
// the AC table has the end of block alone, as 0.
//   Y  16 (top left)  DC -896 -> -112, difference -112: 01 + 0001111 (-112 + 127 = 15)
//   Y 235 (top right) DC  856 ->  107, difference  219: 10 + 11011011
//   Y 128 (bottom l.) DC    0 ->    0, difference -107: 01 + 0010100 (-107 + 127 = 20)
//   Y  64 (bottom r.) DC -512 ->  -64, difference  -64: 01 + 0111111 (-64 + 127 = 63)
//   Cb 90             DC -304 ->  -38, difference  -38: 00 + 011001 (-38 + 63 = 25)
//   Cr 200            DC  576 ->   72, difference   72: 01 + 1001000
// each followed by the end of block (0).
const std::string MCU_BITS = "01" "0001111" "0"
                             "10" "11011011" "0"
                             "01" "0010100" "0"
                             "01" "0111111" "0"
                             "00" "011001" "0"
                             "01" "1001000" "0";

// The picture's segments and where each starts.
constexpr std::size_t DQT_AT = 2;
constexpr std::size_t SOF_AT = DQT_AT + 69;
constexpr std::size_t DHT_AT = SOF_AT + 19;
constexpr std::size_t SOS_AT = DHT_AT + 42;
constexpr std::size_t DATA_AT = SOS_AT + 14;

// width is 16, or 32 for two MCUs (with restart, a restart marker between
// them).
Bytes picture(std::uint16_t width = 16, bool restart = false)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    b.insert(b.end(), 64, 8);
    const Bytes sof = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, static_cast<std::uint8_t>(width >> 8),
                       static_cast<std::uint8_t>(width), 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x00, 0x03, 0x11, 0x00};
    b.insert(b.end(), sof.begin(), sof.end());
    Bytes dht = {0xFF, 0xC4, 0x00, 0x28, 0x00, 0, 3};
    dht.insert(dht.end(), 14, 0);
    dht.insert(dht.end(), {6, 7, 8, 0x10, 1});
    dht.insert(dht.end(), 15, 0);
    dht.push_back(0x00);
    b.insert(b.end(), dht.begin(), dht.end());
    if (restart)
        b.insert(b.end(), {0xFF, 0xDD, 0x00, 0x04, 0x00, 0x01});
    b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x00, 0x3F, 0x00});
    // The two-MCU picture is made with a restart between them, which
    // resets the predictors: the second MCU's bits are the first's.
    const Bytes mcu = pack(MCU_BITS);
    b.insert(b.end(), mcu.begin(), mcu.end());
    if (width == 32)
    {
        b.insert(b.end(), {0xFF, 0xD0});
        b.insert(b.end(), mcu.begin(), mcu.end());
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

struct Rgb
{
    int r, g, b;
};

Rgb at(const Bytes& rgb, std::uint32_t width, std::uint32_t x, std::uint32_t y)
{
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// R = Y + 1.402 (Cr - 128), G = Y - 0.344136 (Cb - 128) - 0.714136 (Cr -
// 128), B = Y + 1.772 (Cb - 128) with Cb 90 and Cr 200: R = Y + 100.944,
// G = Y - 38.341, B = Y - 67.336, rounded and clamped.
struct Quadrant
{
    std::uint32_t x, y;
    Rgb expected;
};
const Quadrant QUADRANTS[] = {
    {0, 0, {117, 0, 0}},      // Y 16
    {8, 0, {255, 197, 168}},  // Y 235
    {0, 8, {229, 90, 61}},    // Y 128
    {8, 8, {165, 26, 0}},     // Y 64
};

TEST(MoviePicture, FlatBlocksGiveTheColoursOfTheJfifFormulas)
{
    for (const std::uint16_t width : {16, 32})
    {
        SCOPED_TRACE(width);
        const Bytes file = picture(width, width == 32);
        Bytes rgb(static_cast<std::size_t>(width) * 16 * 3);
        pl::MovieError error;
        ASSERT_TRUE(pl::movieDecodePicture(file.data(), file.size(), width, 16, rgb.data(), error))
            << error.offset << ": " << error.message;
        for (const Quadrant& q : QUADRANTS)
            for (std::uint32_t mcu = 0; mcu < width / 16u; ++mcu)
                for (const std::uint32_t corner : {0u, 7u})
                {
                    const Rgb got = at(rgb, width, mcu * 16 + q.x + corner, q.y + corner);
                    EXPECT_EQ(got.r, q.expected.r) << q.x << "," << q.y << " mcu " << mcu;
                    EXPECT_EQ(got.g, q.expected.g) << q.x << "," << q.y << " mcu " << mcu;
                    EXPECT_EQ(got.b, q.expected.b) << q.x << "," << q.y << " mcu " << mcu;
                }
    }
}

// The offset of a picture's last two bytes (its end of image).
constexpr std::uint32_t AT_END = 0xFFFFFFFFu;

struct Damage
{
    const char* what;
    Bytes (*make)();
    std::uint32_t width;
    std::uint32_t offset;
    const char* says;
};

Bytes with(std::size_t at, std::initializer_list<std::uint8_t> bytes, Bytes b = picture())
{
    std::size_t i = at;
    for (const std::uint8_t v : bytes)
        b[i++] = v;
    return b;
}

const Damage DAMAGES[] = {
    {"no start of image", [] { return with(0, {0x00}); }, 16, 0, "start of image"},
    {"progressive frame", [] { return with(SOF_AT + 1, {0xC2}); }, 16, SOF_AT, "not baseline"},
    {"12-bit samples", [] { return with(SOF_AT + 4, {12}); }, 16, SOF_AT + 4, "12-bit"},
    {"luma sampled 1x1", [] { return with(SOF_AT + 11, {0x11}); }, 16, SOF_AT + 11, "sampled 1x1"},
    {"two components", [] { return with(SOF_AT + 9, {2}); }, 16, SOF_AT + 9, "2 components"},
    {"another size", [] { return picture(); }, 32, SOF_AT + 5, "16x16"},
    {"16-bit quantisation", [] { return with(DQT_AT + 4, {0x10}); }, 16, DQT_AT + 4, "16-bit"},
    {"quantisation step 0", [] { return with(DQT_AT + 5, {0}); }, 16, DQT_AT + 5, "step of 0"},
    {"too many short codes", [] { return with(DHT_AT + 5, {3}); }, 16, DHT_AT + 5, "more codes"},
    {"AC table never defined", [] { return with(DHT_AT + 24, {0x11}); }, 16, SOS_AT + 6, "AC Huffman table 0"},
    {"spectral selection", [] { return with(SOS_AT + 11, {1}); }, 16, SOS_AT + 11, "progressive"},
    {"segment past the end",
     []
     {
         Bytes b = picture();
         b.resize(SOF_AT + 10);
         return b;
     },
     16, SOF_AT + 2, "past the picture's end"},
    {"coded data cut short",
     []
     {
         Bytes b = picture();
         b.resize(DATA_AT + 3);
         return b;
     },
     16, DATA_AT + 3, "ends early"},
    {"a marker inside the coded data", [] { return with(DATA_AT + 2, {0xFF, 0xD9}); }, 16, DATA_AT + 2,
     "marker 0xFFD9"},
    {"no end of image",
     []
     {
         Bytes b = picture();
         b[b.size() - 1] = 0x00;
         return b;
     },
     16, AT_END, "end of the picture"},
    {"restart marker missing",
     []
     {
         Bytes b = picture(32, true);
         // The marker between the MCUs: after the restart interval's 6
         // bytes and the first MCU's 60 bits (8 bytes).
         b[DATA_AT + 6 + 8 + 1] = 0xD3;
         return b;
     },
     32, DATA_AT + 6 + 8, "restart marker 0"},
};

TEST(MoviePicture, DamagedPicturesAreRefusedWithTheOffset)
{
    for (const Damage& d : DAMAGES)
    {
        SCOPED_TRACE(d.what);
        const Bytes file = d.make();
        Bytes rgb(static_cast<std::size_t>(d.width) * 16 * 3);
        pl::MovieError error;
        ASSERT_FALSE(pl::movieDecodePicture(file.data(), file.size(), d.width, 16, rgb.data(), error));
        const std::uint32_t offset = d.offset != AT_END ? d.offset : static_cast<std::uint32_t>(file.size() - 2);
        EXPECT_EQ(error.offset, offset) << error.message;
        EXPECT_NE(std::string(error.message).find(d.says), std::string::npos) << error.message;
    }
}

// A picture whose colour is the same over each 2 x 2 pixels (so that the
// chroma's subsampling loses nothing) and changes from one 2 x 2 cell to
// the next: every block full of AC terms. With a uniform step q each
// coefficient is off by at most q / 2 and the DCT is orthonormal, so a
// component's mean squared error over a block is at most (q / 2)^2 and no
// sample is off by more than 4q; the decoder's rounding of each component
// adds half a level. Through the JFIF formulas the largest weight on a
// chroma component is 1.772 (blue's on Cb), so a channel's RMS error is at
// most (q_Y / 2 + 0.5) + 1.772 (q_C / 2 + 0.5) and no pixel's is more than
// (4 q_Y + 0.5) + 1.772 (4 q_C + 0.5).
TEST(MoviePicture, TheMakersPicturesComeBackWithinTheirQuantisation)
{
    constexpr std::uint32_t W = 48, H = 32;
    Bytes original(W * H * 3);
    std::uint32_t seed = 12345;
    std::vector<std::uint8_t> cells((W / 2) * (H / 2) * 3);
    for (auto& c : cells)
    {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<std::uint8_t>(48 + (seed >> 16) % 160);
    }
    for (std::uint32_t y = 0; y < H; ++y)
        for (std::uint32_t x = 0; x < W; ++x)
            for (int c = 0; c < 3; ++c)
                original[(y * W + x) * 3 + c] = cells[((y / 2) * (W / 2) + x / 2) * 3 + c];
    const Bytes file = thp::encodeJpeg(original.data(), W, H);
    Bytes decoded(W * H * 3);
    pl::MovieError error;
    ASSERT_TRUE(pl::movieDecodePicture(file.data(), file.size(), W, H, decoded.data(), error))
        << error.offset << ": " << error.message;

    const double qy = thp::JPEG_LUMA_STEP, qc = thp::JPEG_CHROMA_STEP;
    const double rmsBound = (qy / 2 + 0.5) + 1.772 * (qc / 2 + 0.5);
    const double maxBound = (4 * qy + 0.5) + 1.772 * (4 * qc + 0.5);
    for (int c = 0; c < 3; ++c)
    {
        double squares = 0, worst = 0;
        for (std::uint32_t i = 0; i < W * H; ++i)
        {
            const double e = std::abs(static_cast<double>(decoded[i * 3 + c]) - original[i * 3 + c]);
            squares += e * e;
            worst = std::max(worst, e);
        }
        EXPECT_LE(std::sqrt(squares / (W * H)), rmsBound) << "channel " << c;
        EXPECT_LE(worst, maxBound) << "channel " << c;
    }
}

} // namespace
