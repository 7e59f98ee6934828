/*
 * Keeps a spot light's cone angles in degrees with their cosines cached beside them, plus its
 * world direction. Setting or loading an angle goes through AngleCosine, so angle and cosine
 * change together, and the revision ID rises with them. Loading, saving, cloning and comparing run
 * the point light's step first and then handle the cone's own fields.
 */
#include "scenegraph/main/NiMain_SpotLight.h"

#include <cmath>

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiSpotLight, NiPointLight);

namespace
{
// Files older than this hold no inner angle, and LoadBinary must not read one from them.
constexpr std::uint32_t INNER_ANGLE_VERSION = NiStream::GetVersion(20, 2, 0, 5);
constexpr float SINGLE_PI = 3.14159274f;
}  // namespace

NiObject* NiSpotLight::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiSpotLight();
}

float NiSpotLight::AngleCosine(float degrees)
{
    // 60 degrees gives about 1.0472 radians and a cosine near 0.5.
    const float radians = SINGLE_PI * degrees / 180.0f;
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

void NiSpotLight::SetSpotAngle(float degrees)
{
    m_fOuterSpotAngle = degrees;
    m_fOuterSpotAngleCos = AngleCosine(degrees);
    IncRevisionID();
}

void NiSpotLight::SetInnerSpotAngle(float degrees)
{
    m_fInnerSpotAngle = degrees;
    m_fInnerSpotAngleCos = AngleCosine(degrees);
    IncRevisionID();
}

void NiSpotLight::UpdateWorldData()
{
    NiPointLight::UpdateWorldData();
    // With no rotation this is (1, 0, 0), the field's default.
    m_kWorldDir = m_kWorld.m_Rotate.GetCol(0);
    IncRevisionID();
}

void NiSpotLight::CopyMembers(NiSpotLight* clone, NiCloningProcess& process)
{
    NiPointLight::CopyMembers(clone, process);
    clone->m_kWorldDir = m_kWorldDir;
    clone->m_fOuterSpotAngle = m_fOuterSpotAngle;
    clone->m_fInnerSpotAngle = m_fInnerSpotAngle;
    clone->m_fSpotExponent = m_fSpotExponent;
    clone->m_fOuterSpotAngleCos = m_fOuterSpotAngleCos;
    clone->m_fInnerSpotAngleCos = m_fInnerSpotAngleCos;
}

NiObject* NiSpotLight::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiSpotLight();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}

void NiSpotLight::LoadBinary(NiStream& stream)
{
    NiPointLight::LoadBinary(stream);
    stream.Read(m_fOuterSpotAngle);
    if (stream.GetFileVersion() >= INNER_ANGLE_VERSION)
        stream.Read(m_fInnerSpotAngle);
    stream.Read(m_fSpotExponent);
    // Outside the version test, so an older file also ends with a cosine that matches whatever
    // inner angle the object holds.
    m_fOuterSpotAngleCos = AngleCosine(m_fOuterSpotAngle);
    m_fInnerSpotAngleCos = AngleCosine(m_fInnerSpotAngle);
    IncRevisionID();
    IncRevisionID();
}

void NiSpotLight::LinkObject(NiStream& stream)
{
    NiPointLight::LinkObject(stream);
}

bool NiSpotLight::RegisterStreamables(NiStream& stream)
{
    return NiPointLight::RegisterStreamables(stream);
}

void NiSpotLight::SaveBinary(NiStream& stream)
{
    NiPointLight::SaveBinary(stream);
    // The order must match LoadBinary. The cosines are not written, since loading derives them
    // again.
    stream.Write(m_fOuterSpotAngle);
    stream.Write(m_fInnerSpotAngle);
    stream.Write(m_fSpotExponent);
}

bool NiSpotLight::IsEqual(NiObject* other)
{
    if (!NiPointLight::IsEqual(other))
        return false;
    auto* light = static_cast<NiSpotLight*>(other);
    // The cosines follow from the angles, so they need no comparison.
    return m_fOuterSpotAngle == light->m_fOuterSpotAngle && m_fSpotExponent == light->m_fSpotExponent &&
           m_fInnerSpotAngle == light->m_fInnerSpotAngle;
}
