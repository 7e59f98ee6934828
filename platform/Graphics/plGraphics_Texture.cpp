// Texel decoding and sampling: every texture format in its tiles,
// big-endian, palettes for the colour-index formats, mipmap levels, wrap
// modes, filters and the level of detail (plGraphics_Texture.h).
//
// Texels: intensity formats give the intensity in all four channels (I4, I8)
// or in red, green and blue (IA4, IA8: alpha in the high nibble or the first
// byte); fields are widened by repeating their high bits. CMPR blocks derive
// their two middle colours as (2 c0 + c1) / 3 and (c0 + 2 c1) / 3 when the
// first colour's 16 bits are the greater, otherwise (c0 + c1) / 2 and
// transparent black, truncating. A palette index past the palette's entries
// gives transparent black.
//
// Decodes for the draws are kept (at most 64 of them, 64 MB) keyed by the
// bytes' address, format, size, levels and palette, and checked against a
// copy of the bytes they came from before each draw takes one, so that
// texture memory written between draws is always decoded afresh.
#include "platform/Graphics/plGraphics_Texture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "platform/Graphics/plGraphics_Raster.h"

namespace pl
{

namespace
{

std::uint32_t read16(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) << 8 | p[1];
}

std::uint8_t expand(std::uint32_t value, std::uint32_t bits)
{
    value &= (1u << bits) - 1;
    std::uint32_t out = value << (8 - bits);
    for (std::uint32_t filled = bits; filled < 8; filled += bits)
        out |= value << (8 - bits) >> filled;
    return static_cast<std::uint8_t>(out);
}

GxColor fromRgb565(std::uint32_t v)
{
    return {expand(v >> 11, 5), expand(v >> 5, 6), expand(v, 5), 255};
}

GxColor fromRgb5a3(std::uint32_t v)
{
    if (v & 0x8000)
        return {expand(v >> 10, 5), expand(v >> 5, 5), expand(v, 5), 255};
    return {expand(v >> 8, 4), expand(v >> 4, 4), expand(v, 4), expand(v >> 12, 3)};
}

GxColor fromIa8(std::uint32_t v)
{
    const auto i = static_cast<std::uint8_t>(v);
    return {i, i, i, static_cast<std::uint8_t>(v >> 8)};
}

GxColor paletteEntry(const GxTlutObj* palette, std::uint32_t index)
{
    if (!palette || !palette->data || index >= palette->entries)
        return {};
    const std::uint32_t v = read16(static_cast<const std::uint8_t*>(palette->data) + 2 * index);
    switch (palette->format)
    {
    case GX_TL_IA8:
        return fromIa8(v);
    case GX_TL_RGB565:
        return fromRgb565(v);
    case GX_TL_RGB5A3:
        return fromRgb5a3(v);
    default:
        return {};
    }
}

GxColor cmprTexel(const std::uint8_t* block, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t v0 = read16(block), v1 = read16(block + 2);
    const std::uint32_t index = block[4 + y] >> (6 - 2 * x) & 3;
    const GxColor c0 = fromRgb565(v0), c1 = fromRgb565(v1);
    if (index < 2)
        return index == 0 ? c0 : c1;
    auto mix = [](std::uint8_t a, std::uint8_t b, std::uint32_t wa, std::uint32_t wb, std::uint32_t d)
    { return static_cast<std::uint8_t>((a * wa + b * wb) / d); };
    if (v0 > v1)
    {
        const std::uint32_t wa = index == 2 ? 2 : 1, wb = 3 - wa;
        return {mix(c0.r, c1.r, wa, wb, 3), mix(c0.g, c1.g, wa, wb, 3), mix(c0.b, c1.b, wa, wb, 3), 255};
    }
    if (index == 3)
        return {};
    return {mix(c0.r, c1.r, 1, 1, 2), mix(c0.g, c1.g, 1, 1, 2), mix(c0.b, c1.b, 1, 1, 2), 255};
}

// One texel of a level whose bytes start at data; (x, y) inside the level.
// (Tiles are 4 or 8 texels a side.) Always inlined: a loop made for one
// format loses the choice of format.
[[gnu::always_inline]] inline GxColor decodeAt(const std::uint8_t* data, std::uint32_t format,
                                               const GxTileShape& tile, std::uint32_t across,
                                               const GxTlutObj* palette, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t shiftX = tile.width == 8 ? 3 : 2, shiftY = tile.height == 8 ? 3 : 2;
    const std::uint8_t* t = data + ((y >> shiftY) * across + (x >> shiftX)) * tile.bytes;
    const std::uint32_t ix = x & (tile.width - 1), iy = y & (tile.height - 1);
    const std::uint32_t k = iy * tile.width + ix;
    switch (format)
    {
    case GX_TF_I4:
    {
        const std::uint8_t i = expand(t[k / 2] >> (ix & 1 ? 0 : 4), 4);
        return {i, i, i, i};
    }
    case GX_TF_I8:
        return {t[k], t[k], t[k], t[k]};
    case GX_TF_IA4:
    {
        const std::uint8_t i = expand(t[k], 4);
        return {i, i, i, expand(t[k] >> 4, 4)};
    }
    case GX_TF_IA8:
        return fromIa8(read16(t + 2 * k));
    case GX_TF_RGB565:
        return fromRgb565(read16(t + 2 * k));
    case GX_TF_RGB5A3:
        return fromRgb5a3(read16(t + 2 * k));
    case GX_TF_RGBA8:
        return {t[2 * k + 1], t[32 + 2 * k], t[33 + 2 * k], t[2 * k]};
    case GX_TF_C4:
        return paletteEntry(palette, t[k / 2] >> (ix & 1 ? 0 : 4) & 15);
    case GX_TF_C8:
        return paletteEntry(palette, t[k]);
    case GX_TF_C14X2:
        return paletteEntry(palette, read16(t + 2 * k) & 0x3FFF);
    case GX_TF_CMPR:
        return cmprTexel(t + ((iy / 4) * 2 + ix / 4) * 8, ix % 4, iy % 4);
    default:
        return {};
    }
}

// Rows first .. end of a level w texels wide (across tiles a row) decoded
// into out, in one format: its tile shape and texel layout are known here.
template <std::uint32_t FORMAT>
void decodeRows(const std::uint8_t* data, std::uint32_t across, const GxTlutObj* palette, std::uint32_t w,
                std::uint32_t first, std::uint32_t end, GxColor* out)
{
    constexpr GxTileShape tile = gxTileShape(FORMAT);
    for (std::uint32_t y = first; y < end; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            *out++ = decodeAt(data, FORMAT, tile, across, palette, x, y);
}

using DecodeRows = void (*)(const std::uint8_t*, std::uint32_t, const GxTlutObj*, std::uint32_t,
                            std::uint32_t, std::uint32_t, GxColor*);

// decodeRows for a texture format; formats without texels decode as
// decodeAt reads them, transparent black.
DecodeRows decoderOf(std::uint32_t format)
{
    switch (format)
    {
    case GX_TF_I4:
        return &decodeRows<GX_TF_I4>;
    case GX_TF_I8:
        return &decodeRows<GX_TF_I8>;
    case GX_TF_IA4:
        return &decodeRows<GX_TF_IA4>;
    case GX_TF_IA8:
        return &decodeRows<GX_TF_IA8>;
    case GX_TF_RGB565:
        return &decodeRows<GX_TF_RGB565>;
    case GX_TF_RGB5A3:
        return &decodeRows<GX_TF_RGB5A3>;
    case GX_TF_RGBA8:
        return &decodeRows<GX_TF_RGBA8>;
    case GX_TF_C4:
        return &decodeRows<GX_TF_C4>;
    case GX_TF_C8:
        return &decodeRows<GX_TF_C8>;
    case GX_TF_C14X2:
        return &decodeRows<GX_TF_C14X2>;
    case GX_TF_CMPR:
        return &decodeRows<GX_TF_CMPR>;
    default:
        return [](const std::uint8_t*, std::uint32_t, const GxTlutObj*, std::uint32_t w, std::uint32_t first,
                  std::uint32_t end, GxColor* out)
        { std::fill_n(out, std::size_t(end - first) * w, GxColor{}); };
    }
}

// Levels a texture has: down to 1 x 1 with mipmaps.
std::uint32_t levelCount(const GxTexObj& texture, std::uint32_t most)
{
    if (!texture.mipmap)
        return 1;
    std::uint32_t levels = 1;
    for (std::uint32_t size = std::max(texture.width, texture.height); size > 1 && levels < most; size >>= 1)
        ++levels;
    return levels;
}

std::uint32_t levelSize(std::uint32_t size, std::uint32_t level)
{
    return std::max(1u, size >> level);
}

std::uint32_t levelOffset(const GxTexObj& texture, std::uint32_t level)
{
    std::uint32_t offset = 0;
    for (std::uint32_t l = 0; l < level; ++l)
        offset += gxTiledSize(texture.format, levelSize(texture.width, l), levelSize(texture.height, l));
    return offset;
}

GxColor blend(const GxColor& a, const GxColor& b, std::int32_t f)
{
    return std::bit_cast<GxColor>(gxBlendWords(
        std::bit_cast<std::uint32_t>(a), std::bit_cast<std::uint32_t>(b), static_cast<std::uint32_t>(f)));
}

// The bytes one decode depends on: the texture's levels, then the palette's
// entries (colour-index formats).
struct DecodeKey
{
    const void* data = nullptr;
    std::uint32_t format = 0, width = 0, height = 0, levels = 0;
    GxTlutObj palette;
    bool operator==(const DecodeKey&) const = default;
};

} // namespace

struct GxDecodedTexture
{
    DecodeKey key;
    std::vector<std::uint8_t> bytes; // what was decoded: the levels, then the palette
    std::vector<GxColor> texels;     // the levels one after another
    std::uint64_t used = 0;          // when a draw last took it
};

namespace
{

// Decodes shared between draws. A draw takes a decode only when the bytes
// behind it are still the same: copies into textures and the program's own
// writes change texture memory between draws, with or without an
// invalidation call.
class DecodeCache
{
public:
    std::shared_ptr<const GxDecodedTexture> take(const DecodeKey& key, std::uint32_t textureBytes,
                                                 const GxTileShape& tile)
    {
        const auto* data = static_cast<const std::uint8_t*>(key.data);
        const auto* palette = static_cast<const std::uint8_t*>(key.palette.data);
        const std::uint32_t paletteBytes = palette ? 2 * key.palette.entries : 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_clock;
        std::shared_ptr<GxDecodedTexture>* slot = nullptr;
        for (auto& e : m_entries)
            if (e->key == key)
            {
                slot = &e;
                break;
            }
        if (slot && (*slot)->bytes.size() == textureBytes + paletteBytes &&
            std::memcmp((*slot)->bytes.data(), data, textureBytes) == 0 &&
            (!paletteBytes || std::memcmp((*slot)->bytes.data() + textureBytes, palette, paletteBytes) == 0))
        {
            (*slot)->used = m_clock;
            return *slot;
        }
        const auto fill = [&](GxDecodedTexture& d)
        {
            d.used = m_clock;
            d.bytes.assign(data, data + textureBytes);
            if (paletteBytes)
                d.bytes.insert(d.bytes.end(), palette, palette + paletteBytes);
            decode(d, tile);
        };
        // The bytes of a texture copied every frame change every frame: the
        // decode kept for them, when no queued draw holds it any more, is
        // made again in place rather than in fresh blocks of the heap (which
        // the system would have to hand over and clear page by page).
        if (slot && slot->use_count() == 1)
        {
            fill(**slot);
            return *slot;
        }
        // Draws still queued keep the decode they took; this one is new.
        auto made = std::make_shared<GxDecodedTexture>();
        made->key = key;
        fill(*made);
        keep(made);
        return made;
    }

