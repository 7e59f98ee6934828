#pragma once
// The console's data-cache and processor synchronisation, which make memory
// the processor wrote visible to the graphics processor (and back). The
// host's graphics stand-in reads memory directly, so each is a no-op; the
// calls stay where the console needs them.
#include <cstdint>

namespace pl
{

inline void dcFlushRange(const void*, std::uint32_t) {}
inline void dcStoreRange(const void*, std::uint32_t) {}
inline void dcStoreRangeNoSync(const void*, std::uint32_t) {}
inline void dcInvalidateRange(const void*, std::uint32_t) {}
inline void ppcSync() {}

} // namespace pl
