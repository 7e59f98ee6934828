/*
 * Pixel data is turned into blocks that the texture unit can read, for source textures and render
 * targets, and blit sources are brought to ARGB32. For a source texture, control runs from
 * construction or a queued rebuild through the size check, the choice of a format and the image
 * converter to ConvertToTEXPal, which lays out headers, colours and tiled levels in one
 * allocation. Failures on the way lead to a replacement image that takes the same last step. The
 * stored revisions decide when a texture is queued again. Headers are written with offsets first,
 * and Unpack turns them into addresses last.
 */
#include "scenegraph/renderer/NiRenderer_NGCTextureData.h"

#include <cstring>

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Memory/plMemory_Address.h"
#include "platform/Memory/plMemory_Cache.h"
#include "scenegraph/main/NiMain_ImageConverter.h"
#include "scenegraph/main/NiMain_Palette.h"
#include "scenegraph/main/NiMain_RenderedTexture.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

NiImplementRTTI(NiNGCTextureData, NiTexture::RendererData);
NiImplementRTTI(NiNGCSourceTextureData, NiNGCTextureData);
NiImplementRTTI(NiNGCRenderedTextureData, NiNGCTextureData);

NiPixelFormat NiNGCSourceTextureData::RGB565 = NiPixelFormat::CreateFromRGBAMasks(16, 0xF800, 0x7E0, 0x1F, 0);
NiPixelFormat NiNGCBltSourceData::ARGB32 =
    NiPixelFormat::CreateFromRGBAMasks(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
// Alpha takes bits 12 to 14 and bit 15 belongs to no channel. ChooseLayout sends this format out
// as RGB5A3, where a clear top bit means three bits of alpha and four of each colour.
NiPixelFormat NiNGCSourceTextureData::RGBA4443 =
    NiPixelFormat::CreateFromRGBAMasks(16, 0xF00, 0xF0, 0xF, 0x7000);

namespace
{

constexpr std::uint32_t MAX_SIZE = 1024;

void Put16(std::uint8_t* p, std::uint32_t v)
{
    // The high byte goes first, the console's own order. Writing byte by byte gives the same block
    // whatever the byte order of the machine running this.
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v >> 16);
    Put16(p + 2, v);
}

std::uint32_t Get16(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 8) | p[1];
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return (Get16(p) << 16) | Get16(p + 2);
}

// The unit is the 32-byte cache line, which is also the alignment that texel data needs. A header
// ending at 68 puts the texels at 96, and a value already on a multiple of 32 stays.
std::uint32_t RoundUp32(std::uint32_t v)
{
    return (v + 31u) & ~31u;
}

// Rounds up, so a partly covered tile counts whole: 10 texels in tiles of 4 take 3 tiles. A size
// of zero gives none.
std::uint32_t Tiles(std::uint32_t size, std::uint32_t tile)
{
    return (size + tile - 1) / tile;
}

bool PowerOfTwo(std::uint32_t v)
{
    // Taking one away flips the lowest set bit and those below it, so the AND is zero only when a
    // single bit was set. Zero would pass that test too and is ruled out first.
    return v != 0 && (v & (v - 1)) == 0;
}

// Pixels the hardware can take: a level 0 (a record may hold none), at most
// 1,024 texels a side, each side a power of two.
bool UsableSize(const NiPixelData* pixels)
{
    // The order matters: the pointer is tested before it is used, and the level count before level
    // 0 is asked for its size.
    return pixels && pixels->GetNumMipmapLevels() > 0 && pixels->GetWidth(0) <= MAX_SIZE && pixels->GetHeight(0) <= MAX_SIZE &&
           PowerOfTwo(pixels->GetWidth(0)) && PowerOfTwo(pixels->GetHeight(0));
}

// Walks a level in tiles of tw x th texels, left to right then top to
// bottom, handing each texel's place (x, y, inside the level or not) to put,
// which writes bytesPerTexel bytes; afterwards, a tile's second half when
// the format splits texels over two 32-byte halves.
template <class Put>
std::uint32_t WriteTiles(std::uint8_t* destination, std::uint32_t width, std::uint32_t height,
                         std::uint32_t tw, std::uint32_t th, std::uint32_t tileBytes, Put put)
{
    std::uint8_t* out = destination;
    for (std::uint32_t ty = 0; ty < Tiles(height, th); ++ty)
        for (std::uint32_t tx = 0; tx < Tiles(width, tw); ++tx)
        {
            // Clearing the whole tile first is what makes the texels outside the level zero. A 2
            // by 2 level in a 4 by 4 tile gets 4 texels written and 12 left at zero.
            std::memset(out, 0, tileBytes);
            for (std::uint32_t row = 0; row < th; ++row)
                for (std::uint32_t col = 0; col < tw; ++col)
                {
                    const std::uint32_t x = tx * tw + col;
                    const std::uint32_t y = ty * th + row;
                    if (x < width && y < height)
                        put(out, row * tw + col, x, y);
                }
            out += tileBytes;
        }
    // Counts whole tiles, not just the texels inside the level.
    return static_cast<std::uint32_t>(out - destination);
}

