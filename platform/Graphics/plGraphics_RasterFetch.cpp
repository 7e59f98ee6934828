// Vertex fetch: each datum a vertex is sent as, direct or through an array,
// turned into what the rasteriser works from (floats with the format's
// fraction applied, colours as bytes, matrix indices).
//
// Arrays are read in the host's byte order, as the renderers fill them:
// 16-bit values and floats as the host stores them, a packed 16-bit colour
// as one host 16-bit word, RGBX8 and RGBA8 colours as one host 32-bit word
// with red in the high byte; the 24-bit colour forms as three bytes, most
// significant first.
#include <cstring>

#include "platform/Graphics/plGraphics_Backend.h"

namespace pl
{

namespace
{
std::uint32_t componentBytes(std::uint32_t type)
{
    static const std::uint32_t bytes[5] = {1, 1, 2, 2, 4};
    return type < 5 ? bytes[type] : 4;
}

// One component of a type at p, as a number (before the fraction).
double readComponent(const std::uint8_t* p, std::uint32_t type)
{
    switch (type)
    {
    case GX_U8:
        return p[0];
    case GX_S8:
        return static_cast<std::int8_t>(p[0]);
    case GX_U16:
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case GX_S16:
    {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    default:
    {
        float v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

std::uint8_t expand(std::uint32_t value, std::uint32_t bits)
{
    value &= (1u << bits) - 1u;
    return static_cast<std::uint8_t>((value << (8 - bits)) | (value >> (2 * bits - 8))); // 5 or 6 bits
}

std::uint8_t expand4(std::uint32_t value)
{
    return static_cast<std::uint8_t>((value & 15u) * 17u);
}

// A colour from its packed word: 16 bits (RGB565, RGBA4), 24 bits (RGB8,
// RGBA6) or 32 bits (RGBX8, RGBA8), most significant component first.
GxColor unpackColor(std::uint32_t w, std::uint32_t type)
{
    switch (type)
    {
    case GX_RGB565:
        return {expand(w >> 11, 5), expand(w >> 5, 6), expand(w, 5), 255};
    case GX_RGB8:
        return {static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 8),
                static_cast<std::uint8_t>(w), 255};
    case GX_RGBX8:
        return {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                static_cast<std::uint8_t>(w >> 8), 255};
    case GX_RGBA4:
        return {expand4(w >> 12), expand4(w >> 8), expand4(w >> 4), expand4(w)};
    case GX_RGBA6:
        return {expand(w >> 18, 6), expand(w >> 12, 6), expand(w >> 6, 6), expand(w, 6)};
    default:
        return {static_cast<std::uint8_t>(w >> 24), static_cast<std::uint8_t>(w >> 16),
                static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w)};
    }
}

std::uint32_t colorArrayWord(const std::uint8_t* p, std::uint32_t type)
{
    if (type == GX_RGB565 || type == GX_RGBA4)
    {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    if (type == GX_RGB8 || type == GX_RGBA6)
        return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Integer components count in units of 2^-fraction; normals have a fixed
// fraction for each signed type.
float scale(std::uint32_t attr, const GxVtxAttrFormat& f)
{
    if (f.type == GX_F32)
        return 1.0f;
    if (attr == GX_VA_NRM || attr == GX_VA_NBT)
        return f.type == GX_S8 ? 1.0f / 64.0f : f.type == GX_S16 ? 1.0f / 16384.0f : 1.0f;
    return 1.0f / static_cast<float>(1u << (f.fraction & 31u));
}
} // namespace

GxVertex gxNewVertex(const GxState& state)
{
    GxVertex v;
    v.posMatrix = static_cast<std::uint8_t>(state.currentMatrix);
    for (std::uint32_t n = 0; n < GX_TEXCOORDS; ++n)
        v.texMatrix[n] = static_cast<std::uint8_t>(state.texCoordGens[n].matrix);
    return v;
}

void gxFetchDatum(GxVertex& v, const GxState& state, std::uint32_t vtxFormat, std::uint32_t attr,
                  std::uint32_t part, bool indexed, const double* values, std::uint32_t count,
                  std::uint32_t type)
{
    if (attr < GX_VA_POS)
    {
        const std::uint8_t index = static_cast<std::uint8_t>(values[0]);
        if (attr == GX_VA_PNMTXIDX)
            v.posMatrix = index;
        else
            v.texMatrix[attr - GX_VA_TEX0MTXIDX] = index;
        return;
    }
    const GxVtxAttrFormat& f = state.vtxFormat[vtxFormat % GX_VTXFMT_COUNT][attr];
    const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
    const bool normal = attr == GX_VA_NRM || attr == GX_VA_NBT;
    // The element an index reads, and the component type the format gives.
    const std::uint8_t* element = nullptr;
    std::uint32_t components = count;
    if (indexed)
    {
        if (!state.arrays[attr])
            return;
        element = static_cast<const std::uint8_t*>(state.arrays[attr]) +
                  static_cast<std::size_t>(values[0]) * state.arrayStrides[attr];
        type = f.type;
        if (attr == GX_VA_POS)
            components = f.count == GX_POS_XY ? 2 : 3;
        else if (normal)
        {
            // One index for the three vectors, or an index for each.
            components = f.count == GX_NRM_NBT ? 9 : 3;
            if (f.count == GX_NRM_NBT3)
                element += static_cast<std::size_t>(part % 3) * 3 * componentBytes(type);
        }
        else if (!colour)
            components = f.count == GX_TEX_S ? 1 : 2;
    }
    if (colour)
    {
        std::uint32_t word = 0;
        if (element)
            word = colorArrayWord(element, type);
        else if (count == 1)
            word = static_cast<std::uint32_t>(values[0]) & 0xFFFFu;
        else
            for (std::uint32_t i = 0; i < count && i < 4; ++i)
                word = word << 8 | (static_cast<std::uint32_t>(values[i]) & 0xFFu);
        v.color[attr - GX_VA_CLR0] = unpackColor(word, type);
        return;
    }
    // Each component is stored straight into the vertex (a row of floats
    // staged on the stack and copied out as wider words would make every
    // copy wait for the stores); those the datum does not have are zero.
    const float k = scale(attr, f);
    auto into = [&](float* out, std::uint32_t first, std::uint32_t room)
    {
        for (std::uint32_t i = 0; i < room; ++i)
        {
            const std::uint32_t at = first + i;
            out[i] = at < components ? static_cast<float>(element ? readComponent(element + at * componentBytes(type), type)
                                                                   : values[at]) *
                                           k
                                     : 0.0f;
        }
    };
    if (attr == GX_VA_POS)
        into(v.position, 0, 3);
    else if (normal)
    {
        float* vectors[3] = {v.normal, v.binormal, v.tangent};
        if (components == 9)
            for (std::uint32_t i = 0; i < 3; ++i)
                into(vectors[i], 3 * i, 3);
        else
            into(vectors[part % 3], 0, 3);
    }
    else
        into(v.texCoord[(attr - GX_VA_TEX0) % GX_TEXCOORDS], 0, 2);
}

} // namespace pl
