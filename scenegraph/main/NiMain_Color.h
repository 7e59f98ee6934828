/*
 * Declares plain float colour values with exact comparison, streaming and shared constants;
 * channels are not clamped to a range.
 */
#pragma once
// Colours with float channels; NiColorA adds alpha (BLACK is opaque).
class NiStream;

class NiColor
{
public:
    float r, g, b;

    // A default-initialised colour has indeterminate channels, so assign them before reading.
    NiColor() = default;
    constexpr NiColor(float fr, float fg, float fb) : r(fr), g(fg), b(fb) {}
    // Comparison has no tolerance, and a NaN channel makes a colour unequal even to itself.
    bool operator==(const NiColor& c) const { return r == c.r && g == c.g && b == c.b; }
    bool operator!=(const NiColor& c) const { return !(*this == c); }

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static const NiColor BLACK;
    static const NiColor WHITE;
};

class NiColorA
{
public:
    float r, g, b, a;

    // As with NiColor, this leaves the channels unset, alpha included.
    NiColorA() = default;
    constexpr NiColorA(float fr, float fg, float fb, float fa) : r(fr), g(fg), b(fb), a(fa) {}
    bool operator==(const NiColorA& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const NiColorA& c) const { return !(*this == c); }

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static const NiColorA BLACK;
    static const NiColorA WHITE;
};