std::uint32_t WriteTrueColour(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t width,
                              std::uint32_t height, std::uint32_t stride)
{
    return WriteTiles(destination, width, height, 4, 4, 64,
                      [&](std::uint8_t* tile, std::uint32_t n, std::uint32_t x, std::uint32_t y)
                      {
                          // Source rows are packed with no padding between them, so the texel's
                          // place follows from the width and the stride alone.
                          const std::uint8_t* t = source + (y * width + x) * stride;
                          // The first 32 bytes of the tile hold alpha and red pairs, the second 32
                          // green and blue pairs. Texel 5 lands in bytes 10, 11, 42 and 43.
                          // Three-byte texels have no alpha and become opaque.
                          tile[2 * n] = stride == 4 ? t[3] : 255;
                          tile[2 * n + 1] = t[0];
                          tile[32 + 2 * n] = t[1];
                          tile[32 + 2 * n + 1] = t[2];
                      });
}

// The DXT1 block of texels (bx, by) in console order: colours byte-swapped,
// each index byte's four 2-bit fields reversed.
void SwizzleDXT1(const std::uint8_t* block, std::uint8_t* out)
{
    // The two 16-bit end colours are stored low byte first in the source and high byte first on
    // the console. They keep their order, which also selects between DXT1's four-colour and
    // three-colour modes.
    out[0] = block[1];
    out[1] = block[0];
    out[2] = block[3];
    out[3] = block[2];
    for (int i = 4; i < 8; ++i)
    {
        // The leftmost texel sits in the lowest two bits in the source but in the highest two on
        // the console. 0x1B, fields 0, 1, 2, 3 from the top, becomes 0xE4, fields 3, 2, 1, 0.
        const std::uint8_t b = block[i];
        out[i] = static_cast<std::uint8_t>(((b & 0x03) << 6) | ((b & 0x0C) << 2) | ((b & 0x30) >> 2) |
                                           ((b & 0xC0) >> 6));
    }
}

std::uint16_t RGB5A3Entry(const NiPalette::PaletteEntry& e)
{
    // A set top bit marks an opaque entry with five bits a channel. Any other alpha, even 254,
    // takes the form with three bits of alpha and four a channel: alpha 128 with pure red gives
    // 0x4F00.
    if (e.m_ucAlpha == 255)
        return static_cast<std::uint16_t>(0x8000 | ((e.m_ucRed >> 3) << 10) | ((e.m_ucGreen >> 3) << 5) |
                                          (e.m_ucBlue >> 3));
    return static_cast<std::uint16_t>(((e.m_ucAlpha >> 5) << 12) | ((e.m_ucRed >> 4) << 8) |
                                      ((e.m_ucGreen >> 4) << 4) | (e.m_ucBlue >> 4));
}

std::uint16_t RGB565Entry(const NiPalette::PaletteEntry& e)
{
    // Alpha is dropped. Red 255, green 128, blue 0 gives 0xF800 | 0x0400, or 0xFC00.
    return static_cast<std::uint16_t>(((e.m_ucRed & 0xF8) << 8) | ((e.m_ucGreen & 0xFC) << 3) |
                                      (e.m_ucBlue >> 3));
}

bool IsPalettised(const NiPixelFormat& f)
{
    return f.GetFormat() == NiPixelFormat::FORMAT_PAL || f.GetFormat() == NiPixelFormat::FORMAT_PALALPHA;
}

bool HasAlphaComponent(const NiPixelFormat& f)
{
    return f.GetComponentBits(NiPixelFormat::COMP_ALPHA) != 0;
}

using Writer = std::uint32_t (*)(const std::uint8_t*, std::uint8_t*, std::uint32_t, std::uint32_t);
using PadSize = std::uint32_t (*)(std::uint32_t, std::uint32_t);

// The three members belong together: ConvertToTEXPal sizes the block with pad and fills it with
// writer, so a writer that produced more than pad reports would run past its level.
struct Layout
{
    std::uint32_t format;
    Writer writer;
    PadSize pad;
};

