/*
 * Manages the lifetime of the one error system through a static pointer, which create, get and
 * destroy share without locking.
 */
#include "engine/ErrorSystem/kErrorSystem.h"

#include "engine/ErrorSystem/kErrorSystemWii.h"

kErrorSystem* kErrorSystem::s_instance = nullptr;

kErrorSystem* kErrorSystem::create()
{
    // A second create replaces the first instance rather than losing it.
    destroy();
    kABCHeap* heap = kMemorySystem::get().getDefaultHeap();
    if (!heap)
        return nullptr;
    kErrorSystem* system = new (*heap) kErrorSystemWii();
    if (!system)
        return nullptr;
    // Stored before initialise, so a get() reached from there finds this object instead of
    // creating another.
    s_instance = system;
    system->initialise();
    return system;
}

kErrorSystem* kErrorSystem::get()
{
    if (!s_instance)
        return create();
    return s_instance;
}

void kErrorSystem::destroy()
{
    delete s_instance;
    // Nulled so that a later get() builds a new system.
    s_instance = nullptr;
}
