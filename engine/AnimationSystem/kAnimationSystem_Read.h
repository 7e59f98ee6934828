#pragma once
// Fields of the big-endian animation files (clips and models). Callers check
// the bounds first; values may sit at any alignment.
#include "engine/StandardLibrary/kStandardLibrary_Bytes.h"

namespace kAnimationRead
{
using kBytes::be16;
using kBytes::be32;
inline float beF(const unsigned char* p)
{
    return kBytes::beFloat(p);
}
// Whether [at, at + bytes) lies inside data of size bytes.
inline bool inside(std::uint64_t at, std::uint64_t bytes, std::uint64_t size)
{
    return kBytes::within(at, bytes, size);
}
} // namespace kAnimationRead
