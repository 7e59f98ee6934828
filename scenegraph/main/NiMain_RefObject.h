#pragma once
// The reference-counted root of scene-graph objects. A new object has count
// 0; the first holder makes it 1, and the object deletes itself when the last
// holder lets go. Counts are plain integers: objects belong to one thread
// (those of a background load to the loading thread until it has ended).
// The number of objects alive is counted by every thread, atomically.
#include <atomic>
#include <cstdint>

#include "scenegraph/system/NiSystem_MemoryManager.h"

class NiRefObject : public NiMemObject
{
public:
    NiRefObject() { ms_uiObjects.fetch_add(1, std::memory_order_relaxed); }
    virtual ~NiRefObject() { ms_uiObjects.fetch_sub(1, std::memory_order_relaxed); }
    NiRefObject(const NiRefObject&) = delete;
    NiRefObject& operator=(const NiRefObject&) = delete;

    // Runs the destructor and gives the memory back.
    virtual void DeleteThis() { delete this; }

    void IncRefCount() { ++m_uiRefCount; }
    void DecRefCount()
    {
        if (--m_uiRefCount == 0)
            DeleteThis();
    }
    std::uint32_t GetRefCount() const { return m_uiRefCount; }

    // Counted objects alive in the process.
    static std::uint32_t GetTotalObjectCount() { return ms_uiObjects.load(std::memory_order_relaxed); }

private:
    std::uint32_t m_uiRefCount = 0;
    static inline std::atomic<std::uint32_t> ms_uiObjects{0};
};

// Holds one counted reference to a T (or null).
template <class T>
class NiPointer
{
public:
    NiPointer(T* object = nullptr) : m_pObject(object)
    {
        if (m_pObject)
            m_pObject->IncRefCount();
    }
    NiPointer(const NiPointer& other) : NiPointer(other.m_pObject) {}
    // A move hands the reference over (the source is left null): arrays
    // that grow move their pointers without touching every object twice.
    NiPointer(NiPointer&& other) noexcept : m_pObject(other.m_pObject) { other.m_pObject = nullptr; }
    template <class U>
    NiPointer(const NiPointer<U>& other) : NiPointer(static_cast<U*>(other))
    {
    }
    ~NiPointer()
    {
        if (m_pObject)
            m_pObject->DecRefCount();
    }

    // The new reference is taken before the old one is dropped, so assigning
    // an object that only the old one keeps alive is safe.
    NiPointer& operator=(T* object)
    {
        if (m_pObject != object)
        {
            if (object)
                object->IncRefCount();
            T* old = m_pObject;
            m_pObject = object;
            if (old)
                old->DecRefCount();
        }
        return *this;
    }
    NiPointer& operator=(const NiPointer& other) { return *this = other.m_pObject; }
    NiPointer& operator=(NiPointer&& other) noexcept
    {
        if (this != &other)
        {
            T* old = m_pObject;
            m_pObject = other.m_pObject;
            other.m_pObject = nullptr;
            if (old)
                old->DecRefCount();
        }
        return *this;
    }
    template <class U>
    NiPointer& operator=(const NiPointer<U>& other)
    {
        return *this = static_cast<U*>(other);
    }

    operator T*() const { return m_pObject; }
    T& operator*() const { return *m_pObject; }
    T* operator->() const { return m_pObject; }

    // Comparisons go through the conversion to T*: by address.

private:
    T* m_pObject;
};

// Declares ClassPtr as the counted pointer to Class.
#define NiSmartPointer(Class) \
    class Class;              \
    using Class##Ptr = NiPointer<Class>