    // Holds a new decode in place of an older one of the same key. Called
    // with the lock held.
    void keep(const std::shared_ptr<GxDecodedTexture>& made)
    {
        std::shared_ptr<GxDecodedTexture>* slot = nullptr;
        for (auto& e : m_entries)
            if (e->key == made->key)
            {
                slot = &e;
                break;
            }
        if (slot)
            *slot = made;
        else
            m_entries.push_back(made);
        // The least recently taken go first, never the one just made.
        auto bytes = [this]
        {
            std::size_t total = 0;
            for (const auto& e : m_entries)
                total += e->bytes.size() + e->texels.size() * sizeof(GxColor);
            return total;
        };
        while (m_entries.size() > 1 && (m_entries.size() > MAX_ENTRIES || bytes() > MAX_BYTES))
            m_entries.erase(std::min_element(m_entries.begin(), m_entries.end(),
                                             [](const auto& a, const auto& b) { return a->used < b->used; }));
    }

    // A decode of key to be filled with textureBytes bytes and count
    // texels, out of the cache until it is given back: draws cannot take it
    // half made.
    std::shared_ptr<GxDecodedTexture> room(const DecodeKey& key, std::uint32_t textureBytes,
                                           std::size_t count)
    {
        std::shared_ptr<GxDecodedTexture> made;
        {
            // A frame copies into the same texture every frame: the decode
            // kept for it, when no queued draw holds it any more, takes the
            // new texels in place instead of two fresh blocks of the heap.
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto e = m_entries.begin(); e != m_entries.end(); ++e)
                if ((*e)->key == key && e->use_count() == 1)
                {
                    made = std::move(*e);
                    m_entries.erase(e);
                    break;
                }
        }
        if (!made)
        {
            made = std::make_shared<GxDecodedTexture>();
            made->key = key;
        }
        made->bytes.resize(textureBytes);
        made->texels.resize(count);
        return made;
    }

