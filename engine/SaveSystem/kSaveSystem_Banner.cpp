/*
 * Unpacks UCL-packed texture palettes into heap blocks that the caller holds until it hands them
 * back. The getters feed the built-in banner and icon data through unpackPalette; the return
 * functions accept null, so a failed get needs no special handling.
 */
#include "engine/SaveSystem/kSaveSystem_Banner.h"

#include <ucl/ucl.h>

#include "engine/MemorySystem/kMemorySystem.h"

unsigned char* unpackPalette(const kPackedPalette& packed, kABCHeap& heap)
{
    // Set up on the first call. A failure is remembered, so later calls give null without trying
    // again.
    static const bool ready = ucl_init() == UCL_E_OK;
    if (!ready)
        return nullptr;
    auto* block =
        static_cast<unsigned char*>(kMemorySystem::get().malloc(packed.size, 16, &heap, __FILE__, __LINE__));
    if (!block)
        return nullptr;
    // The bounds-checking decoders: a damaged stream cannot write past the block.
    ucl_uint unpacked = packed.size;
    // Stays an error for a method number that no case handles.
    int result = UCL_E_ERROR;
    switch (packed.method)
    {
    case kPackedPalette::NRV2B:
        result = ucl_nrv2b_decompress_safe_8(packed.bytes, packed.packedSize, block, &unpacked, nullptr);
        break;
    case kPackedPalette::NRV2D:
        result = ucl_nrv2d_decompress_safe_8(packed.bytes, packed.packedSize, block, &unpacked, nullptr);
        break;
    case kPackedPalette::NRV2E:
        result = ucl_nrv2e_decompress_safe_8(packed.bytes, packed.packedSize, block, &unpacked, nullptr);
        break;
    default:
        break;
    }
    // A stream that decodes but comes out short is refused too.
    if (result != UCL_E_OK || unpacked != packed.size)
    {
        kMemorySystem::get().free(block);
        return nullptr;
    }
    return block;
}

unsigned char* getBannerTpl(kABCHeap& heap)
{
    return unpackPalette(BANNER_TPL, heap);
}
unsigned char* getIconTpl(kABCHeap& heap)
{
    return unpackPalette(ICON_TPL, heap);
}

void returnBannerTpl(unsigned char* palette)
{
    if (palette)
        kMemorySystem::get().free(palette);
}

void returnIconTpl(unsigned char* palette)
{
    if (palette)
        kMemorySystem::get().free(palette);
}
