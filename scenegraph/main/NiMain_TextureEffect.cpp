/*
 * Holds a texture projection in model space and derives its world-space form from the object's
 * world transform. The setters only store values, so a change shows in the world matrix,
 * translation and plane after the next UpdateProjection, which UpdateWorldData calls. Loading
 * takes two passes: LoadBinary reads the values and a link ID, and LinkObject later turns that ID
 * into the texture. LoadBinary and SaveBinary must keep the same field order.
 */
#include "scenegraph/main/NiMain_TextureEffect.h"

#include <cmath>

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_Texture.h"

NiImplementRTTI(NiTextureEffect, NiDynamicEffect);

NiFixedString NiTextureEffect::ms_akTextureTypeStrings[TEXTURE_TYPE_MAX];

namespace
{
constexpr std::uint32_t EXTRA_VALUES_DROPPED = NiStream::GetVersion(10, 3, 0, 4);
}  // namespace

NiTextureEffect::NiTextureEffect()
{
    SetEffectType(TEXTURE_EFFECT);
}

NiTextureEffect::~NiTextureEffect()
{
    NiRenderer::RemoveEffect(this);
    m_spTexture = nullptr;
}

NiObject* NiTextureEffect::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiTextureEffect();
}

NiTexture* NiTextureEffect::GetEffectTexture() const
{
    return m_spTexture;
}
void NiTextureEffect::SetEffectTexture(NiTexture* texture)
{
    m_spTexture = texture;
}

void NiTextureEffect::_SDMInit(const NiMemObject*)
{
    ms_akTextureTypeStrings[PROJECTED_LIGHT] = "ProjectedLight";
    ms_akTextureTypeStrings[PROJECTED_SHADOW] = "ProjectedShadow";
    ms_akTextureTypeStrings[ENVIRONMENT_MAP] = "EnvironmentMap";
    ms_akTextureTypeStrings[FOG_MAP] = "FogMap";
}

void NiTextureEffect::_SDMShutdown()
{
    // The array is static, so assigning empty strings drops the names here and not at program
    // exit.
    for (NiFixedString& name : ms_akTextureTypeStrings)
        name = NiFixedString();
}

void NiTextureEffect::UpdateWorldData()
{
    // Must come first, as UpdateProjection reads the m_kWorld that the base call refreshes.
    NiAVObject::UpdateWorldData();
    UpdateProjection();
}

void NiTextureEffect::UpdateProjection()
{
    const NiMatrix3& r = m_kWorld.m_Rotate;
    const NiPoint3& t = m_kWorld.m_Translate;
    const float s = m_kWorld.m_fScale;
    switch (m_eCoordMode)
    {
    case SPHERE_MAP:
        // Each row is half a column of the world rotation, so a unit vector gives -0.5 to 0.5 and
        // the translation shifts that to 0 to 1. Unrotated, (0, 0, 1) maps to u = 1, v = 0.5. The
        // model projection plays no part in this mode.
        m_kWorldProjMat =
            NiMatrix3(0.5f * r.GetEntry(0, 2), 0.5f * r.GetEntry(1, 2), 0.5f * r.GetEntry(2, 2),
                      -0.5f * r.GetEntry(0, 1), -0.5f * r.GetEntry(1, 1), -0.5f * r.GetEntry(2, 1), 0.0f, 0.0f, 0.0f);
        m_kWorldProjTrans = NiPoint3(0.5f, 0.5f, 0.0f);
        break;
    case SPECULAR_CUBE_MAP:
    case DIFFUSE_CUBE_MAP:
        // Cube maps are looked up by direction, so only the rotation is undone; the transpose of a
        // rotation is its inverse.
        m_kWorldProjMat = m_kModelProjMat * r.Transpose();
        m_kWorldProjTrans = NiPoint3(0.0f, 0.0f, 0.0f);
        break;
    default:
    {
        // A zero (or non-finite) scale has no inverse: the projection then
        // collapses onto the model translation instead of filling with
        // infinities.
        const float inverse = 1.0f / s;
        // The finite test also catches a tiny scale such as 1e-39, whose inverse overflows a
        // float.
        const float safe = (s != 0.0f && std::isfinite(inverse)) ? inverse : 0.0f;
        m_kWorldProjMat = (m_kModelProjMat * r.Transpose()) * safe;
        // Undoes the world translation before projecting. With identity projection and rotation,
        // scale 2 and translation (4, 0, 0), the matrix scales by 0.5 and the offset is -2, so
        // world x = 6 gives 1, which is (6 - 4) / 2.
        m_kWorldProjTrans = m_kModelProjTrans - m_kWorldProjMat * t;
        break;
    }
    }
    const NiPoint3 normal = r * m_kModelPlane.GetNormal();
    // The product of normal and t is a dot product. A plane x = 3 under scale 2 and translation
    // (4, 0, 0) gets the constant 2 * 3 + 4 = 10.
    m_kWorldPlane = NiPlane(normal, s * m_kModelPlane.GetConstant() + normal * t);
    IncRevisionID();
}

