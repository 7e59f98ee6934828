#pragma once
// The start-up options of the scene graph: the allocator it is to use.
#include "scenegraph/system/NiSystem_Allocator.h"

class NiInitOptions
{
public:
    // Uses the application's allocator, which must outlive the shutdown.
    explicit NiInitOptions(NiAllocator* allocator);
    // Makes a standard allocator of its own (from the global heap).
    NiInitOptions();
    ~NiInitOptions();
    NiInitOptions(const NiInitOptions&) = delete;
    NiInitOptions& operator=(const NiInitOptions&) = delete;

    NiAllocator* GetAllocator() const { return m_pkAllocator; }
    bool OwnsAllocator() const { return m_bOwnsAllocator; }

private:
    NiAllocator* m_pkAllocator;
    bool m_bOwnsAllocator;
};