Layout ChooseLayout(const NiPixelFormat& f)
{
    // Palettised and DXT1 formats are picked out by kind before the bit count is looked at, since
    // their tiles do not follow from bits per pixel. What is left is told apart by size and alpha.
    if (IsPalettised(f))
        return {pl::GX_TF_C8, &NiNGCTextureData::WriteNGCCI8, &NiNGCTextureData::GetPadSizePalettized};
    if (f.GetFormat() == NiPixelFormat::FORMAT_DXT1)
        return {pl::GX_TF_CMPR, &NiNGCTextureData::WriteNGCCmpr, &NiNGCTextureData::GetPadSizeCompressed};
    if (f.GetBitsPerPixel() == 16)
        return {HasAlphaComponent(f) ? pl::GX_TF_RGB5A3 : pl::GX_TF_RGB565, &NiNGCTextureData::WriteNGC16Bit,
                &NiNGCTextureData::GetPadSizeHighColor};
    // Bump data keeps its four bytes (rearranged for these tiles), so it
    // takes the four-byte writer although it has no alpha component.
    if (HasAlphaComponent(f) || f == NiPixelFormat::BUMPLUMA32)
        return {pl::GX_TF_RGBA8, &NiNGCTextureData::WriteNGCRGBA8, &NiNGCTextureData::GetPadSizeTrueColor};
    return {pl::GX_TF_RGBA8, &NiNGCTextureData::WriteNGCRGB8, &NiNGCTextureData::GetPadSizeTrueColor};
}

std::uint32_t Address(const std::uint8_t* p)
{
    // Going through the physical address gives a 32-bit value in the cached range whatever the
    // pointer looks like to this program. A pointer with no physical address becomes 0.
    const std::uint32_t physical = pl::cachedToPhysical(p);
    return physical == pl::PHYSICAL_NONE ? 0u : physical | pl::CACHED_BASE;
}

// Height comes before width in the header. The texel field takes an offset from the start of the
// block, which Unpack later replaces. One wrap value serves both directions, and one filter both
// minifying and magnifying. Byte 35 stays 0 until Unpack marks the header.
void WriteTextureHeader(std::uint8_t* h, std::uint32_t width, std::uint32_t height, std::uint32_t format,
                        std::uint32_t texelOffset, std::uint32_t wrap, std::uint32_t filter,
                        std::uint32_t maxLevel)
{
    Put16(h, height);
    Put16(h + 2, width);
    Put32(h + 4, format);
    Put32(h + 8, texelOffset);
    Put32(h + 12, wrap);
    Put32(h + 16, wrap);
    Put32(h + 20, filter);
    Put32(h + 24, filter);
    Put32(h + 28, 0); // level-of-detail bias 0.0
    h[32] = 0;
    h[33] = 0;
    h[34] = static_cast<std::uint8_t>(maxLevel);
    h[35] = 0;
}

} // namespace

// ---------------------------------------------------------------------------

NiNGCTextureData::~NiNGCTextureData()
{
    // The derived classes allocate the block, but this base owns it and is the one place that
    // frees it at the end of the object's life.
    _NiPhysicalFree(m_pucBlock);
}

std::uint32_t NiNGCTextureData::GetPadSizePalettized(std::uint32_t w, std::uint32_t h)
{
    // A tile is 8 by 4 one-byte indices, 32 bytes. A level of 16 by 16 takes 2 * 4 tiles, 256
    // bytes.
    return Tiles(w, 8) * Tiles(h, 4) * 32;
}

std::uint32_t NiNGCTextureData::GetPadSizeHighColor(std::uint32_t w, std::uint32_t h)
{
    // A tile is 4 by 4 texels of two bytes, again 32 bytes.
    return Tiles(w, 4) * Tiles(h, 4) * 32;
}

std::uint32_t NiNGCTextureData::GetPadSizeCompressed(std::uint32_t w, std::uint32_t h)
{
    // A tile covers 8 by 8 texels as four DXT1 blocks of 8 bytes, so even a 1 by 1 level takes 32
    // bytes.
    return Tiles(w, 8) * Tiles(h, 8) * 32;
}

std::uint32_t NiNGCTextureData::GetPadSizeTrueColor(std::uint32_t w, std::uint32_t h)
{
    // 16 texels of four bytes make 64 bytes, the two 32-byte halves that WriteTrueColour fills.
    return Tiles(w, 4) * Tiles(h, 4) * 64;
}

std::uint32_t NiNGCTextureData::WriteNGCCI8(const std::uint8_t* source, std::uint8_t* destination,
                                            std::uint32_t width, std::uint32_t height)
{
    return WriteTiles(destination, width, height, 8, 4, 32,
                      [&](std::uint8_t* tile, std::uint32_t n, std::uint32_t x, std::uint32_t y)
                      { tile[n] = source[y * width + x]; });
}

std::uint32_t NiNGCTextureData::WriteNGC16Bit(const std::uint8_t* source, std::uint8_t* destination,
                                              std::uint32_t width, std::uint32_t height)
{
    // The two bytes of a texel are copied in the order they are stored, without a swap. Texel 5 of
    // a tile goes to bytes 10 and 11.
    return WriteTiles(destination, width, height, 4, 4, 32,
                      [&](std::uint8_t* tile, std::uint32_t n, std::uint32_t x, std::uint32_t y)
                      { std::memcpy(tile + 2 * n, source + 2 * (y * width + x), 2); });
}