    // Holds a decode made in room() as the decode of the bytes at its
    // key's data as they are now.
    void give(const std::shared_ptr<GxDecodedTexture>& made)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        made->used = ++m_clock;
        keep(made);
    }

private:
    static constexpr std::size_t MAX_ENTRIES = 64;
    static constexpr std::size_t MAX_BYTES = 64u << 20;

    static void decode(GxDecodedTexture& d, const GxTileShape& tile)
    {
        const DecodeKey& k = d.key;
        const GxTlutObj* palette = k.palette.data ? &k.palette : nullptr;
        // The palette is read from the copy, so that the decode is of the
        // bytes compared.
        GxTlutObj copied;
        if (palette)
        {
            copied = *palette;
            copied.data = d.bytes.data() + (d.bytes.size() - 2 * palette->entries);
            palette = &copied;
        }
        std::size_t texels = 0;
        for (std::uint32_t l = 0; l < k.levels; ++l)
            texels += static_cast<std::size_t>(levelSize(k.width, l)) * levelSize(k.height, l);
        d.texels.resize(texels);
        GxColor* out = d.texels.data();
        std::uint32_t offset = 0;
        for (std::uint32_t l = 0; l < k.levels; ++l)
        {
            const std::uint32_t w = levelSize(k.width, l), h = levelSize(k.height, l);
            const std::uint32_t across = (w + tile.width - 1) / tile.width;
            // Each texel alone: the rows are shared out among the workers.
            const DecodeRows rows = decoderOf(k.format);
            const std::uint8_t* const bytes = d.bytes.data() + offset;
            gxRasterParallel(h, w,
                             [&](std::uint32_t first, std::uint32_t end)
                             { rows(bytes, across, palette, w, first, end, out + std::size_t(first) * w); });
            out += std::size_t(w) * h;
            offset += gxTiledSize(k.format, w, h);
        }
    }

