#pragma once
// The console's address arithmetic over the host's memory. On the console a
// program's pointers are "cached" addresses (physical + 0x80000000), and the
// audio hardware reads memory by physical address: MEM1 from 0x00000000, MEM2
// from 0x10000000. Here the two arenas (plMemory_ExpHeap.h) sit at those
// physical bases, so a pointer into an arena converts to the number the
// console would have produced and back.
//
// Memory outside the arenas (the C allocator's blocks, which the heaps hand
// out in the sanitizer build, static data in tests) gets a window of
// PHYSICAL_WINDOW_SIZE bytes from PHYSICAL_WINDOWS_BASE on, opened by the
// first conversion of a pointer that no window holds in its first half, so
// whatever starts there has at least half a window after it. Both
// conversions may be called from any thread.
//
// Limitations:
// [ ] more than PHYSICAL_WINDOW_COUNT windows in a run, and closing one: past that, such
//     memory has no physical address
#include <cstdint>

namespace pl
{

constexpr std::uint32_t CACHED_BASE = 0x80000000u;
constexpr std::uint32_t MEM1_PHYSICAL_BASE = 0x00000000u;
constexpr std::uint32_t MEM2_PHYSICAL_BASE = 0x10000000u;
constexpr std::uint32_t PHYSICAL_WINDOWS_BASE = 0x20000000u;
// Many small windows rather than a few large ones: the C allocator keeps
// blocks of different sizes far apart, and what one pointer needs after it
// is one wave or one stream's ring, well under half a window. The last
// window ends at 0x80000000, so that addresses counted in 4-bit units still
// fit 32 bits.
constexpr std::uint32_t PHYSICAL_WINDOW_SIZE = 8u * 1024u * 1024u;
constexpr std::uint32_t PHYSICAL_WINDOW_COUNT = 192;
// The answer for memory that has no physical address.
constexpr std::uint32_t PHYSICAL_NONE = 0xFFFFFFFFu;

// The physical address of host memory (the console's cached address minus
// CACHED_BASE), or PHYSICAL_NONE (null, or no window left).
std::uint32_t cachedToPhysical(const void* address);
// The host memory at a physical address, or null when no arena or window
// covers it.
void* physicalToCached(std::uint32_t physical);

} // namespace pl
