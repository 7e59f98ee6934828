/*
 * Manages a block of memory in units of UNIT_SIZE bytes, with a separate table of one word per
 * unit. The word at a run's first unit holds the run's length in bytes and its state, and walks
 * hop from run to run by that length. init_memory_management must succeed first; it carves both
 * block and table out of one region obtained from the memory system. Allocation searches from a
 * moving start position and splits the run it finds, while freeing only clears the state, leaving
 * neighbours unmerged until a search fails. The counters and the start position are plain globals
 * without locking.
 */
#include "engine/FileSystem/kFileSystem_MemoryManagement.h"

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

namespace kCachePool
{

unsigned char* cachePoolMemory = nullptr;
unsigned char* pCachePoolPos = nullptr;
unsigned char* main_block = nullptr;
std::uint32_t* admin_block = nullptr;
std::uint32_t num_admin_blocks = 0;
std::uint32_t admin_blocks_free = 0;
std::uint32_t total_size = 0;
std::uint32_t total_free = 0;
std::uint32_t total_allocated = 0;
std::uint32_t allocs_made = 0;
std::uint32_t mem_pad_wasteage = 0;
std::uint32_t last_alloc_index = 0;
// Despite its name this is where the next search starts, and freeing moves it too. It must be the
// first unit of a run, because walks begin by reading the length there.
std::uint32_t last_allocated = 0;

namespace
{
const char* const SOURCE = "kFileSystem_MemoryManagement";

// Meaningful only for the first unit of a run; words inside a run may hold old lengths.
std::uint32_t runLength(std::uint32_t index) { return admin_block[index] & LENGTH_MASK; }
bool runFree(std::uint32_t index) { return (admin_block[index] & STATE_MASK) == 0; }
std::uint32_t nextRun(std::uint32_t index)
{
    const std::uint32_t units = runLength(index) / UNIT_SIZE;
    // A damaged word must not stall a walk.
    return index + (units ? units : 1);
}

// The first free run of at least size bytes in [from, to); NOT_FOUND if none.
std::uint32_t firstFit(std::uint32_t from, std::uint32_t to, std::uint32_t size)
{
    for (std::uint32_t i = from; i < to && i < num_admin_blocks; i = nextRun(i))
        if (runFree(i) && runLength(i) >= size)
            return i;
    return NOT_FOUND;
}
} // namespace

void nullFn(const char*, ...) {}

void sys_mem_reset()
{
    // The region is obtained once and kept. Later resets only rewind the position, so whatever was
    // handed out before gets overlapped.
    if (!cachePoolMemory)
        cachePoolMemory = static_cast<unsigned char*>(
            kMemorySystem::get().malloc(REGION_SIZE, 128, kMemorySystem::get().getDefaultHeap(), SOURCE, __LINE__));
    pCachePoolPos = cachePoolMemory;
}

void* sys_mem_alloc(std::uint32_t size, std::uint32_t alignment)
{
    if (!cachePoolMemory || alignment == 0)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(cachePoolMemory);
    std::uintptr_t at = reinterpret_cast<std::uintptr_t>(pCachePoolPos);
    // Dividing and multiplying works for alignments that are not powers of two: position 100 with
    // alignment 32 becomes 131 / 32 * 32 = 128.
    at = (at + alignment - 1) / alignment * alignment;
    const std::uintptr_t rounded = (static_cast<std::uintptr_t>(size) + alignment - 1) / alignment * alignment;
    if (at + rounded > base + REGION_SIZE)
        return nullptr;
    pCachePoolPos = reinterpret_cast<unsigned char*>(at + rounded);
    return reinterpret_cast<void*>(at);
}

bool init_memory_management(std::uint32_t size)
{
    sys_mem_reset();
    allocs_made = 0;
    last_allocated = 0;
    size = (size + UNIT_SIZE - 1) / UNIT_SIZE * UNIT_SIZE;
    main_block = static_cast<unsigned char*>(sys_mem_alloc(size, UNIT_SIZE));
    // The length shares its word with the state bits, so the block may not be larger than
    // LENGTH_MASK. A null main_block marks the pool as unusable, and the other functions test for
    // it.
    if (!main_block || size == 0 || size > LENGTH_MASK)
    {
        nullFn("%s(%u): Warning: Unable to initialise memory management with %d bytes\r\n", SOURCE, __LINE__, size);
        main_block = nullptr;
        num_admin_blocks = admin_blocks_free = total_size = total_free = 0;
        return false;
    }
    admin_block = static_cast<std::uint32_t*>(sys_mem_alloc(size / UNIT_SIZE * 4, 4));
    if (!admin_block)
    {
        nullFn("%s(%u): Error: Unable to initialise admin block in memory management with %d bytes\r\n", SOURCE,
               __LINE__, size);
        main_block = nullptr;
        num_admin_blocks = admin_blocks_free = total_size = total_free = 0;
        return false;
    }
    num_admin_blocks = admin_blocks_free = size / UNIT_SIZE;
    allocs_made = mem_pad_wasteage = total_allocated = 0;
    total_free = total_size = size;
    for (std::uint32_t i = 0; i < num_admin_blocks; ++i)
        admin_block[i] = 0;
    // The whole block starts as a single free run, as its length with no state bits means free.
    admin_block[0] = size;
    return true;
}

void* allocate_memory(std::uint32_t size)
{
    if (size == 0)
    {
        nullFn("%s(%u): Error: Allocation of 0 bytes, I don't like that at all!\r\n", SOURCE, __LINE__);
        return nullptr;
    }
    // Checking before rounding keeps the rounding from overflowing: total_size is itself a
    // multiple of UNIT_SIZE, so the rounded size cannot exceed it.
    if (!main_block || size > total_size)
        return nullptr;
    const std::uint32_t rounded = (size + UNIT_SIZE - 1) / UNIT_SIZE * UNIT_SIZE;
    mem_pad_wasteage += rounded - size;
    if (size > 0x80000)
        nullFn("big allocation!\r\n");
    const std::uint32_t index = find_first_fit_free_node(rounded);
    if (index == NOT_FOUND)
        return nullptr;
    cut_space_from_free_block(index, rounded);
    total_allocated += rounded;
    total_free -= rounded;
    admin_blocks_free -= rounded / UNIT_SIZE;
    ++allocs_made;
    last_alloc_index = index;
    return main_block + static_cast<std::size_t>(index) * UNIT_SIZE;
}

void free_memory(void* pointer)
{
    if (!main_block || !pointer)
        return;
    const auto* p = static_cast<const unsigned char*>(pointer);
    // Pointers outside the block or off a unit boundary are ignored, which also keeps the table
    // index below in range.
    if (p < main_block || p >= main_block + total_size || (p - main_block) % UNIT_SIZE != 0)
        return;
    const std::uint32_t index = find_node(pointer);
    // The allocated state is set only on the first unit of a live allocation and is cleared on
    // release, so a pointer into the middle of one reads as free here.
    if (runFree(index))
        return; // not an allocation (or freed already)
    const std::uint32_t length = runLength(index);
    // The next search starts at the run just released, so a request that fits can reuse it at
    // once.
    last_allocated = index;
    admin_block[index] = length;
    --allocs_made;
    total_allocated -= length;
    total_free += length;
    admin_blocks_free += length / UNIT_SIZE;
}

std::uint32_t total_free_memory() { return total_free; }

// Searches from the start position to the end, then from the beginning up to that position. If
// both fail, free neighbours are merged and the smallest sufficient run is chosen, the lowest one
// on a tie. For example, adjacent free runs of 2 and 3 units serve a request for 4 only after
// merging.
std::uint32_t find_first_fit_free_node(std::uint32_t size)
{
    if (!main_block)
        return NOT_FOUND;
    const std::uint32_t rover = last_allocated < num_admin_blocks ? last_allocated : 0;
    std::uint32_t index = firstFit(rover, num_admin_blocks, size);
    if (index == NOT_FOUND)
        index = firstFit(0, rover, size);
    if (index != NOT_FOUND)
    {
        last_allocated = index;
        return index;
    }
    compact_free_list();
    std::uint32_t best = NOT_FOUND;
    for (std::uint32_t i = 0; i < num_admin_blocks; i = nextRun(i))
        if (runFree(i) && runLength(i) >= size && (best == NOT_FOUND || runLength(i) < runLength(best)))
            best = i;
    return best;
}

// The size must be a multiple of UNIT_SIZE and no larger than the run. Taking 4 units from a run
// of 10 writes a free run of 6 at index + 4; an exact fit writes no remainder.
void cut_space_from_free_block(std::uint32_t index, std::uint32_t size)
{
    const std::uint32_t length = runLength(index);
    if (length > size)
        admin_block[index + size / UNIT_SIZE] = length - size;
    admin_block[index] = STATE_ALLOCATED | size;
}

void compact_free_list()
{
    for (std::uint32_t i = 0; i < num_admin_blocks; i = nextRun(i))
    {
        if (!runFree(i))
            continue;
        std::uint32_t length = runLength(i);
        // Absorbs free runs until an allocated one or the end of the table: free runs of 2, 3 and
        // 1 units become one of 6. The absorbed words keep their old contents, since walks now
        // step over them.
        for (std::uint32_t j = i + length / UNIT_SIZE; j < num_admin_blocks && runFree(j); j = i + length / UNIT_SIZE)
            length += runLength(j);
        admin_block[i] = length;
    }
    // The old start position may now lie inside a merged run, where its word no longer describes a
    // run, so searching restarts at 0.
    last_allocated = 0;
}

// Inverse of the address computed in allocate_memory. It does no range check, so the caller must
// have made sure that the pointer lies in the block.
std::uint32_t find_node(const void* pointer)
{
    return static_cast<std::uint32_t>((static_cast<const unsigned char*>(pointer) - main_block) / UNIT_SIZE);
}

} // namespace kCachePool
