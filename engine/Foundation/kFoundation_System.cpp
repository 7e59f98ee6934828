/*
 * Tears a system down, saving what it needs before the object dies.
 */
#include "engine/Foundation/kFoundation_System.h"

void kBaseSystem::destroy()
{
    const bool ownsHeap = m_ownsHeap;
    kABCHeap& heap = getHeap();
    delete this;
    if (ownsHeap)
        kMemorySystem::get().destroyHeap(&heap);
}
