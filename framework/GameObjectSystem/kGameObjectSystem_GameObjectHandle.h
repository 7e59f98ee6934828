#pragma once
// kGameObjectHandle: a reference to a game object that knows when the object
// is gone. Anything a script or level data can destroy while something still
// holds it (a script value, a camera's target, a checkpoint) is held by one
// of these, never by its address: get() finds the object again at each use
// and answers null once it has been deleted.
//
// Every object takes a slot in one process-wide table when it is made; the
// handle keeps the slot's number and the slot's generation at that moment.
// When the object is deleted (by its factory, or by anyone else through its
// destructor) the slot's generation moves on, so every handle to it answers
// null from then on (one made from the object while it dies too: it still
// equals the others, so a holder told "this object is going" finds its
// entry by comparing handles), and a later object that reuses the slot (or the freed
// address) is never taken for the old one. The table outlives levels, so a
// handle kept by a script across a change of level answers null too, where
// an object id would name an object of the new level.
//
// An object marked dying (on its manager's kill list) is still there until
// the next update deletes it: a handle still answers it, as the object's own
// messages and position still work until then. Ask isDying() where a dying
// object must not be used.
//
// Handles are plain values (two words, no destructor): copy, compare and
// store them anywhere, including in containers that move items bytewise.
//
//   kGameObjectHandle target(object);
//   ...                                  // scripts run, objects die
//   if (kGameObject* live = target.get())
//       live->getPosition();
#include <cstdint>

class kGameObject;

class kGameObjectHandle
{
public:
    kGameObjectHandle() = default;
    // A handle to object; a null object makes a null handle.
    kGameObjectHandle(kGameObject* object); // NOLINT: converting on purpose, like a pointer

    // The object, or null when it was deleted or the handle is null.
    kGameObject* get() const;
    explicit operator bool() const { return get() != nullptr; }

    void reset(kGameObject* object = nullptr) { *this = kGameObjectHandle(object); }
    kGameObjectHandle& operator=(kGameObject* object)
    {
        reset(object);
        return *this;
    }

    // Handles are equal when they were made from the same object (alive or
    // gone) or are both null.
    bool operator==(const kGameObjectHandle& other) const = default;
    // True when the handle names this live object.
    bool operator==(const kGameObject* object) const { return object && get() == object; }
    // An order of no meaning but a fixed one, for sorted containers keyed by
    // handle: by slot, then by generation.
    bool operator<(const kGameObjectHandle& other) const
    {
        return m_slot != other.m_slot ? m_slot < other.m_slot : m_generation < other.m_generation;
    }

    // The handle as one number and back, for holders that can keep only a
    // number (a script value's user pointer); 0 is the null handle.
    std::uint64_t toKey() const { return (static_cast<std::uint64_t>(m_generation) << 32) | m_slot; }
    static kGameObjectHandle fromKey(std::uint64_t key)
    {
        kGameObjectHandle handle;
        handle.m_slot = static_cast<std::uint32_t>(key);
        handle.m_generation = static_cast<std::uint32_t>(key >> 32);
        return handle;
    }

    // The object's side, called by kGameObject only: a slot for a new object
    // and its generation (0, meaning no handle can reach the object, when
    // the table cannot grow), and the end of every handle to it.
    static std::uint32_t openSlot(kGameObject& object, std::uint32_t& generation);
    static void closeSlot(std::uint32_t slot, std::uint32_t generation);
    // Objects whose slot is open: a level's teardown must leave none of its
    // own behind.
    static std::uint32_t getOpenSlotCount();

private:
    // Slot 0 is never given out and generations start at 1: a default
    // handle never resolves.
    std::uint32_t m_slot = 0;
    std::uint32_t m_generation = 0;
};