std::uint32_t NiNGCTextureData::WriteNGCRGBA8(const std::uint8_t* source, std::uint8_t* destination,
                                              std::uint32_t width, std::uint32_t height)
{
    return WriteTrueColour(source, destination, width, height, 4);
}

std::uint32_t NiNGCTextureData::WriteNGCRGB8(const std::uint8_t* source, std::uint8_t* destination,
                                             std::uint32_t width, std::uint32_t height)
{
    return WriteTrueColour(source, destination, width, height, 3);
}

std::uint32_t NiNGCTextureData::WriteNGCCmpr(const std::uint8_t* source, std::uint8_t* destination,
                                             std::uint32_t width, std::uint32_t height)
{
    // The source is addressed in rows of 4 by 4 blocks, not in tiles. A level narrower than 4
    // texels still has one whole block a row.
    const std::uint32_t blocksWide = Tiles(width, 4);
    const std::uint32_t blocksHigh = Tiles(height, 4);
    std::uint8_t* out = destination;
    for (std::uint32_t ty = 0; ty < Tiles(height, 8); ++ty)
        for (std::uint32_t tx = 0; tx < Tiles(width, 8); ++tx)
            for (std::uint32_t sub = 0; sub < 4; ++sub, out += 8)
            {
                // The low bit of sub picks the column and the high bit the row, so a tile's blocks
                // go out top left, top right, bottom left, bottom right.
                const std::uint32_t bx = tx * 2 + (sub & 1);
                const std::uint32_t by = ty * 2 + (sub >> 1);
                // Small levels do not fill their tile: a 4 by 4 level has one block, and the other
                // three are written as zeros rather than read from beyond the source.
                if (bx < blocksWide && by < blocksHigh)
                    SwizzleDXT1(source + 8 * (by * blocksWide + bx), out);
                else
                    std::memset(out, 0, 8);
            }
    return static_cast<std::uint32_t>(out - destination);
}

std::uint32_t NiNGCTextureData::WriteRGBA32FromNGCRGBA8(const std::uint8_t* source, std::uint8_t* destination,
                                                        std::uint32_t width, std::uint32_t height)
{
    const std::uint8_t* in = source;
    for (std::uint32_t ty = 0; ty < Tiles(height, 4); ++ty)
        for (std::uint32_t tx = 0; tx < Tiles(width, 4); ++tx, in += 64)
            for (std::uint32_t n = 0; n < 16; ++n)
            {
                const std::uint32_t x = tx * 4 + n % 4;
                const std::uint32_t y = ty * 4 + n / 4;
                // Padding texels have no place in the linear image. They are skipped, while the
                // input still moves on by whole tiles.
                if (x >= width || y >= height)
                    continue;
                std::uint8_t* t = destination + (y * width + x) * 4;
                // The inverse of the order in WriteTrueColour, so a change to either must be made
                // to both.
                t[0] = in[2 * n + 1];
                t[1] = in[32 + 2 * n];
                t[2] = in[32 + 2 * n + 1];
                t[3] = in[2 * n];
            }
    return static_cast<std::uint32_t>(in - source);
}

const std::uint8_t* NiNGCTextureData::GetTexDescriptor(std::uint32_t index) const
{
    // The count at byte 4 is written as 1 by the code that builds blocks here, so index 0 is the
    // one that yields a pointer.
    if (!m_pucBlock || index >= Get32(m_pucBlock + 4))
        return nullptr;
    return m_pucBlock + DESCRIPTOR_OFFSET + 8 * index;
}

bool NiNGCTextureData::GetDescriptor(Descriptor& out) const
{
    if (!m_pucBlock)
        return false;
    out = Descriptor();
    // Without a colour table the texture header sits where the colours would start, at 32. With
    // one it follows the colours: 256 entries put it at 32 + 512 = 544.
    std::uint32_t header = COLOUR_DATA_OFFSET;
    // Zero means no colour table. The test holds on an unpacked block too, because Unpack leaves a
    // zero offset at zero.
    if (Get32(m_pucBlock + DESCRIPTOR_OFFSET + 4) != 0)
    {
        out.entries = static_cast<std::uint16_t>(Get16(m_pucBlock + COLOUR_HEADER_OFFSET));
        out.colourFormat = Get32(m_pucBlock + COLOUR_HEADER_OFFSET + 4);
        out.colours = m_pucBlock + COLOUR_DATA_OFFSET;
        header += 2u * out.entries;
    }
    const std::uint8_t* h = m_pucBlock + header;
    out.height = Get16(h);
    out.width = Get16(h + 2);
    out.format = Get32(h + 4);
    // Worked out with the same rounding that ConvertToTEXPal uses to place the texels; the two
    // must stay in step. A header at 544 ends at 580, so the texels start at 608.
    out.texels = m_pucBlock + RoundUp32(header + TEXTURE_HEADER_SIZE);
    out.wrapS = Get32(h + 12);
    out.wrapT = Get32(h + 16);
    out.minFilter = Get32(h + 20);
    out.magFilter = Get32(h + 24);
    const std::uint32_t bias = Get32(h + 28);
    // The field holds the bits of a float, so they are copied over rather than converted as a
    // number.
    std::memcpy(&out.lodBias, &bias, 4);
    out.edgeLod = h[32];
    out.minLevel = h[33];
    out.maxLevel = h[34];
    return true;
}

