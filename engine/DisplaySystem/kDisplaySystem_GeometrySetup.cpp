/*
 * Reads and writes the archived description of procedural geometry and turns it into the transient
 * description that geometry is generated from. Archive calls go through scribecall_transcribe,
 * whose revision number decides which fields are touched and whether texture paths are strings or
 * tokens. The transient description copies plain settings but only points into the setup's arrays,
 * and both of its constructors run setDefaults before anything else is set.
 */
#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"

#include "engine/ScribeSystem/kScribeSystem_Scribe.h"

TESSAN_DEFINE_ROOT_TYPEINFO(kGeometrySetup)

void kTriangleI3::transcribe(kScribe& scribe)
{
    scribe.transcribe("Index1", index1);
    scribe.transcribe("Index2", index2);
    scribe.transcribe("Index3", index3);
}

void kUVCoordF2::transcribe(kScribe& scribe)
{
    scribe.transcribe("UCoord", u);
    scribe.transcribe("VCoord", v);
}

kGeometrySetup::kGeometrySetup(const ktArray<kVectorF3>& vertices, const ktArray<kTriangleI3>& triangles)
    : m_vertices(vertices), m_triangles(triangles)
{
}

namespace
{
// Revisions before 4 keep texture paths as strings.
void transcribePath(kScribe& scribe, const char* name, kTokenPath& path, std::int32_t revision)
{
    if (revision >= 4)
    {
        scribe.transcribe(name, path);
        return;
    }
    // The string goes through a local, so the path is replaced only after a read that succeeded;
    // on a failed read it keeps its earlier value.
    kString text;
    scribe.transcribeUnregistered(name, text);
    if (scribe.isReading() && !scribe.failed())
        path = kTokenPath(text);
}
} // namespace

void kGeometrySetup::scribecall_transcribe(kScribe& scribe)
{
    scribe.registerForPostLoad(*this);
    // The revision steers all that follows: a revision 2 archive gives its three texture paths as
    // strings and has no WriteToZ, so m_writeToZ keeps the value it had.
    const std::int32_t revision = scribe.transcribeRevision("kGeometrySetup", REVISION, 1);
    if (revision < 1 || revision > REVISION)
        return;
    scribe.transcribe("Vertices", m_vertices);
    scribe.transcribe("Triangles", m_triangles);
    scribe.transcribe("Radius", m_radius);
    scribe.transcribe("Rings", m_rings);
    scribe.transcribe("Dynamic", m_dynamic);
    scribe.transcribe("TextureCoords", m_textureCoords);
    transcribePath(scribe, "BaseTexture", m_baseTexture, revision);
    transcribePath(scribe, "NormalTexture", m_normalTexture, revision);
    scribe.transcribe("TwoSided", m_twoSided);
    scribe.transcribe("Alpha", m_alpha);
    // A revision 1 archive ends before these fields, which leaves the glow path, emittance and
    // blend modes at their defaults in a newly made setup.
    if (revision >= 2)
    {
        transcribePath(scribe, "GlowTexture", m_glowTexture, revision);
        scribe.transcribe("Emittance", m_emittance);
        scribe.transcribe("SrcAlphaBlendMode", m_srcBlend);
        scribe.transcribe("DestAlphaBlendMode", m_destBlend);
    }
    if (revision >= 3)
        scribe.transcribe("WriteToZ", m_writeToZ);
}

kGeometryDataDesc::kGeometryDataDesc(const kGeometrySetup& setup)
    : vertices(setup.m_vertices.begin()), triangles(setup.m_triangles.begin()),
      vertexCount(static_cast<unsigned long>(setup.m_vertices.getCount())),
      triangleCount(static_cast<unsigned long>(setup.m_triangles.getCount())), alpha(setup.m_alpha)
{
    // This must come before the copies below, since it would wipe the texture coordinates and
    // reset the settings. The three texture pointers stay null: the setup holds only paths, so the
    // caller sets the textures.
    setDefaults();
    setUVCoords(setup.m_textureCoords);
    emissive = setup.m_emittance;
    srcBlend = static_cast<keAlphaBlendMode>(setup.m_srcBlend);
    destBlend = static_cast<keAlphaBlendMode>(setup.m_destBlend);
    zWrite = setup.m_writeToZ;
    twoSided = setup.m_twoSided;
    dynamic = setup.m_dynamic;
}

kGeometryDataDesc::kGeometryDataDesc(const ktArray<kVectorF3>& v, const ktArray<kTriangleI3>& t)
    : vertices(v.begin()), triangles(t.begin()), vertexCount(static_cast<unsigned long>(v.getCount())),
      triangleCount(static_cast<unsigned long>(t.getCount())), alpha(1.0f)
{
    setDefaults();
}

// Leaves the vertex and triangle pointers, their counts and the alpha alone, because the
// constructors fill those in before calling this.
void kGeometryDataDesc::setDefaults()
{
    uvs = nullptr;
    uvCount = 0;
    colours = nullptr;
    colourCount = 0;
    emissive = kColour::BLACK;
    srcBlend = ALPHA_SRC_ALPHA;
    destBlend = ALPHA_INV_SRC_ALPHA;
    baseTexture = nullptr;
    normalTexture = nullptr;
    glowTexture = nullptr;
    zWrite = true;
    twoSided = false;
    dynamic = false;
}
