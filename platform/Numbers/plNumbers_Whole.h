#pragma once
// Numbers that scripts and data files hand over as floating point, taken as
// integers. Converting a value whose whole part the integer type cannot hold
// (or not-a-number) is undefined in C++, and scripts and data come from
// outside: every such conversion goes through here.
#include <limits>
#include <type_traits>

namespace pl
{

// The value's whole part (the fraction dropped toward zero) into out. False,
// and out left as it was, when the value is not a number or its whole part
// lies outside T.
template <class T> constexpr bool wholeNumber(double value, T& out)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "an integer type");
    constexpr int DIGITS = std::numeric_limits<T>::digits;
    // 2^DIGITS, one past the largest value: exact in a double.
    constexpr double PAST = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
    bool inside = value < PAST;
    if constexpr (std::is_signed_v<T>)
    {
        // The lowest value is -2^DIGITS; below it by less than one still
        // truncates onto it, where a double can tell those values apart.
        inside = inside && (DIGITS < 53 ? value > -PAST - 1.0 : value >= -PAST);
    }
    else
    {
        inside = inside && value > -1.0;
    }
    if (!inside) // not-a-number fails every comparison
    {
        return false;
    }
    out = static_cast<T>(value);
    return true;
}

// As wholeNumber, but a value beyond T gives T's nearest end and
// not-a-number gives notANumber.
template <class T> constexpr T saturatedWholeNumber(double value, T notANumber)
{
    T out{};
    if (wholeNumber(value, out))
    {
        return out;
    }
    if (value != value)
    {
        return notANumber;
    }
    return value > 0.0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::lowest();
}

} // namespace pl
