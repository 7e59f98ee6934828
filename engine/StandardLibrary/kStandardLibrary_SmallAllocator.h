#pragma once
// Size-class allocator for short arrays: class N (1..COUNT) is a lite pool
// of arrays of exactly N elements. Callers go through the dispatch table by
// count, so the class is chosen without a switch:
//   T* items = alloc.allocate(n);  ...  alloc.release(items, n);
// Releasing must use the count the array was allocated with.
#include <cstdint>
#include <new>

#include "engine/StandardLibrary/kStandardLibrary_LitePool.h"

// N elements of T, each a copy of a value-initialised T (zero for numbers
// and characters).
template <class T, std::int32_t N>
struct ktAlloc
{
    T m_items[N]{};
};

template <class T, std::int32_t COUNT = 24, std::int32_t PAGE = 32>
class ktSmallAllocator
{
public:
    static_assert(COUNT >= 4 && COUNT % 2 == 0, "the construction chain runs down in pairs to class 4");

    // pool<N>(null) allocates an array of N elements; pool<N>(items) releases
    // it and returns null.
    using tDispatch = T* (ktSmallAllocator::*)(T*);

    template <std::int32_t N>
    using tPool = ktLitePool<ktAlloc<T, N>, PAGE>;

    ktSmallAllocator() { construct<COUNT>(false); }
    ~ktSmallAllocator() { construct<COUNT>(true); }
    ktSmallAllocator(const ktSmallAllocator&) = delete;
    ktSmallAllocator& operator=(const ktSmallAllocator&) = delete;

    template <std::int32_t N>
    T* pool(T* items)
    {
        static_assert(N >= 1 && N <= COUNT, "no such size class");
        auto* p = static_cast<tPool<N>*>(m_pools[N - 1]);
        if (!items)
        {
            if (!p)
                return nullptr;
            const ktAlloc<T, N> prototype;
            ktAlloc<T, N>* array = p->alloc(prototype);
            return array ? array->m_items : nullptr;
        }
        if (p)
            p->release(reinterpret_cast<ktAlloc<T, N>*>(items));
        return nullptr;
    }

    // n elements (1..COUNT), or null when the class's page could not be had.
    T* allocate(std::int32_t n) { return dispatch(n, nullptr); }
    void release(T* items, std::int32_t n) { dispatch(n, items); }

    tDispatch getDispatch(std::int32_t index) const { return m_dispatch[index]; }
    // The lite pool of class N (null when it could not be created).
    kLitePool* getPool(std::int32_t n) const { return m_pools[n - 1]; }

private:
    T* dispatch(std::int32_t n, T* items)
    {
        const tDispatch entry = m_dispatch[n - 1];
        return (this->*entry)(items);
    }

    // Sets up (or tears down) classes N and N-1 and goes on down in pairs;
    // class 4 ends the chain with classes 4 to 1.
    template <std::int32_t N>
    void construct(bool destroy)
    {
        if constexpr (N > 4)
        {
            constructClass<N>(destroy);
            constructClass<N - 1>(destroy);
            construct<N - 2>(destroy);
        }
        else
        {
            constructClass<4>(destroy);
            constructClass<3>(destroy);
            constructClass<2>(destroy);
            constructClass<1>(destroy);
        }
    }

    template <std::int32_t N>
    void constructClass(bool destroy)
    {
        m_dispatch[N - 1] = &ktSmallAllocator::pool<N>;
        if (!destroy)
        {
            // The pools live on the allocator's heap, and so do their pages.
            m_pools[N - 1] = new (*kMemorySystem::get().whatHeap(this)) tPool<N>();
        }
        else if (auto* p = static_cast<tPool<N>*>(m_pools[N - 1]))
        {
            p->~tPool<N>();
            kMemorySystem::get().free(p);
            m_pools[N - 1] = nullptr;
        }
    }

    tDispatch m_dispatch[COUNT] = {};
    kLitePool* m_pools[COUNT] = {};
};
