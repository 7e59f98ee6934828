/*
 * Offers component-wise arithmetic, dot products and streaming on a pair of floats.
 */
#pragma once
// Two-component float vector.
class NiStream;

class NiPoint2
{
public:
    float x, y;

    // A plain local declaration leaves x and y unset; assign them before reading.
    NiPoint2() = default;
    constexpr NiPoint2(float fx, float fy) : x(fx), y(fy) {}

    // Exact comparison: 0 equals -0, and a point holding NaN differs even from itself.
    bool operator==(const NiPoint2& p) const { return x == p.x && y == p.y; }
    bool operator!=(const NiPoint2& p) const { return !(*this == p); }
    NiPoint2 operator+(const NiPoint2& p) const { return NiPoint2(x + p.x, y + p.y); }
    NiPoint2 operator-(const NiPoint2& p) const { return NiPoint2(x - p.x, y - p.y); }
    NiPoint2 operator*(float s) const { return NiPoint2(x * s, y * s); }
    float operator*(const NiPoint2& p) const { return x * p.x + y * p.y; }
    float Dot(const NiPoint2& p) const { return x * p.x + y * p.y; }

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static const NiPoint2 ZERO;
    static const NiPoint2 UNIT_X;
    static const NiPoint2 UNIT_Y;
};
