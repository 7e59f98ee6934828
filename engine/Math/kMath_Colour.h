#pragma once

// Colour as four floats red, green, blue, alpha: nominally 0 to 1, never
// clamped, so colours can be summed and scaled freely (alpha included).

#include "engine/Math/kMath.h"
#include "engine/Math/kMath_Vector.h"

#include <bit>
#include <concepts>
#include <cstdint>

class alignas(16) kColour
{
public:
    float r;
    float g;
    float b;
    float a;

    static const kColour WHITE;
    static const kColour BLACK;
    static const kColour RED;
    static const kColour GREEN;
    static const kColour BLUE;
    static const kColour YELLOW;
    static const kColour CYAN;
    static const kColour MAGENTA;
    static const kColour GRAY;

    // Opaque black (the value of BLACK, without depending on its
    // initialisation order).
    constexpr kColour() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    constexpr kColour(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    // From bytes: each value is masked to its low byte. Only unsigned integer
    // arguments select this form, so kColour(1, 0, 0, 1) stays a float colour.
    template <std::unsigned_integral R, std::unsigned_integral G, std::unsigned_integral B,
              std::unsigned_integral A>
    kColour(R red, G green, B blue, A alpha)
        : r(byteToFloat(static_cast<unsigned char>(red & 0xFFu))),
          g(byteToFloat(static_cast<unsigned char>(green & 0xFFu))),
          b(byteToFloat(static_cast<unsigned char>(blue & 0xFFu))),
          a(byteToFloat(static_cast<unsigned char>(alpha & 0xFFu)))
    {
    }
    explicit kColour(const kVectorF3& v) : r(v.x), g(v.y), b(v.z), a(1.0f) {}
    kColour(const kColour&) = default;
    kColour& operator=(const kColour&) = default;

    // b times the float nearest 1/255 (0x3B808081), so 255 maps to exactly 1.
    static float byteToFloat(unsigned char byte)
    {
        return static_cast<float>(byte) * std::bit_cast<float>(std::uint32_t{0x3B808081u});
    }

    void setF(float red, float green, float blue, float alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
    void setB(unsigned char red, unsigned char green, unsigned char blue, unsigned char alpha)
    {
        setF(byteToFloat(red), byteToFloat(green), byteToFloat(blue), byteToFloat(alpha));
    }

    float getRedF() const { return r; }
    float getGreenF() const { return g; }
    float getBlueF() const { return b; }
    float getAlphaF() const { return a; }
    void setRedF(float v) { r = v; }
    void setGreenF(float v) { g = v; }
    void setBlueF(float v) { b = v; }
    void setAlphaF(float v) { a = v; }

    // Component i: 0 red, 1 green, 2 blue, 3 alpha. No bounds test.
    float operator[](int i) const
    {
        switch (i)
        {
        case 0:
            return r;
        case 1:
            return g;
        case 2:
            return b;
        default:
            return a;
        }
    }

    bool operator==(const kColour& o) const
    {
        return kMath::sameBits(r, o.r) && kMath::sameBits(g, o.g) && kMath::sameBits(b, o.b) &&
               kMath::sameBits(a, o.a);
    }
    bool operator!=(const kColour& o) const { return !(*this == o); }

    kColour operator+(const kColour& o) const { return kColour(r + o.r, g + o.g, b + o.b, a + o.a); }
    kColour operator-(const kColour& o) const { return kColour(r - o.r, g - o.g, b - o.b, a - o.a); }
    kColour operator*(float f) const { return kColour(r * f, g * f, b * f, a * f); }
};

static_assert(sizeof(kColour) == 16 && alignof(kColour) == 16);
