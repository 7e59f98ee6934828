#pragma once
// A single, explicitly created instance of a class that is not an engine
// system (the application, the token manager, the platform managers...).
// replace<D>() installs a derived class, which is how the platform
// implementations take the place of their base.
#include <new>
#include <type_traits>

#include "engine/MemorySystem/kMemorySystem_PooledObject.h"

template <class T>
class ktSingleton
{
public:
    static bool create(kABCHeap& heap, unsigned long alignment = 16) { return replace<T>(heap, alignment); }

    template <class D>
    static bool replace(kABCHeap& heap, unsigned long alignment = 16)
    {
        static_assert(std::is_base_of_v<T, D> || std::is_same_v<T, D>, "replace<D> needs a class derived from T");
        destroy();
        void* block = kMemorySystem::get().malloc(sizeof(D), alignment, &heap);
        if (block)
        {
            s_block = block;
            self = ::new (block) D();
        }
        return self != nullptr;
    }

    static T* get() { return self; }
    static T& getRef() { return *self; }

    // Runs the (virtual) destructor in place and frees the block.
    static void destroy()
    {
        if (!self)
            return;
        self->~T();
        kMemorySystem::get().free(s_block);
        self = nullptr;
        s_block = nullptr;
    }

protected:
    static inline T* self = nullptr;

private:
    // The block itself: with multiple inheritance the T part of a D need not
    // start at the block.
    static inline void* s_block = nullptr;
};
