#pragma once
// The process-wide lists of living objects (textures, palettes): doubly
// linked through two members of the object, changed under the list's lock.
#include "scenegraph/system/NiSystem_CriticalSection.h"

template <class T>
void NiObjectListAppend(NiCriticalSection& lock, T*& head, T*& tail, T* item, T* T::*prev, T* T::*next)
{
    NiCriticalSectionGuard guard(lock);
    item->*prev = tail;
    if (tail)
        tail->*next = item;
    else
        head = item;
    tail = item;
}

template <class T>
void NiObjectListRemove(NiCriticalSection& lock, T*& head, T*& tail, T* item, T* T::*prev, T* T::*next)
{
    NiCriticalSectionGuard guard(lock);
    if (head == item)
        head = item->*next;
    if (tail == item)
        tail = item->*prev;
    if (item->*prev)
        (item->*prev)->*next = item->*next;
    if (item->*next)
        (item->*next)->*prev = item->*prev;
    item->*prev = item->*next = nullptr;
}
