#pragma once
// An allocator over the host's own C heap, for the buffers the host layer
// keeps for itself beside the console (the pictures it writes to files and
// keeps for --screenshot). A program on the engine replaces the global
// operator new with the console's heaps, whose arenas are as small as the
// console's or smaller (QUORVEL_MEM2_MB): a host buffer taken from them
// would take the game's memory, or stop the program when they are full.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

namespace pl
{

template <class T> struct HostAllocator
{
    using value_type = T;
    HostAllocator() = default;
    template <class U> HostAllocator(const HostAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        void* block = n > static_cast<std::size_t>(-1) / sizeof(T) ? nullptr : std::malloc(n * sizeof(T));
        if (!block)
            std::abort(); // the host itself is out of memory: nothing can go on
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }
    template <class U> bool operator==(const HostAllocator<U>&) const noexcept { return true; }
    template <class U> bool operator!=(const HostAllocator<U>&) const noexcept { return false; }
};

// Bytes in the host's memory.
using HostBytes = std::vector<std::uint8_t, HostAllocator<std::uint8_t>>;

} // namespace pl
