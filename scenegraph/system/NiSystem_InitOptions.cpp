/*
 * Settles who frees the allocator: one passed in is left alone, one made here is deleted with the
 * options.
 */
#include "scenegraph/system/NiSystem_InitOptions.h"

#include <new>

NiInitOptions::NiInitOptions(NiAllocator* allocator) : m_pkAllocator(allocator), m_bOwnsAllocator(false) {}

NiInitOptions::NiInitOptions() : m_pkAllocator(new (std::nothrow) NiStandardAllocator()), m_bOwnsAllocator(true) {}

NiInitOptions::~NiInitOptions()
{
    if (m_bOwnsAllocator)
        delete m_pkAllocator;
}
