#pragma once
// kStringConverter: numbers as the text shown to the player (HUD counters,
// amounts, names made of numbers). Whole numbers are written in decimal;
// floating-point numbers with two decimals ("%.2f"). The string is made on
// the default heap, as any kString without another.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kStringConverter
{
public:
    template <class T> static kString toString(T value);
};

template <> inline kString kStringConverter::toString<std::int32_t>(std::int32_t value)
{
    kString text;
    text.printf("%d", static_cast<int>(value));
    return text;
}

template <> inline kString kStringConverter::toString<std::uint32_t>(std::uint32_t value)
{
    kString text;
    text.printf("%u", static_cast<unsigned>(value));
    return text;
}

template <> inline kString kStringConverter::toString<long>(long value)
{
    kString text;
    text.printf("%ld", value);
    return text;
}

template <> inline kString kStringConverter::toString<unsigned long>(unsigned long value)
{
    kString text;
    text.printf("%lu", value);
    return text;
}

template <> inline kString kStringConverter::toString<double>(double value)
{
    kString text;
    text.printf("%.2f", value);
    return text;
}

template <> inline kString kStringConverter::toString<float>(float value)
{
    return toString<double>(static_cast<double>(value));
}
