/*
 * Expands DXT1, DXT3 and DXT5 pixel data to RGBA32, one 4 x 4 block at a time.
 * ExpandCompressedData picks an alpha and a colour decoder for the format, then walks faces,
 * levels and blocks. The decoders share m_pucSrc as a cursor, so for DXT3 and DXT5 the alpha
 * decoder must run first, because the alpha half of a block precedes its colour half. Each block
 * lands in a 64-byte scratch buffer, from which only the part inside the level is copied.
 */
#include "scenegraph/main/NiMain_TextureCodec.h"

#include <cstring>

NiTextureCodec::NiTextureCodec()
{
    // 17 times each nibble, computed as the widening of a 4-bit value.
    for (unsigned int v = 0; v < 256; ++v)
    {
        // Entry 2v holds the low nibble and 2v + 1 the high one: byte 0xF2 gives 34, then 255. The
        // division comes out whole, so the cast cuts nothing off.
        m_aucAlpha4[2 * v] = static_cast<std::uint8_t>(255.0f * static_cast<float>(v & 15u) / 15.0f);
        m_aucAlpha4[2 * v + 1] = static_cast<std::uint8_t>(255.0f * static_cast<float>(v >> 4) / 15.0f);
    }
}

void NiTextureCodec::ColorEntries(std::uint8_t e[4][4], bool allowTransparent)
{
    const unsigned int c0 = m_pucSrc[0] | (m_pucSrc[1] << 8);
    const unsigned int c1 = m_pucSrc[2] | (m_pucSrc[3] << 8);
    m_pucSrc += 4;
    const unsigned int c[2] = {c0, c1};
    for (int i = 0; i < 2; ++i)
    {
        // Splits 5:6:5 colour into the high bits of each byte; 0xF800 becomes red 248, green 0,
        // blue 0.
        e[i][0] = static_cast<std::uint8_t>((c[i] >> 8) & 0xF8);
        e[i][1] = static_cast<std::uint8_t>((c[i] >> 3) & 0xFC);
        e[i][2] = static_cast<std::uint8_t>((c[i] << 3) & 0xF8);
        e[i][3] = 255;
    }
    // The order of the packed endpoints selects the mode. With four colours, reds 248 and 0 give
    // 165 and 82 in between; in the other mode both remaining entries get the average, 124, and
    // the last one is transparent.
    if (c0 > c1 || !allowTransparent)
        for (int k = 0; k < 3; ++k)
        {
            e[2][k] = static_cast<std::uint8_t>((2 * e[0][k] + e[1][k]) / 3);
            e[3][k] = static_cast<std::uint8_t>((e[0][k] + 2 * e[1][k]) / 3);
        }
    else
        for (int k = 0; k < 3; ++k)
            e[2][k] = e[3][k] = static_cast<std::uint8_t>((e[0][k] + e[1][k]) >> 1);
    e[2][3] = 255;
    e[3][3] = (c0 > c1 || !allowTransparent) ? 255 : 0;
}

void NiTextureCodec::DecodeColorAlphaBlock(std::uint8_t* block)
{
    std::uint8_t e[4][4];
    ColorEntries(e, true);
    for (int row = 0; row < 4; ++row)
    {
        // One byte covers a row, two bits a pixel, with the lowest bits leftmost: 0xE4 picks
        // entries 0, 1, 2, 3.
        const unsigned int bits = *m_pucSrc++;
        for (int col = 0; col < 4; ++col)
            std::memcpy(block + row * 16 + col * 4, e[(bits >> (2 * col)) & 3], 4);
    }
}

void NiTextureCodec::DecodeColorBlock(std::uint8_t* block)
{
    std::uint8_t e[4][4];
    // These formats carry alpha separately, so the endpoint order must not switch on the
    // transparent entry.
    ColorEntries(e, false);
    for (int row = 0; row < 4; ++row)
    {
        const unsigned int bits = *m_pucSrc++;
        // Copies three bytes only, which keeps the alpha already written to the fourth.
        for (int col = 0; col < 4; ++col)
            std::memcpy(block + row * 16 + col * 4, e[(bits >> (2 * col)) & 3], 3);
    }
}

void NiTextureCodec::DecodeT3AlphaBlock(std::uint8_t* block)
{
    for (int i = 0; i < 8; ++i)
    {
        const unsigned int v = *m_pucSrc++;
        block[(2 * i) * 4] = m_aucAlpha4[2 * v];
        block[(2 * i + 1) * 4] = m_aucAlpha4[2 * v + 1];
    }
}

