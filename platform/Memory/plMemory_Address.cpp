#include "platform/Memory/plMemory_Address.h"

#include <mutex>

#include "platform/Memory/plMemory_ExpHeap.h"

namespace pl
{

static_assert(std::uint64_t{PHYSICAL_WINDOWS_BASE} +
                      std::uint64_t{PHYSICAL_WINDOW_SIZE} * PHYSICAL_WINDOW_COUNT <=
                  CACHED_BASE,
              "physical addresses stay below 2 GiB, so that twice them fits 32 bits");

namespace
{
struct Window
{
    std::uintptr_t host = 0;
};
// Windows are opened from any thread (a background load's textures while
// the sound system converts its buffers): one lock over the table.
std::mutex g_windowLock;
Window g_windows[PHYSICAL_WINDOW_COUNT];
std::uint32_t g_windowCount = 0;

constexpr std::uintptr_t PAGE = 4096;

// The arena's physical base, and the arena itself.
Arena arenaAt(int index, std::uint32_t& base)
{
    base = index == 0 ? MEM1_PHYSICAL_BASE : MEM2_PHYSICAL_BASE;
    return getArena(index);
}
} // namespace

std::uint32_t cachedToPhysical(const void* address)
{
    if (!address)
        return PHYSICAL_NONE;
    const auto p = reinterpret_cast<std::uintptr_t>(address);
    for (int i = 0; i < 2; ++i)
    {
        std::uint32_t base = 0;
        const Arena a = arenaAt(i, base);
        if (a.lo && p >= reinterpret_cast<std::uintptr_t>(a.lo) && p < reinterpret_cast<std::uintptr_t>(a.hi))
            return base + static_cast<std::uint32_t>(p - reinterpret_cast<std::uintptr_t>(a.lo));
    }
    const std::lock_guard<std::mutex> hold(g_windowLock);
    for (std::uint32_t i = 0; i < g_windowCount; ++i)
        if (p >= g_windows[i].host && p - g_windows[i].host < PHYSICAL_WINDOW_SIZE / 2)
            return PHYSICAL_WINDOWS_BASE + i * PHYSICAL_WINDOW_SIZE +
                   static_cast<std::uint32_t>(p - g_windows[i].host);
    if (g_windowCount == PHYSICAL_WINDOW_COUNT)
        return PHYSICAL_NONE;
    // From the start of the pointer's page, so addresses a little before it
    // (a header read back from its data) stay inside the window.
    const std::uint32_t i = g_windowCount++;
    g_windows[i].host = p & ~(PAGE - 1);
    return PHYSICAL_WINDOWS_BASE + i * PHYSICAL_WINDOW_SIZE +
           static_cast<std::uint32_t>(p - g_windows[i].host);
}

void* physicalToCached(std::uint32_t physical)
{
    for (int i = 0; i < 2; ++i)
    {
        std::uint32_t base = 0;
        const Arena a = arenaAt(i, base);
        if (a.lo && physical >= base && physical - base < static_cast<std::uintptr_t>(a.hi - a.lo))
            return a.lo + (physical - base);
    }
    if (physical >= PHYSICAL_WINDOWS_BASE)
    {
        // Only the lower half of a window is handed out for a pointer, but
        // the memory that starts there runs on into the upper half (a
        // stream's ring that starts late in the lower half loops over
        // both): the whole window names host memory. A window's index is
        // below PHYSICAL_WINDOW_COUNT, so it never reaches past 0x80000000.
        const std::uint32_t i = (physical - PHYSICAL_WINDOWS_BASE) / PHYSICAL_WINDOW_SIZE;
        const std::uint32_t offset = (physical - PHYSICAL_WINDOWS_BASE) % PHYSICAL_WINDOW_SIZE;
        const std::lock_guard<std::mutex> hold(g_windowLock);
        if (i < g_windowCount)
            return reinterpret_cast<void*>(g_windows[i].host + offset);
    }
    return nullptr;
}

} // namespace pl
