#pragma once
// The bytes of one level of an image's mip chain.
#include <cstdint>
#include <vector>

#include "scenegraph/main/NiMain_PixelData.h"

inline std::vector<std::uint8_t> Level(const NiPixelData& p, std::uint32_t level = 0)
{
    return std::vector<std::uint8_t>(p.GetPixels(level), p.GetPixels(level) + p.GetSizeInBytes(level));
}