    std::mutex m_mutex;
    std::uint64_t m_clock = 0;
    std::vector<std::shared_ptr<GxDecodedTexture>> m_entries;
};

DecodeCache& decodeCache()
{
    static DecodeCache cache;
    return cache;
}

} // namespace

GxCopyRoom gxCopyRoom(const void* data, std::uint32_t width, std::uint32_t height)
{
    GxCopyRoom room;
    if (!data || width == 0 || height == 0)
        return room;
    DecodeKey key;
    key.data = data;
    key.format = GX_TF_RGBA8;
    key.width = width;
    key.height = height;
    key.levels = 1;
    room.decode =
        decodeCache().room(key, gxTiledSize(GX_TF_RGBA8, width, height), std::size_t(width) * height);
    room.texels = room.decode->texels.data();
    room.bytes = room.decode->bytes.data();
    return room;
}

void gxKeepCopyRoom(GxCopyRoom& room)
{
    if (room.decode)
        decodeCache().give(room.decode);
    room = GxCopyRoom();
}

void gxKeepCopiedTexels(const void* data, std::uint32_t width, std::uint32_t height, const GxColor* texels)
{
    GxCopyRoom room = gxCopyRoom(data, width, height);
    if (!room.decode)
        return;
    std::memcpy(room.bytes, data, room.decode->bytes.size());
    std::memcpy(static_cast<void*>(room.texels), texels, room.decode->texels.size() * sizeof(GxColor));
    gxKeepCopyRoom(room);
}

std::uint32_t gxTiledSize(std::uint32_t format, std::uint32_t width, std::uint32_t height)
{
    const GxTileShape tile = gxTileShape(format);
    if (!tile.bytes)
        return 0;
    return (width + tile.width - 1) / tile.width * ((height + tile.height - 1) / tile.height) * tile.bytes;
}