void NiNGCTextureData::Unpack(std::uint8_t* block)
{
    // Descriptor table, then the descriptor's two headers, then the data
    // fields inside those headers; offset 0 stays null.
    auto toAddress = [block](std::uint8_t* field)
    {
        // The offset is read before it is overwritten and handed back, because the caller still
        // needs it to find the header. For the same reason a block may be unpacked only once after
        // its offsets are written: a second pass would take addresses for offsets.
        const std::uint32_t offset = Get32(field);
        Put32(field, offset ? Address(block + offset) : 0u);
        return offset;
    };
    toAddress(block + 8);
    const std::uint32_t texHeader = toAddress(block + DESCRIPTOR_OFFSET);
    const std::uint32_t colourHeader = toAddress(block + DESCRIPTOR_OFFSET + 4);
    toAddress(block + texHeader + 8);
    block[texHeader + 35] = 1;
    if (colourHeader)
    {
        toAddress(block + colourHeader + 8);
        block[colourHeader + 2] = 1;
    }
}

// ---------------------------------------------------------------------------

NiNGCSourceTextureData::NiNGCSourceTextureData(NiSourceTexture* texture) : NiNGCTextureData(texture) {}

NiNGCSourceTextureData::~NiNGCSourceTextureData()
{
    // The queue holds plain pointers, so an entry left behind would have RebuildQueued call into a
    // destroyed object. The queue itself may not exist.
    NiTPrimitiveArray<void*>* queue = NiNGCRenderer::ms_pkDynamicTextures;
    if (queue)
        for (std::uint16_t i = 0; i < queue->GetSize(); ++i)
            if (queue->GetAt(i) == this)
                queue->RemoveAt(i);
}

NiNGCSourceTextureData* NiNGCSourceTextureData::Create(NiSourceTexture* texture, NiRenderer*)
{
    if (!texture)
        return nullptr;
    NiNGCSourceTextureData* data = new NiNGCSourceTextureData(texture);
    if (data->FinishConstruction())
        return data;
    // Neither the pixels nor the replacement could be formatted: nothing
    // would be drawn from this data, so the texture must not keep it.
    texture->SetRendererData(nullptr);
    return nullptr;
}

bool NiNGCSourceTextureData::FinishConstruction()
{
    NiSourceTexture* texture = static_cast<NiSourceTexture*>(m_pkTexture);
    // The texture's own pixels come first; the image file is read only when there are none. The
    // smart pointer keeps pixels read from the file alive until they are formatted.
    NiPixelDataPtr pixels = texture->GetSourcePixelData();
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    if (!pixels && converter && texture->GetPlatformSpecificFilename().Exists())
        pixels = converter->ReadImageFile(texture->GetPlatformSpecificFilename(), nullptr);
    if (!UsableSize(pixels))
    {
        // The pixels' revision is remembered all the same: an unchanged
        // texture of an unusable size is not queued for a rebuild.
        RememberRevisions(pixels);
        return FormatReplacement(NO_PIXELS_OR_BAD_SIZE);
    }
    // A block that is already there counts as finished and is not built again.
    if (m_pucBlock)
        return true;
    // A construction that failed with these pixels shows the replacement.
    return FormatPixelData(pixels) || FormatReplacement(NO_PIXELS_OR_BAD_SIZE);
}

bool NiNGCSourceTextureData::FormatReplacement(CreationFailure failure)
{
    NiPixelData* replacement = GetReplacementData(m_pkTexture, failure, true);
    // The replacement itself must not fall back on the replacement.
    if (!UsableSize(replacement))
        return false;
    NiPixelFormat chosen;
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    // Failures here return false directly instead of going through FormatPixelData, whose own
    // failures lead back to this method and could recurse without end.
    if (!FindMatchingPixelFormat(*replacement, chosen) || !converter ||
        !converter->CanConvertPixelData(replacement->GetPixelFormat(), chosen))
        return false;
    NiPixelDataPtr converted = converter->ConvertPixelData(*replacement, chosen, nullptr, false);
    if (!converted)
        return false;
    // Set before ConvertToTEXPal, which takes the tile layout and the need for a palette from this
    // member and not from the converted pixels.
    m_kPixelFormat = chosen;
    m_uiWidth = converted->GetWidth(0);
    m_uiHeight = converted->GetHeight(0);
    m_bMipMapped = converted->GetNumMipmapLevels() > 1;
    return ConvertToTEXPal(*converted);
}

