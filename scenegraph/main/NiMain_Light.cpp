/*
 * Carries a light's dimmer and three colours through cloning, streaming and comparison. These
 * methods let NiDynamicEffect do its share first and then handle the four values themselves.
 * LoadBinary and SaveBinary must keep the same order, because values are read back by position.
 */
#include "scenegraph/main/NiMain_Light.h"

#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiLight, NiDynamicEffect);

NiLight::~NiLight()
{
    NiRenderer::RemoveEffect(this);
}

void NiLight::CopyMembers(NiLight* clone, NiCloningProcess& process)
{
    NiDynamicEffect::CopyMembers(clone, process);
    // Assigned directly rather than through the setters, so these copies do not raise the clone's
    // revision.
    clone->m_fDimmer = m_fDimmer;
    clone->m_kAmb = m_kAmb;
    clone->m_kDiff = m_kDiff;
    clone->m_kSpec = m_kSpec;
}

void NiLight::LoadBinary(NiStream& stream)
{
    NiDynamicEffect::LoadBinary(stream);
    stream.Read(m_fDimmer);
    m_kAmb.LoadBinary(stream);
    m_kDiff.LoadBinary(stream);
    m_kSpec.LoadBinary(stream);
}

void NiLight::LinkObject(NiStream& stream)
{
    NiDynamicEffect::LinkObject(stream);
}

bool NiLight::RegisterStreamables(NiStream& stream)
{
    return NiDynamicEffect::RegisterStreamables(stream);
}

void NiLight::SaveBinary(NiStream& stream)
{
    NiDynamicEffect::SaveBinary(stream);
    stream.Write(m_fDimmer);
    m_kAmb.SaveBinary(stream);
    m_kDiff.SaveBinary(stream);
    m_kSpec.SaveBinary(stream);
}

bool NiLight::IsEqual(NiObject* other)
{
    if (!NiDynamicEffect::IsEqual(other))
        return false;
    auto* light = static_cast<NiLight*>(other);
    return m_fDimmer == light->m_fDimmer && m_kAmb == light->m_kAmb && m_kDiff == light->m_kDiff &&
           m_kSpec == light->m_kSpec;
}
