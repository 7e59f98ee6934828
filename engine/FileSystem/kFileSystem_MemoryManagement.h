#pragma once
// The read cache's memory pool: a region of its own (not an engine heap)
// handed out in units of 1,024 bytes, described by one 32-bit word per unit.
// Allocation is first fit from a roving index, then a merge of neighbouring
// free runs and a best-fit search. Main thread only; it serves only the
// archive's read cache.
#include <cstdint>

namespace kCachePool
{

constexpr std::uint32_t UNIT_SIZE = 1024;
// The region reserved for the pool and its unit table.
constexpr std::uint32_t REGION_SIZE = 0x400000;
constexpr std::uint32_t NOT_FOUND = 0x7FFFFFFF;
// Unit word: bits 31-30 state (00 free, 01 allocated), bits 29-0 run length.
constexpr std::uint32_t STATE_MASK = 0xC0000000u;
constexpr std::uint32_t STATE_ALLOCATED = 0x40000000u;
constexpr std::uint32_t LENGTH_MASK = 0x3FFFFFFFu;

// The static region: taken from the default heap on first use (128-byte
// aligned) and kept for the rest of the program.
extern unsigned char* cachePoolMemory;
extern unsigned char* pCachePoolPos;
void sys_mem_reset();
// Null when the region cannot be had or the request does not fit in it.
void* sys_mem_alloc(std::uint32_t size, std::uint32_t alignment);

extern unsigned char* main_block;
extern std::uint32_t* admin_block;
extern std::uint32_t num_admin_blocks;
extern std::uint32_t admin_blocks_free;
extern std::uint32_t total_size;
extern std::uint32_t total_free;
extern std::uint32_t total_allocated;
extern std::uint32_t allocs_made;
extern std::uint32_t mem_pad_wasteage;
extern std::uint32_t last_alloc_index;
extern std::uint32_t last_allocated;

bool init_memory_management(std::uint32_t size);
void* allocate_memory(std::uint32_t size);
void free_memory(void* pointer);
std::uint32_t total_free_memory();
std::uint32_t find_first_fit_free_node(std::uint32_t size);
void cut_space_from_free_block(std::uint32_t index, std::uint32_t size);
void compact_free_list();
std::uint32_t find_node(const void* pointer);
void nullFn(const char* format, ...);

} // namespace kCachePool
