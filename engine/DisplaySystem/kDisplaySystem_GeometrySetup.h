#pragma once
// What callers describe for the renderer to draw: kGeometrySetup, the
// archived description of procedural geometry (vertices, triangles, texture
// coordinates and paths, render settings) that level and world files store;
// kGeometryDataDesc, the transient description geometry data is generated
// from; kLight, the description of a light.
#include <cstdint>

#include "engine/Foundation/kFoundation_TokenPath.h"
#include "engine/Foundation/kFoundation_TypeInfo.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/ScribeSystem/kScribeSystem_Scribable.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kScribe;
class kABCTextureData;

// Three vertex indices.
struct kTriangleI3
{
    std::uint16_t index1 = 0;
    std::uint16_t index2 = 0;
    std::uint16_t index3 = 0;

    void transcribe(kScribe& scribe);
    bool operator==(const kTriangleI3&) const = default;
};

struct kUVCoordF2
{
    float u = 0.0f;
    float v = 0.0f;

    void transcribe(kScribe& scribe);
    bool operator==(const kUVCoordF2&) const = default;
};

// One side of alpha blending, numbered as the blend functions of the alpha
// property; a value above 9 applies as ONE.
enum keAlphaBlendMode : std::int32_t
{
    ALPHA_ONE = 0,
    ALPHA_ZERO = 1,
    ALPHA_OTHER_COLOUR = 2,
    ALPHA_INV_OTHER_COLOUR = 3,
    ALPHA_OTHER_COLOUR_2 = 4,
    ALPHA_INV_OTHER_COLOUR_2 = 5,
    ALPHA_SRC_ALPHA = 6,
    ALPHA_INV_SRC_ALPHA = 7,
    ALPHA_DEST_ALPHA = 8,
    ALPHA_INV_DEST_ALPHA = 9,
};

class kGeometrySetup : public kScribable
{
    TESSAN_DECLARE_TYPEINFO();

public:
    static constexpr std::int32_t REVISION = 4;

    kGeometrySetup() = default;
    kGeometrySetup(const ktArray<kVectorF3>& vertices, const ktArray<kTriangleI3>& triangles);
    virtual ~kGeometrySetup() = default;

    // Revisions 1 to 4 are read; 4 is written. Another revision leaves every
    // field as it was (the archive records the error).
    void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe&) override {}

    ktArray<kVectorF3> m_vertices;
    ktArray<kTriangleI3> m_triangles;
    // The world instance's bounding radius and the distance rings in which
    // the world element is valid; not used by the renderer.
    float m_radius = 10.0f;
    std::int32_t m_rings = 4;
    // Vertices will be rewritten after creation.
    bool m_dynamic = false;
    ktArray<kUVCoordF2> m_textureCoords;
    // Resolved by the setup's owner, which hands the texture data on.
    kTokenPath m_baseTexture;
    kTokenPath m_normalTexture;
    kTokenPath m_glowTexture;
    bool m_twoSided = false;
    bool m_writeToZ = true;
    float m_alpha = 1.0f;
    std::int32_t m_srcBlend = ALPHA_SRC_ALPHA;
    std::int32_t m_destBlend = ALPHA_INV_SRC_ALPHA;
    kColour m_emittance = kColour::BLACK;
};

// Borrows everything it points to: the arrays and texture data must outlive
// the generation of geometry data from it.
struct kGeometryDataDesc
{
    explicit kGeometryDataDesc(const kGeometrySetup& setup);
    // The alpha is left unset: call setAlpha before generating.
    kGeometryDataDesc(const ktArray<kVectorF3>& vertices, const ktArray<kTriangleI3>& triangles);

    // Everything but the vertices, triangles and alpha.
    void setDefaults();
    void setUVCoords(const ktArray<kUVCoordF2>& coords)
    {
        uvs = coords.begin();
        uvCount = static_cast<unsigned long>(coords.getCount());
    }
    void setColors(const kColour* c, unsigned long count)
    {
        colours = c;
        colourCount = count;
    }
    void setEmissive(const kColour& c) { emissive = c; }
    void setAlpha(float a) { alpha = a; }
    void setZWrite(bool on) { zWrite = on; }
    void setBaseTexture(const kABCTextureData* t) { baseTexture = t; }
    void setNormalTexture(const kABCTextureData* t) { normalTexture = t; }
    void setGlowTexture(const kABCTextureData* t) { glowTexture = t; }

    const kVectorF3* vertices;
    const kTriangleI3* triangles;
    const kUVCoordF2* uvs = nullptr;
    const kColour* colours = nullptr;
    unsigned long vertexCount;
    unsigned long triangleCount;
    unsigned long uvCount = 0;
    unsigned long colourCount = 0;
    kColour emissive;
    keAlphaBlendMode srcBlend = ALPHA_SRC_ALPHA;
    keAlphaBlendMode destBlend = ALPHA_INV_SRC_ALPHA;
    float alpha;
    const kABCTextureData* baseTexture = nullptr;
    const kABCTextureData* normalTexture = nullptr;
    const kABCTextureData* glowTexture = nullptr;
    bool zWrite = true;
    bool twoSided = false;
    bool dynamic = false;
};

class kLight
{
public:
    enum keLightType : std::int32_t
    {
        LIGHT_AMBIENT = 0,
        LIGHT_DIRECTIONAL = 1,
        LIGHT_POINT = 2,
        LIGHT_SPOT = 3,
    };

    keLightType m_type = LIGHT_AMBIENT;
    // Range; a shadow attached to the light receives its inverse.
    float m_radius = 5.0f;
    // Only red, green and blue reach the light; the ambient colour is
    // ignored for point lights.
    kColour m_ambient = kColour::WHITE;
    kColour m_diffuse = kColour::WHITE;
    kColour m_specular = kColour::WHITE;
    float m_strength = 0.5f;
    float m_constantAttenuation = 1.0f;
    float m_linearAttenuation = 0.0f;
    float m_quadraticAttenuation = 0.0f;
    // Degrees.
    float m_spotAngle = 0.0f;
    float m_spotExponent = 1.0f;
};
