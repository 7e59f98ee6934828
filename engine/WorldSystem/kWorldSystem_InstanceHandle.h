#pragma once
// kInstanceHandle: a reference to a world instance that knows when the
// instance is gone. A holder that keeps an instance its world (or the object
// that owns the instance) may destroy while it still keeps it (a swing's
// victims, a vehicle's last ground, a query's found shapes) keeps one of
// these, never the instance's address: get() finds the instance again at
// each use and answers null once it has been deleted, and a new instance made
// at the freed address is never taken for the old one.
//
// Every instance takes a slot in one process-wide table when it is made; the
// handle keeps the slot's number and the slot's generation at that moment.
// The instance's teardown closes the slot (the scene database closes it as it
// applies the destroy transaction, before any destructor runs; ~kInstance
// closes it for an instance deleted any other way): the slot's generation
// moves on, so every handle to it answers null from then on; one made from
// the instance after that answers null as well and still equals them. A look-up is
// one bounds check and one compare, with no search.
//
// An instance whose destroy transaction is queued is still there until the
// database's next flush deletes it: a handle still answers it.
//
// Handles are plain values (two words, no destructor): copy, compare, hash
// and store them anywhere, including in containers that move items
// bytewise. ktInstanceHandle<T> answers the class it was made from.
//
//   ktInstanceHandle<kCollisionInstance> ground(instance);
//   ...                                  // objects die, instances go
//   if (kCollisionInstance* live = ground.get())
//       live->getSphere();
#include <cstdint>

#include "engine/Foundation/kFoundation_HandleSlots.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kInstance;

class kInstanceHandle
{
public:
    // An archive keeps a handle as a reference to the instance (kScribe).
    using tReferenceTo = kInstance;

    kInstanceHandle() = default;
    // A handle to instance; a null instance makes a null handle.
    kInstanceHandle(const kInstance* instance); // NOLINT: converting on purpose, like a pointer

    // The instance, or null when it was deleted or the handle is null. In
    // line: shape loops (a camera's scan) ask it for every shape they test.
    kInstance* get() const { return static_cast<kInstance*>(getSlots().get(m_slot, m_generation)); }
    explicit operator bool() const { return get() != nullptr; }

    void reset(const kInstance* instance = nullptr) { *this = kInstanceHandle(instance); }

    // Handles are equal when they were made from the same instance (alive or
    // gone) or are both null.
    bool operator==(const kInstanceHandle& other) const = default;
    // True when the handle names this live instance.
    bool operator==(const kInstance* instance) const { return instance && get() == instance; }

    // For hash maps keyed by handle (a set of shapes already hit): the slot
    // spreads them, the generation tells a slot's instances apart.
    std::uint32_t hash() const { return m_slot ^ (m_generation * 0x9E3779B1u); }

    // The table of every instance's slot (kInstance opens and closes its own).
    static kHandleSlots& getSlots() { return kHandleSlots::processWide<kInstance>(); }

private:
    // Slot 0 is never given out and generations start at 1: a default
    // handle never resolves.
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};

// A handle that answers the instance class it was made from.
template <class T> class ktInstanceHandle : public kInstanceHandle
{
public:
    using tReferenceTo = T;

    ktInstanceHandle() = default;
    ktInstanceHandle(T* instance) // NOLINT: converting on purpose, like a pointer
        : kInstanceHandle(instance)
    {
    }

    T* get() const { return static_cast<T*>(kInstanceHandle::get()); }
    explicit operator bool() const { return get() != nullptr; }
    void reset(T* instance = nullptr) { *this = ktInstanceHandle(instance); }
};

template <> struct ktGenHash<kInstanceHandle>
{
    static void hash(const kInstanceHandle& key, std::uint32_t& result) { result = key.hash(); }
};
