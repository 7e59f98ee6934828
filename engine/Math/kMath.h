#pragma once

// Scalar constants and thin wrappers of the C maths library.
//
// The engine computes in single precision. Library functions are evaluated in
// double precision and their results converted to float, so every platform
// produces the same rounded value for the same input.

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

class kMath
{
public:
    kMath() = delete;

    static constexpr float K_PI = 3.14159274f;
    static constexpr float K_TWO_PI = 6.28318548f;
    static constexpr float K_HALF_PI = 1.57079637f;
    static constexpr float K_QUARTER_PI = 0.785398185f;
    static constexpr float K_DEG_TO_RAD = 0.0174532924f;
    static constexpr float K_RAD_TO_DEG = 57.2957764f;
    static constexpr float K_FLOAT_MAX = FLT_MAX;
    // Below this squared length a vector is treated as having no direction.
    static constexpr float K_ZERO_MARGIN = 1e-6f;
    static constexpr float K_EPSILON = FLT_EPSILON;

    static void sinCos(float angle, float& sinOut, float& cosOut)
    {
        const double a = angle;
        sinOut = static_cast<float>(std::sin(a));
        cosOut = static_cast<float>(std::cos(a));
    }
    static float sin(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }
    static float cos(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }
    static float tan(float angle) { return static_cast<float>(std::tan(static_cast<double>(angle))); }
    static float arcCos(float value) { return static_cast<float>(std::acos(static_cast<double>(value))); }
    static float sqrt(float value) { return static_cast<float>(std::sqrt(static_cast<double>(value))); }
    static float fabsf(float value) { return std::fabs(value); }

    // a when a < b, else b.
    static float minimum(float a, float b) { return a < b ? a : b; }

    // Equality of stored values is equality of their bits: +0 and -0 differ,
    // and a NaN equals an identical NaN. Values compare the same on every
    // platform and a copied value always equals its source.
    static bool sameBits(float a, float b)
    {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    }
};
