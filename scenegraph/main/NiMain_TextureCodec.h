#pragma once
// Expands block-compressed pixel data (DXT1, DXT3, DXT5: 4 x 4 pixel
// blocks) into RGBA32. Endpoints are widened by shifting (low bits zero) and
// interpolated with integer arithmetic; the DXT1 transparent entry keeps the
// averaged colour. One codec must not expand two sources at once.
#include <cstdint>

#include "scenegraph/main/NiMain_PixelData.h"

class NiTextureCodec
{
public:
    NiTextureCodec();

    // A new RGBA32 pixel data with the source's size, levels and faces; null
    // when the source is no DXT format.
    NiPixelData* ExpandCompressedData(const NiPixelData& source);

    // Each decodes one block from the source position into a 4 x 4 RGBA32
    // buffer (16 bytes a row) and advances the position; alpha decoders are
    // given the buffer plus 3 and write every fourth byte.
    void DecodeColorAlphaBlock(std::uint8_t* block);
    void DecodeColorBlock(std::uint8_t* block);
    void DecodeT3AlphaBlock(std::uint8_t* block);
    void DecodeT5AlphaBlock(std::uint8_t* block);

    void SetSource(const std::uint8_t* source) { m_pucSrc = source; }

private:
    using Decoder = void (NiTextureCodec::*)(std::uint8_t*);

    // The four entries of a colour block, red, green, blue, alpha each.
    void ColorEntries(std::uint8_t entries[4][4], bool allowTransparent);

    Decoder m_pfnAlphaDecoder = nullptr;
    Decoder m_pfnColorDecoder = &NiTextureCodec::DecodeColorBlock;
    const std::uint8_t* m_pucSrc = nullptr;
    std::uint32_t m_uiDestPitch = 0;
    std::uint8_t m_aucAlpha4[512];
};
