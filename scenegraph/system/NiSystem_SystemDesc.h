#pragma once
// What the scene graph knows of the machine it runs on.
#include <cstdint>

#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiSystemDesc : public NiMemObject
{
public:
    static void InitSystemDesc(const NiMemObject* owner);
    static void ShutdownSystemDesc();
    // Null outside the start-up span.
    static const NiSystemDesc* GetSystemDesc() { return ms_pkSystemDesc; }

    std::uint32_t GetNumProcessors() const { return m_uiNumProcessors; }
    float GetTicksPerSecond() const { return m_fTicksPerSecond; }

private:
    NiSystemDesc();

    std::uint32_t m_uiNumProcessors;
    float m_fTicksPerSecond;
    static NiSystemDesc* ms_pkSystemDesc;
};
