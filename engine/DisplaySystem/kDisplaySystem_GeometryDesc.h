#pragma once
// What callers hand the renderer to have geometry built in code: the element
// types of procedural geometry (kTriangleI3, kUVCoordF2), the blend
// functions of alpha blending, and kGeometryDataDesc, the transient
// description kABCGeometryData::generate builds from. The description owns
// nothing: the arrays and texture data it points at must outlive generate.
// Limitations: the serialisable geometry set-up record and the description's
// constructor from it are not here yet; descriptions are made from bare
// arrays only.
#include <cstdint>

#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kABCTextureData;

struct kTriangleI3
{
    std::uint16_t index1 = 0;
    std::uint16_t index2 = 0;
    std::uint16_t index3 = 0;
};

struct kUVCoordF2
{
    float u = 0.0f;
    float v = 0.0f;
};

// One side of alpha blending, numbered as the blend functions of the alpha
// property's flag word; values above 9 are applied as ONE.
enum keAlphaBlendMode : std::int32_t
{
    ALPHA_BLEND_ONE = 0,
    ALPHA_BLEND_ZERO = 1,
    ALPHA_BLEND_OTHER_COLOUR = 2,
    ALPHA_BLEND_INV_OTHER_COLOUR = 3,
    ALPHA_BLEND_OTHER_COLOUR_2 = 4,
    ALPHA_BLEND_INV_OTHER_COLOUR_2 = 5,
    ALPHA_BLEND_SRC_ALPHA = 6,
    ALPHA_BLEND_INV_SRC_ALPHA = 7,
    ALPHA_BLEND_DEST_ALPHA = 8,
    ALPHA_BLEND_INV_DEST_ALPHA = 9,
};

class kGeometryDataDesc
{
public:
    // Points at the two arrays; the alpha is left unset, so callers call
    // setAlpha before generating.
    kGeometryDataDesc(const ktArray<kVectorF3>& vertices, const ktArray<kTriangleI3>& triangles)
        : m_vertices(vertices.begin()), m_triangles(triangles.begin()),
          m_vertexCount(static_cast<unsigned long>(vertices.getCount())),
          m_triangleCount(static_cast<unsigned long>(triangles.getCount()))
    {
        setDefaults();
    }

    // Everything but the vertices, the triangles and the alpha.
    void setDefaults()
    {
        m_uvs = nullptr;
        m_colours = nullptr;
        m_uvCount = 0;
        m_colourCount = 0;
        m_emissive = kColour::BLACK;
        m_srcBlend = ALPHA_BLEND_SRC_ALPHA;
        m_destBlend = ALPHA_BLEND_INV_SRC_ALPHA;
        m_baseTexture = nullptr;
        m_normalTexture = nullptr;
        m_glowTexture = nullptr;
        m_writeZ = true;
        m_twoSided = false;
        m_dynamic = false;
    }

    void setUVCoords(const ktArray<kUVCoordF2>& uvs)
    {
        m_uvs = uvs.begin();
        m_uvCount = static_cast<unsigned long>(uvs.getCount());
    }
    void setColors(const kColour* colours, unsigned long count)
    {
        m_colours = colours;
        m_colourCount = count;
    }
    void setEmissive(const kColour& c) { m_emissive = c; }
    void setAlpha(float a) { m_alpha = a; }
    void setZWrite(bool on) { m_writeZ = on; }
    void setAlphaBlendModes(keAlphaBlendMode src, keAlphaBlendMode dest)
    {
        m_srcBlend = src;
        m_destBlend = dest;
    }
    void setTwoSided(bool on) { m_twoSided = on; }
    void setDynamic(bool on) { m_dynamic = on; }
    void setBaseTexture(const kABCTextureData* t) { m_baseTexture = t; }
    void setNormalTexture(const kABCTextureData* t) { m_normalTexture = t; }
    void setGlowTexture(const kABCTextureData* t) { m_glowTexture = t; }

    const kVectorF3* m_vertices;
    const kTriangleI3* m_triangles;
    const kUVCoordF2* m_uvs = nullptr;
    const kColour* m_colours = nullptr;
    unsigned long m_vertexCount;
    unsigned long m_triangleCount;
    unsigned long m_uvCount = 0;
    unsigned long m_colourCount = 0;
    kColour m_emissive;
    keAlphaBlendMode m_srcBlend = ALPHA_BLEND_SRC_ALPHA;
    keAlphaBlendMode m_destBlend = ALPHA_BLEND_INV_SRC_ALPHA;
    float m_alpha = 1.0f;
    const kABCTextureData* m_baseTexture = nullptr;
    const kABCTextureData* m_normalTexture = nullptr;
    const kABCTextureData* m_glowTexture = nullptr;
    bool m_writeZ = true;
    bool m_twoSided = false;
    bool m_dynamic = false;
};
