#include "scenegraph/main/NiMain_AlphaProperty.h"

NiImplementRTTI(NiAlphaProperty, NiProperty);

NiObject* NiAlphaProperty::CreateClone(NiCloningProcess& process)
{
    auto* clone = new NiAlphaProperty();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}

void NiAlphaProperty::CopyMembers(NiAlphaProperty* clone, NiCloningProcess& process)
{
    NiProperty::CopyMembers(clone, process);
    clone->m_uFlags = m_uFlags;
}

bool NiAlphaProperty::IsEqual(NiObject* other)
{
    return NiProperty::IsEqual(other) && static_cast<NiAlphaProperty*>(other)->m_uFlags == m_uFlags;
}