void NiTextureCodec::DecodeT5AlphaBlock(std::uint8_t* block)
{
    const unsigned int a0 = m_pucSrc[0];
    const unsigned int a1 = m_pucSrc[1];
    m_pucSrc += 2;
    std::uint8_t e[8] = {static_cast<std::uint8_t>(a0), static_cast<std::uint8_t>(a1)};
    // With a0 = 255 and a1 = 0 the six steps run from 218 down to 36. Otherwise there are four
    // steps, and the last two entries are fixed at 0 and 255.
    if (a0 > a1)
        for (unsigned int i = 1; i <= 6; ++i)
            e[i + 1] = static_cast<std::uint8_t>(((7 - i) * a0 + i * a1) / 7);
    else
    {
        for (unsigned int i = 1; i <= 4; ++i)
            e[i + 1] = static_cast<std::uint8_t>(((5 - i) * a0 + i * a1) / 5);
        e[6] = 0;
        e[7] = 255;
    }
    for (int group = 0; group < 2; ++group)
    {
        // Three bytes hold eight 3-bit indices, lowest bits first, which is two rows of pixels.
        const unsigned int bits = m_pucSrc[0] | (m_pucSrc[1] << 8) | (m_pucSrc[2] << 16);
        m_pucSrc += 3;
        for (int p = 0; p < 8; ++p)
            block[(group * 8 + p) * 4] = e[(bits >> (3 * p)) & 7];
    }
}

NiPixelData* NiTextureCodec::ExpandCompressedData(const NiPixelData& source)
{
    switch (source.GetPixelFormat().GetFormat())
    {
    case NiPixelFormat::FORMAT_DXT1:
        // The DXT1 colour decoder writes alpha itself, so no separate pass is needed.
        m_pfnAlphaDecoder = nullptr;
        m_pfnColorDecoder = &NiTextureCodec::DecodeColorAlphaBlock;
        break;
    case NiPixelFormat::FORMAT_DXT3:
        m_pfnAlphaDecoder = &NiTextureCodec::DecodeT3AlphaBlock;
        m_pfnColorDecoder = &NiTextureCodec::DecodeColorBlock;
        break;
    case NiPixelFormat::FORMAT_DXT5:
        m_pfnAlphaDecoder = &NiTextureCodec::DecodeT5AlphaBlock;
        m_pfnColorDecoder = &NiTextureCodec::DecodeColorBlock;
        break;
    default:
        return nullptr;
    }
    const std::uint32_t levels = source.GetNumMipmapLevels();
    auto* result =
        new (&source) NiPixelData(levels ? source.GetWidth(0) : 0, levels ? source.GetHeight(0) : 0,
                                  NiPixelFormat::RGBA32, levels, source.GetNumFaces());
    if (!result)
        return nullptr;
    // A loaded chain whose level sizes are not the halvings of level 0 has
    // no RGBA32 twin of the same layout.
    for (std::uint32_t level = 0; level < levels; ++level)
        if (result->GetWidth(level) != source.GetWidth(level) ||
            result->GetHeight(level) != source.GetHeight(level))
        {
            // The smart pointer takes the only reference and releases the unused result on leaving
            // the scope.
            NiPixelDataPtr discard = result;
            return nullptr;
        }
    std::uint8_t block[64];
    for (std::uint32_t face = 0; face < source.GetNumFaces(); ++face)
        for (std::uint32_t level = 0; level < levels; ++level)
        {
            const std::uint32_t w = source.GetWidth(level), h = source.GetHeight(level);
            m_pucSrc = source.GetPixels(level, face);
            m_uiDestPitch = w * 4;
            std::uint8_t* dest = result->GetPixels(level, face);
            for (std::uint32_t by = 0; by < h; by += 4)
            {
                // A level whose height is no multiple of 4 still stores whole blocks: at height 6
                // the second block row yields 2 rows. The columns are cut the same way below.
                const std::uint32_t rows = h - by < 4 ? h - by : 4;
                for (std::uint32_t bx = 0; bx < w; bx += 4)
                {
                    if (m_pfnAlphaDecoder)
                        (this->*m_pfnAlphaDecoder)(block + 3);
                    (this->*m_pfnColorDecoder)(block);
                    const std::uint32_t cols = w - bx < 4 ? w - bx : 4;
                    for (std::uint32_t r = 0; r < rows; ++r)
                        std::memcpy(dest + (by + r) * m_uiDestPitch + bx * 4, block + r * 16, cols * 4);
                }
            }
        }
    return result;
}