GxColor gxDecodeTexel(const GxTexObj& texture, const GxTlutObj* palette, std::uint32_t level, std::uint32_t x,
                      std::uint32_t y)
{
    if (!texture.data || !texture.width || !texture.height || level >= levelCount(texture, 32) ||
        !gxTileShape(texture.format).bytes)
        return {};
    const std::uint32_t w = levelSize(texture.width, level), h = levelSize(texture.height, level);
    if (x >= w || y >= h)
        return {};
    const auto* data = static_cast<const std::uint8_t*>(texture.data) + levelOffset(texture, level);
    const GxTileShape tile = gxTileShape(texture.format);
    return decodeAt(data, texture.format, tile, (w + tile.width - 1) / tile.width, palette, x, y);
}

void GxSampler::prepare(const GxTexObj& texture, const GxTlutObj* palette, bool decode)
{
    m_texture = texture;
    m_hasPalette = palette != nullptr;
    m_paletteSlot = palette ? *palette : GxTlutObj();
    m_levels = 0;
    m_decoded.reset();
    m_flat = false;
    std::fill(m_texels, m_texels + MAX_LEVELS, nullptr);
    std::fill(m_levelTextures, m_levelTextures + MAX_LEVELS, GxFlatTexture{});
    m_tile = gxTileShape(texture.format);
    if (!texture.data || !texture.width || !texture.height || !m_tile.bytes)
        return;
    m_levels = levelCount(texture, MAX_LEVELS);
    for (std::uint32_t l = 0; l < m_levels; ++l)
    {
        m_data[l] = static_cast<const std::uint8_t*>(texture.data) + levelOffset(texture, l);
        m_width[l] = levelSize(texture.width, l);
        m_height[l] = levelSize(texture.height, l);
        m_across[l] = (m_width[l] + m_tile.width - 1) / m_tile.width;
        m_scale[l][0] = static_cast<float>(m_width[l]) / static_cast<float>(m_width[0]);
        m_scale[l][1] = static_cast<float>(m_height[l]) / static_cast<float>(m_height[0]);
    }
    // One level read the same way magnified or minified: no level of detail
    // to work out.
    const std::uint32_t minFilter = texture.minFilter;
    const bool minLinear =
        minFilter == GX_LINEAR || minFilter == GX_LIN_MIP_NEAR || minFilter == GX_LIN_MIP_LIN;
    m_oneFilter = m_levels == 1 && minLinear == (texture.magFilter != GX_NEAR);

    if (!decode)
        return;
    DecodeKey key;
    key.data = texture.data;
    key.format = texture.format;
    key.width = texture.width;
    key.height = texture.height;
    // Only the levels a read can reach: the bytes past them need not be
    // there. (A level left out would be read from the bytes.)
    key.levels = 1;
    if (minFilter > GX_LINEAR && m_levels > 1)
    {
        key.levels = m_levels;
        if (texture.maxLod >= 0.0f && texture.maxLod < static_cast<float>(m_levels - 1))
            key.levels = static_cast<std::uint32_t>(std::ceil(texture.maxLod)) + 1;
    }
    if (palette && palette->data)
        key.palette = *palette;
    m_decoded = decodeCache().take(key, levelOffset(texture, key.levels), m_tile);
    const GxColor* level = m_decoded->texels.data();
    for (std::uint32_t l = 0; l < key.levels; ++l)
    {
        m_texels[l] = level;
        level += static_cast<std::size_t>(m_width[l]) * m_height[l];
    }
    m_flat = m_oneFilter;
    for (std::uint32_t l = 0; l < key.levels; ++l)
    {
        GxFlatTexture& f = m_levelTextures[l];
        f.texels = m_texels[l];
        f.width = static_cast<std::int32_t>(m_width[l]);
        f.height = static_cast<std::int32_t>(m_height[l]);
        f.linear = texture.magFilter != GX_NEAR;
        const std::uint32_t size[2] = {m_width[l], m_height[l]}, mode[2] = {texture.wrapS, texture.wrapT};
        for (int k = 0; k < 2; ++k)
        {
            f.wrap[k] = mode[k];
            f.repeatMask[k] = mode[k] == GX_REPEAT && size[k] > 1 && (size[k] & (size[k] - 1)) == 0
                                  ? static_cast<std::int32_t>(size[k] - 1)
                                  : 0;
        }
    }
}

