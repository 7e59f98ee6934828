/*
 * Checks the colour type: named constants, conversion from bytes, comparison, arithmetic and
 * component access. Components are floats that are never clamped, and alpha is treated like the
 * other three. Results are compared exactly, which works because equality goes by bits, so a
 * change in rounding anywhere shows up as a failure.
 */
#include "engine/Math/kMath_Colour.h"

#include "kMath_TestSupport.h"

#include <cstdint>

TEST(kColour, DefaultIsOpaqueBlack)
{
    EXPECT_EQ(kColour(), kColour::BLACK);
    EXPECT_EQ(kColour(), kColour(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(kColour, StaticColours)
{
    struct Row
    {
        const char* name;
        const kColour& c;
        float r, g, b;
    };
    const Row rows[] = {
        {"WHITE", kColour::WHITE, 1, 1, 1},     {"BLACK", kColour::BLACK, 0, 0, 0},
        {"RED", kColour::RED, 1, 0, 0},         {"GREEN", kColour::GREEN, 0, 1, 0},
        {"BLUE", kColour::BLUE, 0, 0, 1},       {"YELLOW", kColour::YELLOW, 1, 1, 0},
        {"CYAN", kColour::CYAN, 0, 1, 1},       {"MAGENTA", kColour::MAGENTA, 1, 0, 1},
        {"GRAY", kColour::GRAY, 0.5f, 0.5f, 0.5f},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(r.c, kColour(r.r, r.g, r.b, 1.0f)) << r.name;
    }
}

TEST(kColour, BytesScaleByTheFloatReciprocalOf255)
{
    // The float nearest to 1/255, given by its bits so that the expected products do not depend on
    // how a division is rounded.
    const float step = std::bit_cast<float>(std::uint32_t{0x3B808081u});
    const kColour c(255u, 0u, 128u, 255u);
    EXPECT_EQ(c, kColour(1.0f, 0.0f, 128.0f * step, 1.0f));
    // Multiplying by 128 only raises the exponent by 7: 0x3B808081 + 0x03800000 = 0x3F008081.
    EXPECT_EQ(bitsOf(c.getBlueF()), 0x3F008081u);
    // Only the low byte of each value counts.
    EXPECT_EQ(kColour(0x1FFu, 0x100u, 0xABCDu, 0xFFFFFFFFu), kColour(255u, 0u, 0xCDu, 255u));
    // A 64-bit value is cut down the same way: its low byte is 0x80, so red is 128.
    EXPECT_EQ(kColour(std::uint64_t{0x1234500000080ull}, 0u, 0u, 1u), kColour(128u, 0u, 0u, 1u));
    for (int b = 0; b < 256; ++b)
    {
        const float f = kColour::byteToFloat(static_cast<unsigned char>(b));
        EXPECT_EQ(bitsOf(f), bitsOf(static_cast<float>(b) * step)) << b;
        EXPECT_GE(f, 0.0f);
        EXPECT_LE(f, 1.0f);
    }
    EXPECT_EQ(kColour::byteToFloat(255), 1.0f);
    kColour s;
    s.setB(255, 0, 128, 51);
    EXPECT_EQ(s, kColour(255u, 0u, 128u, 51u));
    // Signed integer arguments stay floats.
    EXPECT_EQ(kColour(1, 0, 0, 1), kColour::RED);
}

// Differs from float comparison in two ways: 0 and -0 are unequal, and a NaN equals a NaN with the
// same bits.
TEST(kColour, EqualityIsBitwise)
{
    EXPECT_NE(kColour(0.0f, 0.0f, 0.0f, 1.0f), kColour(-0.0f, 0.0f, 0.0f, 1.0f));
    const float nan = std::nanf("");
    EXPECT_EQ(kColour(nan, 0.0f, 0.0f, 1.0f), kColour(nan, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(kColour::RED != kColour::RED);
    EXPECT_TRUE(kColour::RED != kColour::GREEN);
}

TEST(kColour, ArithmeticIsUnclampedAndIncludesAlpha)
{
    const kColour a(0.75f, 0.5f, 0.0f, 1.0f);
    const kColour b(0.5f, 0.75f, 0.25f, 0.5f);
    // Alpha is added as well, 1 + 0.5 = 1.5, and stays above 1.
    EXPECT_EQ(a + b, kColour(1.25f, 1.25f, 0.25f, 1.5f));
    EXPECT_EQ(a - b, kColour(0.25f, -0.25f, -0.25f, 0.5f));
    EXPECT_EQ(a * 4.0f, kColour(3.0f, 2.0f, 0.0f, 4.0f));
}

TEST(kColour, AccessorsAndVectorForm)
{
    kColour c(kVectorF3(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(c, kColour(0.1f, 0.2f, 0.3f, 1.0f));
    c.setRedF(0.4f);
    c.setGreenF(0.5f);
    c.setBlueF(0.6f);
    c.setAlphaF(0.7f);
    EXPECT_EQ(c.getRedF(), 0.4f);
    EXPECT_EQ(c.getGreenF(), 0.5f);
    EXPECT_EQ(c.getBlueF(), 0.6f);
    EXPECT_EQ(c.getAlphaF(), 0.7f);
    EXPECT_EQ(c[0], 0.4f);
    EXPECT_EQ(c[1], 0.5f);
    EXPECT_EQ(c[2], 0.6f);
    EXPECT_EQ(c[3], 0.7f);
    c.setF(2.0f, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(c, kColour(2.0f, -1.0f, 0.0f, 0.0f)) << "never clamped";
    kColour d;
    d = c;
    EXPECT_EQ(d, c);
}
