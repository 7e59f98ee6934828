/*
 * A light whose direction is column 0 of its world rotation, cached at each world update so that
 * readers need no matrix work.
 */
#include "scenegraph/main/NiMain_DirectionalLight.h"

NiImplementRTTI(NiDirectionalLight, NiLight);

NiObject* NiDirectionalLight::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiDirectionalLight();
}

void NiDirectionalLight::UpdateWorldData()
{
    NiAVObject::UpdateWorldData();
    m_kWorldDir = m_kWorld.m_Rotate.GetCol(0);
    IncRevisionID();
}

void NiDirectionalLight::CopyMembers(NiDirectionalLight* clone, NiCloningProcess& process)
{
    NiLight::CopyMembers(clone, process);
    // The clone keeps this direction until its own world update recomputes it.
    clone->m_kWorldDir = m_kWorldDir;
}

NiObject* NiDirectionalLight::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiDirectionalLight();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
