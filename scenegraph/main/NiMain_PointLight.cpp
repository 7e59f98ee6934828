/*
 * Carries the three attenuation factors of a point light through cloning, streaming and
 * comparison, each time running NiLight's version before its own part. Load and save must handle
 * the factors in the same order. A world update raises the revision to mark that the light may
 * have moved.
 */
#include "scenegraph/main/NiMain_PointLight.h"

#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiPointLight, NiLight);

NiObject* NiPointLight::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiPointLight();
}

void NiPointLight::UpdateWorldData()
{
    NiAVObject::UpdateWorldData();
    // The revision rises on every call, even if the position is unchanged.
    IncRevisionID();
}

void NiPointLight::CopyMembers(NiPointLight* clone, NiCloningProcess& process)
{
    NiLight::CopyMembers(clone, process);
    // Written directly, not through the setters, so these copies do not raise the clone's
    // revision.
    clone->m_fAtten0 = m_fAtten0;
    clone->m_fAtten1 = m_fAtten1;
    clone->m_fAtten2 = m_fAtten2;
}

NiObject* NiPointLight::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiPointLight();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}

void NiPointLight::LoadBinary(NiStream& stream)
{
    NiLight::LoadBinary(stream);
    stream.Read(m_fAtten0);
    stream.Read(m_fAtten1);
    stream.Read(m_fAtten2);
}

void NiPointLight::LinkObject(NiStream& stream)
{
    NiLight::LinkObject(stream);
}

bool NiPointLight::RegisterStreamables(NiStream& stream)
{
    return NiLight::RegisterStreamables(stream);
}

void NiPointLight::SaveBinary(NiStream& stream)
{
    NiLight::SaveBinary(stream);
    stream.Write(m_fAtten0);
    stream.Write(m_fAtten1);
    stream.Write(m_fAtten2);
}

bool NiPointLight::IsEqual(NiObject* other)
{
    if (!NiLight::IsEqual(other))
        return false;
    // The cast relies on NiLight::IsEqual having turned away objects of other types.
    auto* light = static_cast<NiPointLight*>(other);
    return m_fAtten0 == light->m_fAtten0 && m_fAtten1 == light->m_fAtten1 && m_fAtten2 == light->m_fAtten2;
}
