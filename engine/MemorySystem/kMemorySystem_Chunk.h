#pragma once
// The 16-byte header in front of every block a heap hands out.
#include <cstdint>
#include <cstring>

struct kChunk
{
    static constexpr std::uint8_t MARKER = 0x3D;

    enum eKind : std::uint8_t
    {
        KIND_SMALL = 0,
        KIND_MEDIUM = 1,
        KIND_LARGE = 2,
        // Served by the C allocator (the heap's system-block mode).
        KIND_SYSTEM = 3,
    };

    // Tags of medium chunks.
    static constexpr std::uint16_t TAG_FIRST = 0x1111;
    static constexpr std::uint16_t TAG_SPLIT = 0x2222;
    static constexpr std::uint16_t TAG_END = 0x6666;

    // Medium chunks: bit 31 of prevInfo while the chunk is free, bit 30 while
    // the chunk before it is free, bits 0-29 the size of that chunk.
    static constexpr std::uint32_t FREE_BIT = 0x80000000u;
    static constexpr std::uint32_t PREV_FREE_BIT = 0x40000000u;
    static constexpr std::uint32_t PREV_SIZE_MASK = 0x3FFFFFFFu;

    std::uint8_t marker;
    std::uint8_t kind;
    std::uint16_t tag;        // small: offset from the pool segment; medium: tag
    std::uint32_t size;       // whole chunk, header included
    std::uint32_t prevInfo;   // medium chunks only
    std::uint16_t arraySlack; // counted arrays: size - count * element size
    std::uint16_t backOffset; // the word before a 16-aligned user pointer

    static kChunk* fromUser(const void* user)
    {
        std::uint16_t back;
        std::memcpy(&back, static_cast<const std::uint8_t*>(user) - 2, 2);
        return reinterpret_cast<kChunk*>(const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(user)) - back);
    }
    // Bytes of the chunk from the user pointer to its end.
    std::uint32_t usableSize(const void* user) const
    {
        return size - static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(user) -
                                                 reinterpret_cast<const std::uint8_t*>(this));
    }
};
static_assert(sizeof(kChunk) == 16, "chunk header is 16 bytes");