GxColor GxSampler::texel(std::uint32_t level, std::int32_t x, std::int32_t y) const
{
    const auto w = static_cast<std::int32_t>(m_width[level]), h = static_cast<std::int32_t>(m_height[level]);
    return at(level, static_cast<std::uint32_t>(gxWrapTexel(x, w, m_texture.wrapS)),
              static_cast<std::uint32_t>(gxWrapTexel(y, h, m_texture.wrapT)));
}

GxColor GxSampler::at(std::uint32_t level, std::uint32_t x, std::uint32_t y) const
{
    if (m_texels[level])
        return m_texels[level][static_cast<std::size_t>(y) * m_width[level] + x];
    return decodeAt(m_data[level], m_texture.format, m_tile, m_across[level],
                    m_hasPalette ? &m_paletteSlot : nullptr, x, y);
}

// Inlined into the reads: a call for each level read of each pixel cost
// more than the read's own arithmetic.
[[gnu::always_inline]] inline GxColor GxSampler::filtered(std::uint32_t level, float u, float v,
                                                          bool linear) const
{
    // Level-0 texels to this level's.
    const float su = m_scale[level][0], sv = m_scale[level][1];
    if (!linear)
        return texel(level, gxFixed8(u * su) >> 8, gxFixed8(v * sv) >> 8);
    const std::int32_t fu = gxFixed8(u * su - 0.5f), fv = gxFixed8(v * sv - 0.5f);
    const std::int32_t x = fu >> 8, y = fv >> 8;
    const auto w = static_cast<std::int32_t>(m_width[level]), h = static_cast<std::int32_t>(m_height[level]);
    const auto x0 = static_cast<std::uint32_t>(gxWrapTexel(x, w, m_texture.wrapS));
    const auto x1 = static_cast<std::uint32_t>(gxWrapTexel(x + 1, w, m_texture.wrapS));
    const auto y0 = static_cast<std::uint32_t>(gxWrapTexel(y, h, m_texture.wrapT));
    const auto y1 = static_cast<std::uint32_t>(gxWrapTexel(y + 1, h, m_texture.wrapT));
    if (const GxColor* decoded = m_texels[level])
    {
        const GxColor* row0 = decoded + static_cast<std::size_t>(y0) * m_width[level];
        const GxColor* row1 = decoded + static_cast<std::size_t>(y1) * m_width[level];
        const auto fx = static_cast<std::uint32_t>(fu & 255);
        auto word = [](const GxColor& c) { return std::bit_cast<std::uint32_t>(c); };
        const std::uint32_t top = gxBlendWords(word(row0[x0]), word(row0[x1]), fx);
        const std::uint32_t bottom = gxBlendWords(word(row1[x0]), word(row1[x1]), fx);
        return std::bit_cast<GxColor>(gxBlendWords(top, bottom, static_cast<std::uint32_t>(fv & 255)));
    }
    const GxColor top = blend(at(level, x0, y0), at(level, x1, y0), fu & 255);
    const GxColor bottom = blend(at(level, x0, y1), at(level, x1, y1), fu & 255);
    return blend(top, bottom, fv & 255);
}

namespace
{
// The footprint's longer and shorter extents from the changes of (u, v)
// one pixel right (du) and one down (dv): along the two screen axes, or
// (without edgeLod) along the two diagonals.
template <bool EDGE>
void footprintOf(float du0, float du1, float dv0, float dv1, float& longer, float& shorter)
{
    const auto length = [](float x, float y) { return std::sqrt(x * x + y * y); };
    const float a = EDGE ? length(du0, du1) : length(du0 + dv0, du1 + dv1) / std::sqrt(2.0f);
    const float b = EDGE ? length(dv0, dv1) : length(du0 - dv0, du1 - dv1) / std::sqrt(2.0f);
    longer = std::max(a, b), shorter = std::min(a, b);
}
} // namespace

