#pragma once
// The texture palettes of the console's save banner (its 192 x 64 picture
// and its 48 x 48 icon), built into the program packed with UCL and
// unpacked only while the banner is written or its size is worked out.
#include <cstdint>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

struct kPackedPalette
{
    // The packing methods, numbered as in the engine's compressed files.
    enum eMethod : std::uint32_t
    {
        NRV2B = 0,
        NRV2D = 1,
        NRV2E = 2
    };

    const unsigned char* bytes;
    std::uint32_t packedSize;
    std::uint32_t size; // unpacked
    std::uint32_t method;
};

extern const kPackedPalette BANNER_TPL; // one 192 x 64 RGB5A3 image
extern const kPackedPalette ICON_TPL;   // the icons, 48 x 48 RGB5A3

// Unpacks the palette into a new block of `size` bytes on heap (16-byte
// aligned). Null when the block cannot be allocated or the packed bytes do
// not unpack to exactly that size. Give the block back with the matching
// return function.
unsigned char* getBannerTpl(kABCHeap& heap);
unsigned char* getIconTpl(kABCHeap& heap);
void returnBannerTpl(unsigned char* palette);
void returnIconTpl(unsigned char* palette);
// The same for any packed palette (the two above use it).
unsigned char* unpackPalette(const kPackedPalette& packed, kABCHeap& heap);
