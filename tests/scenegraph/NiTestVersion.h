#pragma once
// A file version from its four numbers, as the tables of cases by version
// write it.
#include <cstdint>

#include "scenegraph/main/NiMain_Stream.h"

constexpr std::uint32_t V(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return NiStream::GetVersion(a, b, c, d);
}
