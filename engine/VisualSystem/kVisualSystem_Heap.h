#pragma once
// The visual system's objects make what they own on their own heap, or on
// the default heap when they live outside every engine heap (on the stack
// in tests, for instance).
#include "engine/MemorySystem/kMemorySystem.h"

inline kABCHeap& visualHeapOf(const void* object)
{
    kABCHeap* heap = kMemorySystem::get().whatHeap(object);
    return heap ? *heap : *kMemorySystem::get().getDefaultHeap();
}