[[gnu::always_inline]] inline GxSampler::Read GxSampler::readOf(float longer, float shorter) const
{
    const bool magLinear = m_texture.magFilter != GX_NEAR;
    auto lodOf = [](float extent) { return extent > 0.0f ? std::log2(extent) : -64.0f; };
    float biased = lodOf(longer) + m_texture.lodBias;
    if (m_texture.biasClamp)
        biased = std::max(biased, lodOf(shorter));
    if (!(biased > 0.0f))
        return {0, 0, magLinear};

    const std::uint32_t filter = m_texture.minFilter;
    const bool linear = filter == GX_LINEAR || filter == GX_LIN_MIP_NEAR || filter == GX_LIN_MIP_LIN;
    if (filter <= GX_LINEAR || m_levels == 1)
        return {0, 0, linear};
    // The maximum wins over a minimum above it.
    const float highest = std::min(m_texture.maxLod, static_cast<float>(m_levels - 1));
    const float clamped = std::min(std::max(biased, m_texture.minLod), highest);
    if (!(clamped > 0.0f))
        return {0, 0, linear};
    if (filter == GX_NEAR_MIP_NEAR || filter == GX_LIN_MIP_NEAR)
        return {static_cast<std::uint32_t>(std::floor(clamped + 0.5f)), 0, linear};
    // Between two levels.
    const auto fine = static_cast<std::uint32_t>(std::floor(clamped));
    const auto f = static_cast<std::int32_t>((clamped - static_cast<float>(fine)) * 256.0f);
    return {fine, fine + 1 >= m_levels ? 0 : f, linear};
}

GxColor GxSampler::read(const Read& r, float u, float v) const
{
    const GxColor a = filtered(r.level, u, v, r.linear);
    if (r.between == 0)
        return a;
    return blend(a, filtered(r.level + 1, u, v, r.linear), r.between);
}

GxColor GxSampler::sampleLevels(float u, float v, const float du[2], const float dv[2]) const
{
    if (!m_levels)
        return {};
    if (m_oneFilter)
        return filtered(0, u, v, m_texture.magFilter != GX_NEAR);
    float longer, shorter;
    if (m_texture.edgeLod)
        footprintOf<true>(du[0], du[1], dv[0], dv[1], longer, shorter);
    else
        footprintOf<false>(du[0], du[1], dv[0], dv[1], longer, shorter);
    return read(readOf(longer, shorter), u, v);
}

void GxSampler::readsOf(std::uint32_t n, const float* const du[2], const float* const dv[2],
                        Read* reads) const
{
    // The extents four reads at a time (each lane the operations of one
    // read alone: the same bits), then each read's level, worked out again
    // only where its extents differ from the read before it's.
    float longer[4], shorter[4];
    Read last{};
    float lastLonger = 0.0f, lastShorter = 0.0f;
    bool known = false;
    const bool edge = m_texture.edgeLod;
    for (std::uint32_t i = 0; i < n; i += 4)
    {
        const std::uint32_t lanes = std::min(4u, n - i);
#if defined(__SSE2__)
        if (lanes == 4)
        {
            const auto load = [i](const float* p) { return _mm_loadu_ps(p + i); };
            const __m128 du0 = load(du[0]), du1 = load(du[1]), dv0 = load(dv[0]), dv1 = load(dv[1]);
            const auto length = [](__m128 x, __m128 y)
            { return _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y))); };
            __m128 a, b;
            if (edge)
                a = length(du0, du1), b = length(dv0, dv1);
            else
            {
                const __m128 root2 = _mm_set1_ps(std::sqrt(2.0f));
                a = _mm_div_ps(length(_mm_add_ps(du0, dv0), _mm_add_ps(du1, dv1)), root2);
                b = _mm_div_ps(length(_mm_sub_ps(du0, dv0), _mm_sub_ps(du1, dv1)), root2);
            }
            // std::max(a, b) and std::min(a, b): a unless b is the greater
            // (the smaller), which the operands' order gives here, not a
            // number included.
            _mm_storeu_ps(longer, _mm_max_ps(b, a));
            _mm_storeu_ps(shorter, _mm_min_ps(b, a));
        }
        else
#endif
            for (std::uint32_t k = 0; k < lanes; ++k)
            {
                const std::uint32_t at = i + k;
                if (edge)
                    footprintOf<true>(du[0][at], du[1][at], dv[0][at], dv[1][at], longer[k], shorter[k]);
                else
                    footprintOf<false>(du[0][at], du[1][at], dv[0][at], dv[1][at], longer[k], shorter[k]);
            }
        for (std::uint32_t k = 0; k < lanes; ++k)
        {
            if (!known || longer[k] != lastLonger || shorter[k] != lastShorter)
            {
                last = readOf(longer[k], shorter[k]);
                lastLonger = longer[k], lastShorter = shorter[k];
                known = true;
            }
            reads[i + k] = last;
        }
    }
}

} // namespace pl
