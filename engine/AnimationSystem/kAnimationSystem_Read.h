#pragma once
// Fields of the big-endian animation files (clips and models). Callers check
// the bounds first; values may sit at any alignment.
#include "engine/StandardLibrary/kStandardLibrary_Bytes.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

namespace kAnimationRead
{
using kBytes::be16;
using kBytes::be32;
inline float beF(const unsigned char* p)
{
    return kBytes::beFloat(p);
}
// Puts "<where> <offset>: <what>" into message; false, for returning.
inline bool failAt(kString& message, std::uint64_t offset, const char* what, const char* where = "offset")
{
    message.printf("%s %llu: %s", where, static_cast<unsigned long long>(offset), what);
    return false;
}
// Whether [at, at + bytes) lies inside data of size bytes.
inline bool inside(std::uint64_t at, std::uint64_t bytes, std::uint64_t size)
{
    return kBytes::within(at, bytes, size);
}
} // namespace kAnimationRead
