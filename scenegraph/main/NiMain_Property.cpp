#include "scenegraph/main/NiMain_Property.h"

NiImplementRTTI(NiProperty, NiObjectNET);

constinit NiProperty* NiPropertyState::ms_apkDefaults[NiProperty::MAX_TYPES] = {};

void NiProperty::Update(float time)
{
    for (NiTimeController* c = GetControllers(); c; c = c->GetNext())
        c->Update(time);
}

NiPropertyState::NiPropertyState()
{
    for (int i = 0; i < NiProperty::MAX_TYPES; ++i)
        m_aspProps[i] = ms_apkDefaults[i];
}

NiPropertyState::NiPropertyState(const NiPropertyState& other) : NiRefObject()
{
    for (int i = 0; i < NiProperty::MAX_TYPES; ++i)
        m_aspProps[i] = other.m_aspProps[i];
}

void NiPropertyState::SetProperty(NiProperty* property)
{
    if (!property)
        return;
    const int type = property->Type();
    if (type >= 0 && type < NiProperty::MAX_TYPES)
        m_aspProps[type] = property;
}