bool NiNGCSourceTextureData::FormatPixelData(NiPixelData* pixels)
{
    if (!pixels)
        return false;
    // Holds a reference for the whole call, as the same object is used as source and destination
    // and compared again after the conversion.
    NiPixelDataPtr hold = pixels;
    // Done before anything can fail, so pixels that cannot be formatted are not queued again on
    // each use, only once they change.
    RememberRevisions(pixels);

    NiPixelFormat chosen;
    if (!FindMatchingPixelFormat(*pixels, chosen))
        return FormatReplacement(NO_MATCHING_FORMAT);
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    if (!converter || !converter->CanConvertPixelData(pixels->GetPixelFormat(), chosen))
        return FormatReplacement(CANNOT_CONVERT);
    const bool mipmap = m_pkTexture->GetFormatPreferences().m_eMipMapped == 1;
    // The pixels are also the destination: pixels already in the chosen
    // format come back as they are, without a copy.
    NiPixelDataPtr converted = converter->ConvertPixelData(*pixels, chosen, pixels, mipmap);
    if (!converted)
        return FormatReplacement(CONVERSION_FAILED);
    m_kPixelFormat = chosen;
    m_uiWidth = converted->GetWidth(0);
    m_uiHeight = converted->GetHeight(0);
    m_bMipMapped = converted->GetNumMipmapLevels() > 1;
    if (converted->GetPixelFormat() == NiPixelFormat::BUMPLUMA32)
    {
        // Rearranged in place: a copy, so the texture's own pixels stay.
        if (converted == pixels)
            converted = new NiPixelData(*pixels);
        InvertBumpLumaData(*converted);
    }
    return ConvertToTEXPal(*converted);
}

bool NiNGCSourceTextureData::FindMatchingPixelFormat(const NiPixelData& pixels, NiPixelFormat& out) const
{
    const NiPixelFormat& f = pixels.GetPixelFormat();
    // Formats with an extension value are turned down outright, and FormatPixelData then shows the
    // replacement.
    if (f.GetExtensionValue() != 0)
        return false;
    const std::uint32_t layout = m_pkTexture->GetFormatPreferences().m_ePixelLayout;
    using L = NiTexture::FormatPrefs;
    const bool any = layout == L::PIX_DEFAULT;
    // Pixels already in a readable format are kept when the texture asks for that layout or has no
    // preference. Otherwise a target is chosen below: RGB24 pixels with HIGH_COLOR_16 fail this
    // test and end up as RGB565.
    if (((f == NiPixelFormat::RGBA32 || f == NiPixelFormat::RGB24) && (any || layout == L::TRUE_COLOR_32)) ||
        ((f == NiPixelFormat::PAL8 || f == NiPixelFormat::PALA8) && (any || layout == L::PALETTIZED)) ||
        ((f == RGBA4443 || f == RGB565) && (any || layout == L::HIGH_COLOR_16)) ||
        (f.GetFormat() == NiPixelFormat::FORMAT_DXT1 && (any || layout == L::COMPRESSED)))
    {
        out = f;
        out.SetExtensionValue(0);
        return true;
    }
    if (f.GetBitsPerPixel() == 4)
        return false;
    // A palettised format with alpha carries it in the palette entries, so the format is asked as
    // well as the component bits.
    const bool alpha = HasAlphaComponent(f) || f.GetFormat() == NiPixelFormat::FORMAT_PALALPHA;
    // Relies on the DXT values lying next to each other in the enumeration. Compressed pixels go
    // to RGBA32 whatever the layout asks for, as this is tested before it.
    if (f.GetFormat() >= NiPixelFormat::FORMAT_DXT1 && f.GetFormat() <= NiPixelFormat::FORMAT_DXT5)
        out = NiPixelFormat::RGBA32;
    else if (layout == L::BUMPMAP)
        out = NiPixelFormat::BUMPLUMA32;
    else if (layout == L::HIGH_COLOR_16)
        out = alpha ? RGBA4443 : RGB565;
    else
        out = alpha ? NiPixelFormat::RGBA32 : NiPixelFormat::RGB24;
    return true;
}

