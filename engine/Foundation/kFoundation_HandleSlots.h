#pragma once
// kHandleSlots: the table behind a kind of handle (game objects, world
// instances). Each live object has a slot, the slot a generation; a handle
// keeps both, and finds its object again by one bounds check and one
// compare. Closing a slot moves its generation on, so every handle made
// before answers null, and a later object that reuses the slot (or the
// freed address) is never taken for the old one. A slot whose generation
// has reached the top is retired when it closes, never given out again: a
// generation that wrapped round would make an old handle answer a new
// object.
//
// An object keeps its slot and generation (its identity) after its slot
// closes: a handle made from it while it dies (a going object telling its
// holder about itself) answers null like every other, and still compares
// equal to the handles kept while it lived.
//
// The slots come from the C allocator, not a heap of the engine: a table
// outlives every level and heap. The tables of the handle classes are never
// destroyed (a handle may be asked about at any time, even while statics
// are destroyed): see processWide(). Slot 0 is never given out and generations start at 1,
// so the handle {0, 0} never resolves. The table keeps untyped addresses;
// each handle class casts back to the one class it stores.
#include <cstdint>
#include <new>

class kHandleSlots
{
public:
    // firstGeneration: what a new slot's generation starts at (not 0); only
    // a table that must show a slot's retirement starts elsewhere than 1.
    explicit kHandleSlots(std::uint32_t firstGeneration = 1)
        : m_firstGeneration(firstGeneration ? firstGeneration : 1)
    {
    }
    ~kHandleSlots();
    kHandleSlots(const kHandleSlots&) = delete;
    kHandleSlots& operator=(const kHandleSlots&) = delete;
    // A table made on first use and never destroyed; each handle class
    // keeps one (T only tells them apart).
    template <class T> static kHandleSlots& processWide()
    {
        alignas(kHandleSlots) static unsigned char s_storage[sizeof(kHandleSlots)];
        static kHandleSlots* s_slots = new (s_storage) kHandleSlots();
        return *s_slots;
    }
    // A slot for a new object; 0 (no handle can reach the object) when the
    // table cannot grow. Whoever made the object refuses it then.
    std::uint32_t open(void* object);
    // The end of every handle to the slot's object, whose handles carry
    // generation; a closed or unknown slot, or one opened again since for
    // another object (another generation), is left alone.
    void close(std::uint32_t slot, std::uint32_t generation);
    // The generation a handle made now to the slot's object keeps.
    std::uint32_t getGeneration(std::uint32_t slot) const
    {
        return slot != 0 && slot < m_used ? m_slots[slot].generation : 0;
    }
    // The object a handle names, or null once its slot was closed.
    void* get(std::uint32_t slot, std::uint32_t generation) const
    {
        if (slot == 0 || slot >= m_used)
            return nullptr;
        const tSlot& s = m_slots[slot];
        return s.generation == generation ? s.object : nullptr;
    }
    std::uint32_t getOpenCount() const { return m_open; }
    // For tests of a full table: open() refuses once limit slots are open,
    // as it does when the table cannot grow (0: no limit).
    void setOpenLimit(std::uint32_t limit) { m_openLimit = limit; }

private:
    struct tSlot
    {
        void* object;
        std::uint32_t generation;
        // The next free slot while this one is free, 0 at the end.
        std::uint32_t nextFree;
    };
    bool grow();

    tSlot* m_slots = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_used = 1; // slot 0 stays the null handle's
    std::uint32_t m_freeHead = 0;
    std::uint32_t m_open = 0;
    std::uint32_t m_openLimit = 0;
    std::uint32_t m_firstGeneration;
};

// The base of a class whose objects are held by ktHandle<T> (T the class
// itself, or an interface of it): each object opens a slot when made and
// closes it in its destructor. That destructor runs after those of the
// classes built on it: a handle still answers while their destructor bodies
// run (a tug-of-war prop finds its own contests through it then, to abandon
// them), and answers null from the moment the base itself goes. A copy is a
// new object with a slot of its own.
template <class T> class ktHandleTarget
{
public:
    std::uint32_t getHandleSlot() const { return m_handleSlot; }
    std::uint32_t getHandleGeneration() const { return m_handleGeneration; }

protected:
    // The slot keeps this base, not the T it is part of: the T is not made
    // yet. ktHandle turns it into the T once the object is whole.
    ktHandleTarget()
        : m_handleSlot(kHandleSlots::processWide<T>().open(this)),
          m_handleGeneration(kHandleSlots::processWide<T>().getGeneration(m_handleSlot))
    {
    }
    ktHandleTarget(const ktHandleTarget&) : ktHandleTarget() {}
    ktHandleTarget& operator=(const ktHandleTarget&) { return *this; }
    ~ktHandleTarget() { kHandleSlots::processWide<T>().close(m_handleSlot, m_handleGeneration); }

private:
    std::uint32_t m_handleSlot;
    std::uint32_t m_handleGeneration;
};

// A reference to an object of a ktHandleTarget<T> class that knows when the
// object is gone: get() answers null from then on. A plain value.
template <class T> class ktHandle
{
public:
    ktHandle() = default;
    ktHandle(T* object) // NOLINT: converting on purpose, like a pointer
        : m_slot(object ? object->getHandleSlot() : 0),
          m_generation(object ? object->getHandleGeneration() : 0)
    {
    }
    T* get() const
    {
        void* target = kHandleSlots::processWide<T>().get(m_slot, m_generation);
        return target ? static_cast<T*>(static_cast<ktHandleTarget<T>*>(target)) : nullptr;
    }
    bool operator==(const ktHandle& other) const = default;
    bool operator==(const T* object) const { return object && get() == object; }

private:
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};
