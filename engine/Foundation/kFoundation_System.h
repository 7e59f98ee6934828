#pragma once
// The base of every named engine, framework and game system, and the
// singleton template the systems derive from.
#include <new>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kBaseSystem : public kPooledObject
{
public:
    kBaseSystem() = default;
    virtual ~kBaseSystem() = default;

    // Deletes the system; when it owns the heap it lives in, that heap is
    // destroyed afterwards.
    void destroy();

    const kString& getName() const { return m_name; }
    bool getOwnsHeap() const { return m_ownsHeap; }

protected:
    bool m_ownsHeap = false;
    kString m_name;
};

template <class T>
class ktBaseSingletonSystem : public kBaseSystem
{
public:
    // A new instance on heap (null when the heap is exhausted). An existing
    // instance is neither looked for nor destroyed.
    static bool create(const kString& name, kABCHeap& heap)
    {
        T* system = new (heap) T();
        if (system)
        {
            system->m_name = name;
            system->m_ownsHeap = false;
        }
        s_self = system;
        return system != nullptr;
    }

    static T* get() { return s_self; }
    static T& getRef() { return *s_self; }

    static void destroy()
    {
        if (!s_self)
            return;
        static_cast<kBaseSystem*>(s_self)->kBaseSystem::destroy();
        s_self = nullptr;
    }

protected:
    static inline T* s_self = nullptr;
};