void NiTextureEffect::CopyMembers(NiTextureEffect* clone, NiCloningProcess& process)
{
    NiDynamicEffect::CopyMembers(clone, process);
    // The clone shares the texture. The world projection is not copied, so the clone has the
    // identity there until its own UpdateProjection.
    clone->m_spTexture = m_spTexture;
    clone->m_kModelProjMat = m_kModelProjMat;
    clone->m_kModelProjTrans = m_kModelProjTrans;
    clone->m_eFilter = m_eFilter;
    clone->m_eClamp = m_eClamp;
    clone->m_eTextureMode = m_eTextureMode;
    clone->m_eCoordMode = m_eCoordMode;
    clone->m_bRendererHint = m_bRendererHint;
    clone->m_bClippingPlaneEnable = m_bClippingPlaneEnable;
    clone->m_kModelPlane = m_kModelPlane;
    clone->m_kWorldPlane = m_kWorldPlane;
    clone->m_usExtra1 = m_usExtra1;
    clone->m_usExtra2 = m_usExtra2;
}

NiObject* NiTextureEffect::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiTextureEffect();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}

// ---------------------------------------------------------------- stream

void NiTextureEffect::LoadBinary(NiStream& stream)
{
    NiDynamicEffect::LoadBinary(stream);
    m_kModelProjMat.LoadBinary(stream);
    m_kModelProjTrans.LoadBinary(stream);
    stream.Read(m_eFilter);
    stream.Read(m_eClamp);
    stream.Read(m_eTextureMode);
    stream.Read(m_eCoordMode);
    // Only records the ID; LinkObject fetches the object once it can be resolved, after the base
    // class has taken its own IDs.
    stream.ReadLinkID();
    stream.ReadBool(m_bClippingPlaneEnable);
    m_kModelPlane.LoadBinary(stream);
    const std::uint32_t version = stream.GetFileVersion();
    // Files outside these versions lack the two values, and the members then keep what they held.
    if (version < EXTRA_VALUES_DROPPED || version == NiStream::GetKestruneVersion())
    {
        stream.Read(m_usExtra1);
        stream.Read(m_usExtra2);
    }
}

void NiTextureEffect::LinkObject(NiStream& stream)
{
    NiDynamicEffect::LinkObject(stream);
    // An object that is not a texture leaves the pointer null.
    m_spTexture = NiDynamicCast<NiTexture>(stream.GetObjectFromLinkID());
}

bool NiTextureEffect::RegisterStreamables(NiStream& stream)
{
    if (!NiDynamicEffect::RegisterStreamables(stream))
        return false;
    // The texture's own result is ignored; only the base class decides what is returned.
    if (m_spTexture)
        m_spTexture->RegisterStreamables(stream);
    return true;
}

void NiTextureEffect::SaveBinary(NiStream& stream)
{
    NiDynamicEffect::SaveBinary(stream);
    m_kModelProjMat.SaveBinary(stream);
    m_kModelProjTrans.SaveBinary(stream);
    stream.Write(m_eFilter);
    stream.Write(m_eClamp);
    stream.Write(m_eTextureMode);
    stream.Write(m_eCoordMode);
    stream.SaveLinkID(m_spTexture);
    stream.WriteBool(m_bClippingPlaneEnable);
    m_kModelPlane.SaveBinary(stream);
    stream.Write(m_usExtra1);
    stream.Write(m_usExtra2);
}

bool NiTextureEffect::IsEqual(NiObject* other)
{
    if (!NiDynamicEffect::IsEqual(other))
        return false;
    // The cast relies on the base comparison having turned away objects of another class.
    auto* e = static_cast<NiTextureEffect*>(other);
    // The texture and the derived world values take no part in the comparison.
    return m_kModelProjMat == e->m_kModelProjMat && m_kModelProjTrans == e->m_kModelProjTrans &&
           m_eFilter == e->m_eFilter && m_eClamp == e->m_eClamp && m_eTextureMode == e->m_eTextureMode &&
           m_eCoordMode == e->m_eCoordMode && m_bRendererHint == e->m_bRendererHint &&
           m_bClippingPlaneEnable == e->m_bClippingPlaneEnable && m_kModelPlane == e->m_kModelPlane &&
           m_usExtra1 == e->m_usExtra1 && m_usExtra2 == e->m_usExtra2;
}