void NiNGCSourceTextureData::InvertBumpLumaData(NiPixelData& pixels)
{
    for (std::uint32_t level = 0; level < pixels.GetNumMipmapLevels(); ++level)
    {
        std::uint8_t* t = pixels.GetPixels(level);
        const std::uint32_t count = pixels.GetWidth(level) * pixels.GetHeight(level);
        for (std::uint32_t i = 0; i < count; ++i, t += 4)
        {
            // All three are read before the writes, which overwrite their places. Taking 128 away
            // wraps within a byte and so flips the top bit: u 10, v 200 and fourth 7 become 7,
            // 255, 72, 138.
            const std::uint8_t u = t[0], v = t[1], fourth = t[3];
            t[0] = fourth;
            t[1] = 255;
            t[2] = static_cast<std::uint8_t>(v - 128);
            t[3] = static_cast<std::uint8_t>(u - 128);
        }
    }
}

bool NiNGCSourceTextureData::ConvertToTEXPal(const NiPixelData& converted)
{
    const Layout layout = ChooseLayout(m_kPixelFormat);
    const NiPalette* palette = IsPalettised(m_kPixelFormat) ? converted.GetPalette() : nullptr;
    // Fails before the block is touched, so a block from an earlier build stays whole.
    if (IsPalettised(m_kPixelFormat) && !palette)
        return false;
    const std::uint32_t entries = palette ? palette->GetNumEntries() : 0;
    // For 256 colours and one 64 by 64 level the header is at 544, the texels at 608, and 8 * 16
    // tiles add 4,096 bytes, 4,704 in all.
    const std::uint32_t header = COLOUR_DATA_OFFSET + 2 * entries;
    const std::uint32_t texels = RoundUp32(header + TEXTURE_HEADER_SIZE);
    const std::uint32_t levels = converted.GetNumMipmapLevels();
    std::uint32_t size = texels;
    for (std::uint32_t level = 0; level < levels; ++level)
        size += layout.pad(converted.GetWidth(level), converted.GetHeight(level));
    size = RoundUp32(size);

    // A block that is large enough is used again, and the capacity never shrinks. When it must
    // grow, the new block is obtained before the old one is freed, so a failed allocation leaves
    // the old block and its capacity as they were.
    if (m_uiCapacity < size)
    {
        std::uint8_t* block = static_cast<std::uint8_t*>(_NiPhysicalAlloc(size, 0, 32, 0, this));
        if (!block)
            return false;
        _NiPhysicalFree(m_pucBlock);
        m_pucBlock = block;
        m_uiCapacity = size;
    }
    std::uint8_t* b = m_pucBlock;
    // A reused block still holds addresses and unpacked marks from its last build. Both are
    // cleared and offsets written afresh, which Unpack depends on.
    std::memset(b, 0, texels);
    Put32(b, ms_uiTEXPalVersion);
    Put32(b + 4, 1);
    Put32(b + 8, DESCRIPTOR_OFFSET);
    Put32(b + DESCRIPTOR_OFFSET, header);
    Put32(b + DESCRIPTOR_OFFSET + 4, palette ? COLOUR_HEADER_OFFSET : 0);
    if (palette)
    {
        // Alpha palettes keep their alpha in RGB5A3 entries.
        const bool alpha = m_kPixelFormat.GetFormat() == NiPixelFormat::FORMAT_PALALPHA;
        Put16(b + COLOUR_HEADER_OFFSET, entries);
        Put32(b + COLOUR_HEADER_OFFSET + 4, alpha ? pl::GX_TL_RGB5A3 : pl::GX_TL_RGB565);
        Put32(b + COLOUR_HEADER_OFFSET + 8, COLOUR_DATA_OFFSET);
        const NiPalette::PaletteEntry* e = palette->GetEntries();
        for (std::uint32_t i = 0; i < entries; ++i)
            Put16(b + COLOUR_DATA_OFFSET + 2 * i, alpha ? RGB5A3Entry(e[i]) : RGB565Entry(e[i]));
        pl::dcStoreRangeNoSync(b + COLOUR_DATA_OFFSET, 512);
    }
    // The highest level is one less than the count; the test keeps a count of zero from wrapping
    // round.
    WriteTextureHeader(b + header, converted.GetWidth(0), converted.GetHeight(0), layout.format, texels,
                       pl::GX_REPEAT, pl::GX_NEAR, levels ? levels - 1 : 0);
    std::uint8_t* out = b + texels;
    for (std::uint32_t level = 0; level < levels; ++level)
    {
        const std::uint32_t w = converted.GetWidth(level), h = converted.GetHeight(level);
        const std::uint32_t pad = layout.pad(w, h);
        const std::uint32_t written = layout.writer(converted.GetPixels(level), out, w, h);
        if (written < pad)
            std::memset(out + written, 0, pad - written);
        // The texture unit reads main memory, not the processor's cache, so each level has to be
        // written back before it can be drawn.
        pl::dcStoreRangeNoSync(out, pad);
        out += pad;
    }
    std::memset(out, 0, static_cast<std::size_t>(b + size - out));
    Unpack(b);
    // The stores above only start the write-back; this waits until they are done.
    pl::ppcSync();
    return true;
}

