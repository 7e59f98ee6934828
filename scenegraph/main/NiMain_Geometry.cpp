#include "scenegraph/main/NiMain_Geometry.h"

#include "scenegraph/main/NiMain_CullingProcess.h"

NiImplementRTTI(NiGeometry, NiAVObject);

void NiGeometry::OnVisible(NiCullingProcess& culler)
{
    culler.Append(*this);
}

void NiGeometry::UpdatePropertiesDownward(NiPropertyState* state)
{
    m_spPropertyState = PushLocalProperties(state, true);
}

void NiGeometry::UpdateEffectsDownward(NiDynamicEffectState* state)
{
    m_spEffectState = state;
}

void NiGeometry::CopyMembers(NiGeometry* clone, NiCloningProcess& process)
{
    NiAVObject::CopyMembers(clone, process);
}
