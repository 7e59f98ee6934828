/*
 * Keeps one shared machine description, made by the first InitSystemDesc; further calls leave it
 * as it is.
 */
#include "scenegraph/system/NiSystem_SystemDesc.h"

#include "platform/Time/plTime_Clock.h"

NiSystemDesc* NiSystemDesc::ms_pkSystemDesc = nullptr;

NiSystemDesc::NiSystemDesc() : m_uiNumProcessors(1), m_fTicksPerSecond(static_cast<float>(pl::getBusClock() / 4u)) {}

void NiSystemDesc::InitSystemDesc(const NiMemObject* owner)
{
    if (!ms_pkSystemDesc)
        ms_pkSystemDesc = new (owner) NiSystemDesc();
}

void NiSystemDesc::ShutdownSystemDesc()
{
    delete ms_pkSystemDesc;
    // Cleared so that a later InitSystemDesc makes a new one.
    ms_pkSystemDesc = nullptr;
}