bool NiNGCSourceTextureData::UpdateAndUseTexture()
{
    const NiPixelData* pixels = static_cast<NiSourceTexture*>(m_pkTexture)->GetSourcePixelData();
    if (!pixels)
        return true;
    // The palette is compared by pointer as well as by revision, since another palette may happen
    // to carry the same revision number.
    const NiPalette* palette = pixels->GetPalette();
    if (pixels->GetRevisionID() != m_uiPixelRevision ||
        (palette && (palette != m_pkPalette || palette->GetRevisionID() != m_uiPaletteRevision)))
        NiNGCRenderer::AddDynamicTexture(this);
    return true;
}

bool NiNGCSourceTextureData::RebuildTEXPal()
{
    NiPixelData* pixels = static_cast<NiSourceTexture*>(m_pkTexture)->GetSourcePixelData();
    // Pixels changed to (or still of) an unusable size keep the replacement.
    if (!UsableSize(pixels))
    {
        RememberRevisions(pixels);
        return FormatReplacement(NO_PIXELS_OR_BAD_SIZE);
    }
    return FormatPixelData(pixels);
}

void NiNGCSourceTextureData::RememberRevisions(const NiPixelData* pixels)
{
    // Missing pixels or a missing palette are remembered as zero and null. The palette pointer is
    // kept for comparison and holds no reference.
    m_uiPixelRevision = pixels ? pixels->GetRevisionID() : 0;
    m_pkPalette = pixels ? pixels->GetPalette() : nullptr;
    m_uiPaletteRevision = m_pkPalette ? m_pkPalette->GetRevisionID() : 0;
}

bool NiNGCSourceTextureData::RebuildQueued(void* data)
{
    // A null entry reports failure. The cast needs the pointer to have been queued as this exact
    // class, the form in which the destructor looks for it.
    return data && static_cast<NiNGCSourceTextureData*>(data)->RebuildTEXPal();
}

// ---------------------------------------------------------------------------

NiNGCRenderedTextureData* NiNGCRenderedTextureData::Create(NiRenderedTexture* texture, NiRenderer*)
{
    if (!texture)
        return nullptr;
    const std::uint32_t width = texture->GetWidth();
    const std::uint32_t height = texture->GetHeight();
    // The extra 96 bytes are the headers: 32 before the texture header and its 36 make 68, rounded
    // up to 32 for the texels.
    const std::uint32_t size =
        pl::gxGetTexBufferSize(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                               pl::GX_TF_RGBA8, false, 0) +
        96;
    // Allocated before the data object is made, so a failure leaves nothing to undo.
    std::uint8_t* block = static_cast<std::uint8_t*>(_NiPhysicalAlloc(size, 0, 32, 0, texture));
    if (!block)
        return nullptr;
    NiNGCRenderedTextureData* data = new NiNGCRenderedTextureData(texture);
    data->m_uiWidth = width;
    data->m_uiHeight = height;
    data->m_kPixelFormat = NiPixelFormat::RGBA32;
    data->m_pucBlock = block;
    // Also leaves the colour header offset at zero, which GetDescriptor and Unpack take to mean no
    // palette.
    std::memset(block, 0, 96);
    Put32(block, ms_uiTEXPalVersion);
    Put32(block + 4, 1);
    Put32(block + 8, DESCRIPTOR_OFFSET);
    Put32(block + DESCRIPTOR_OFFSET, COLOUR_DATA_OFFSET);
    WriteTextureHeader(block + COLOUR_DATA_OFFSET, width, height, pl::GX_TF_RGBA8, 96, pl::GX_CLAMP,
                       pl::GX_LINEAR, 0);
    Unpack(block);
    return data;
}

// ---------------------------------------------------------------------------

NiNGCBltSourceData* NiNGCBltSourceData::Create(const NiMemObject*, NiBltSource* source)
{
    if (!source)
        return nullptr;
    NiImageConverter* converter = NiImageConverter::GetImageConverter();
    NiPixelDataPtr pixels = source->GetSourcePixelData();
    if (!pixels && converter && source->GetFilename().Exists())
        pixels = converter->ReadImageFile(source->GetFilename(), nullptr);
    if (!pixels)
        return nullptr;
    // Pixels already in ARGB32 are shared rather than converted, and a converter is then not
    // needed at all.
    if (!(pixels->GetPixelFormat() == ARGB32))
    {
        if (!converter || !converter->CanConvertPixelData(pixels->GetPixelFormat(), ARGB32))
            return nullptr;
        pixels = converter->ConvertPixelData(*pixels, ARGB32, nullptr, false);
        if (!pixels)
            return nullptr;
    }
    // The data keeps its own reference to the pixels, so those read from a file or newly converted
    // outlive this call.
    auto* data = new NiNGCBltSourceData(source, pixels);
    source->SetRendererData(data);
    return data;
}
