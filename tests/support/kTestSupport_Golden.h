#pragma once
// Golden images: a picture the graphics processor made (a rectangle of the
// embedded frame buffer, or an external frame buffer as the television shows
// it) reduced to its RGB bytes, then checked against a stored hash or
// against a picture the test builds by hand. A picture that does not match
// is kept as a PNG file in golden-failures/ under the folder the test runs
// in (ctest runs them in the build folder's tests/), named after the check,
// beside the expected picture when there is one, so the change can be looked
// at before a hash is updated.
//
//   EXPECT_TRUE(kGoldenMatches("flat_triangle", kGoldenFromEfb(pl::gxEfb(), 0, 0, 32, 32),
//                              0x0123456789abcdefull));
//
// A new hash is taken from the failure message only after the kept picture
// has been looked at and found right.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Video/plVideo_Png.h"
#include "platform/Video/plVideo_Xfb.h"

struct kGoldenImage
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgb; // three bytes a pixel, row after row

    kGoldenImage() = default;
    kGoldenImage(std::uint32_t w, std::uint32_t h) : width(w), height(h), rgb(std::size_t(w) * h * 3, 0) {}

    std::uint8_t* at(std::uint32_t x, std::uint32_t y)
    {
        return rgb.data() + (std::size_t(y) * width + x) * 3;
    }
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const
    {
        return rgb.data() + (std::size_t(y) * width + x) * 3;
    }
    void set(std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::uint8_t* p = at(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
    // Every pixel of a rectangle one colour.
    void fill(std::uint32_t left, std::uint32_t top, std::uint32_t w, std::uint32_t h, std::uint8_t r,
              std::uint8_t g, std::uint8_t b)
    {
        for (std::uint32_t y = top; y < top + h && y < height; ++y)
            for (std::uint32_t x = left; x < left + w && x < width; ++x)
                set(x, y, r, g, b);
    }
};

// A rectangle of the embedded frame buffer, as its colours' red, green and
// blue (alpha is left out; a test that cares about it looks at it itself).
inline kGoldenImage kGoldenFromEfb(const pl::GxEfb& efb, std::uint32_t left, std::uint32_t top,
                                   std::uint32_t width, std::uint32_t height)
{
    kGoldenImage image(width, height);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint32_t ex = left + x, ey = top + y;
            if (ex >= pl::GxEfb::WIDTH || ey >= pl::GxEfb::HEIGHT)
                continue;
            const pl::GxColor c = efb.color[std::size_t(ey) * pl::GxEfb::WIDTH + ex];
            image.set(x, y, c.r, c.g, c.b);
        }
    return image;
}

// An external frame buffer of `width` pixels a line (each line takes the
// width rounded up to 16 pixels, as a display copy lays it out) and `lines`
// lines, as RGB; each pixel takes the colour difference of its pair.
inline kGoldenImage kGoldenFromXfb(const std::uint8_t* xfb, std::uint32_t width = pl::VI_XFB_WIDTH,
                                   std::uint32_t lines = pl::VI_XFB_HEIGHT)
{
    kGoldenImage image(width, lines);
    const std::uint32_t stride = (width + 15u) / 16u * 16u * 2u;
    for (std::uint32_t y = 0; y < lines; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* pair = xfb + std::size_t(y) * stride + (x / 2u) * 4u;
            std::uint8_t* p = image.at(x, y);
            pl::viYCbCrToRgb({pair[(x & 1u) * 2u], pair[1], pair[3]}, p[0], p[1], p[2]);
        }
    return image;
}

// FNV-1a over the size and the RGB bytes.
inline std::uint64_t kGoldenHash(const kGoldenImage& image)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto add = [&h](std::uint8_t byte)
    {
        h ^= byte;
        h *= 0x100000001b3ull;
    };
    for (int i = 0; i < 4; ++i)
        add(static_cast<std::uint8_t>(image.width >> (8 * i)));
    for (int i = 0; i < 4; ++i)
        add(static_cast<std::uint8_t>(image.height >> (8 * i)));
    for (std::uint8_t b : image.rgb)
        add(b);
    return h;
}

// Keeps a picture as golden-failures/<name>.png; answers the path, or a
// note saying why it could not be kept.
inline std::string kGoldenKeep(const std::string& name, const kGoldenImage& image)
{
    std::error_code ec;
    std::filesystem::create_directories("golden-failures", ec);
    const std::string path =
        (std::filesystem::current_path(ec) / "golden-failures" / (name + ".png")).string();
    std::string error;
    if (image.width == 0 || image.height == 0)
        return "(an empty picture, not kept)";
    if (!pl::viWritePngRgb(path.c_str(), image.rgb.data(), image.width, image.height, error))
        return "(not kept: " + error + ")";
    return path;
}

inline std::string kGoldenHex(std::uint64_t hash)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", hash);
    return text;
}

// The picture's hash against the stored one.
inline ::testing::AssertionResult kGoldenMatches(const std::string& name, const kGoldenImage& image,
                                                 std::uint64_t expected)
{
    const std::uint64_t hash = kGoldenHash(image);
    if (hash == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "golden image \"" << name << "\" (" << image.width << "x" << image.height << ") hashes to "
           << kGoldenHex(hash) << ", expected " << kGoldenHex(expected) << "; the picture is in "
           << kGoldenKeep(name, image);
}

// The picture against one the test has built, pixel by pixel, each channel
// within `tolerance`.
inline ::testing::AssertionResult kGoldenEquals(const std::string& name, const kGoldenImage& image,
                                                const kGoldenImage& expected, int tolerance = 0)
{
    if (image.width != expected.width || image.height != expected.height)
        return ::testing::AssertionFailure()
               << "golden image \"" << name << "\" is " << image.width << "x" << image.height << ", expected "
               << expected.width << "x" << expected.height;
    std::size_t wrong = 0;
    std::uint32_t firstX = 0, firstY = 0;
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
        {
            const std::uint8_t* a = image.at(x, y);
            const std::uint8_t* b = expected.at(x, y);
            bool same = true;
            for (int c = 0; c < 3; ++c)
                same = same && (a[c] > b[c] ? a[c] - b[c] : b[c] - a[c]) <= tolerance;
            if (!same && wrong++ == 0)
            {
                firstX = x;
                firstY = y;
            }
        }
    if (wrong == 0)
        return ::testing::AssertionSuccess();
    const std::uint8_t* a = image.at(firstX, firstY);
    const std::uint8_t* b = expected.at(firstX, firstY);
    return ::testing::AssertionFailure()
           << "golden image \"" << name << "\": " << wrong << " pixels differ, the first at (" << firstX
           << ", " << firstY << "): " << int(a[0]) << " " << int(a[1]) << " " << int(a[2]) << ", expected "
           << int(b[0]) << " " << int(b[1]) << " " << int(b[2]) << "; the picture is in "
           << kGoldenKeep(name, image) << ", the expected one in "
           << kGoldenKeep(name + ".expected", expected);
}
