#pragma once
// Walk guards of the engine's and the UI runtime's own containers.
//
// The faults this finds are loops that run scripts, triggers or callbacks
// over a container those callbacks can change: the callback adds to or
// removes from the list being walked, and the walk goes on over memory that
// moved, or past items that are gone. The address checker sees that only
// when the block happens to be freed; the guard sees the change itself.
//
// In the checked build (QUORVEL_CHECKED_WALKS, which only the sanitizer and
// fuzz build defines) a container counts its changes (insertions, removals,
// resizes, clearing) in a WalkGuard, and every iterator taken from it keeps a
// WalkMark: the count it saw. A walk that goes on after its container changed
// stops the program with a report naming the container's type and address:
//   - over an array (ArrayWalk): reading an item, stepping, or comparing
//     positions, since any change may have moved every item and the end;
//   - over a node container (a list, a hash map): stepping, since its nodes
//     do not move and a position found by a lookup stays usable after
//     other items come and go; only a walk relies on the links.
// A change made through the walking iterator itself (ktArray::remove of the
// walk's position, ktHashMap::removeit, ktLinkedList::remove) hands back an
// iterator that has seen it, so the remove-while-walking loops the containers
// are made for keep working; any other copy (a remembered end) is stale from
// then on. A container made to be changed while it is walked says so with
// allowChangeDuringWalk(), next to a comment saying why its walks cope.
//
// This is stricter than the containers promise: an array may take an item
// within its room without moving the others, and a hash map's iterator stays
// valid until its own item goes, but a walk that goes on over either after
// any change stops here all the same. The walks these faults come from do
// not know which change a callback made, so the guard does not either.
// ktLinkedList::insertAfter hands back no iterator: a walk that inserts after
// its own position and steps on is reported too.
//
// In every other build the guard and the mark are empty classes (members
// declared [[no_unique_address]] take no room), ArrayWalk is not used (the
// arrays hand out bare pointers) and every call compiles to nothing.
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

namespace pl
{

// Reports that a walk over the container at address (of the type the text
// names) went on after the container changed, then stops the program.
[[noreturn]] void walkedAfterChange(const char* containerType, const void* address);

// The container type's name as the compiler spells it, for the report.
template <class CONTAINER>
const char* walkContainerName()
{
    return __PRETTY_FUNCTION__;
}

#ifdef QUORVEL_CHECKED_WALKS

class WalkGuard
{
public:
    WalkGuard() = default;
    // A copy is another container: its walks start afresh, and the source's
    // walks do not follow it.
    WalkGuard(const WalkGuard&) {}
    WalkGuard& operator=(const WalkGuard&) { return *this; }

    void changed()
    {
        if (!m_exempt)
            ++m_changes;
    }
    void allowChangeDuringWalk() { m_exempt = true; }
    std::uint32_t changes() const { return m_changes; }

private:
    std::uint32_t m_changes = 0;
    bool m_exempt = false;
};

template <class CONTAINER>
class WalkMark
{
public:
    WalkMark() = default;
    explicit WalkMark(const WalkGuard& guard) : m_guard(&guard), m_seen(guard.changes()) {}

    void check() const
    {
        if (m_guard && m_guard->changes() != m_seen)
            walkedAfterChange(walkContainerName<CONTAINER>(), m_guard);
    }

private:
    const WalkGuard* m_guard = nullptr;
    std::uint32_t m_seen = 0;
};

// A position in an array's block that behaves as a pointer and checks its
// mark on every use. It converts to a bare pointer, so the arrays' own calls
// that take positions, and code that keeps one, work as they do with the
// bare pointers of the other builds (a bare pointer is not checked).
template <class T, class CONTAINER>
class ArrayWalk
{
public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::contiguous_iterator_tag;
    using value_type = std::remove_cv_t<T>;
    using difference_type = std::ptrdiff_t;
    using pointer = T*;
    using reference = T&;

    ArrayWalk() = default;
    ArrayWalk(T* at, const WalkGuard& guard) : m_at(at), m_mark(guard) {}

    operator T*() const { return m_at; }
    // The position, once checked: for the array's calls that change it
    // through a walk.
    T* get() const
    {
        m_mark.check();
        return m_at;
    }

    T& operator*() const
    {
        m_mark.check();
        return *m_at;
    }
    T* operator->() const
    {
        m_mark.check();
        return m_at;
    }
    template <std::integral N>
    T& operator[](N n) const
    {
        m_mark.check();
        return m_at[n];
    }

    ArrayWalk& operator++()
    {
        m_mark.check();
        ++m_at;
        return *this;
    }
    ArrayWalk operator++(int)
    {
        ArrayWalk before(*this);
        ++*this;
        return before;
    }
    ArrayWalk& operator--()
    {
        m_mark.check();
        --m_at;
        return *this;
    }
    ArrayWalk operator--(int)
    {
        ArrayWalk before(*this);
        --*this;
        return before;
    }
    template <std::integral N>
    ArrayWalk& operator+=(N n)
    {
        m_mark.check();
        m_at += n;
        return *this;
    }
    template <std::integral N>
    ArrayWalk& operator-=(N n)
    {
        m_mark.check();
        m_at -= n;
        return *this;
    }
    template <std::integral N>
    friend ArrayWalk operator+(ArrayWalk walk, N n)
    {
        return walk += n;
    }
    template <std::integral N>
    friend ArrayWalk operator+(N n, ArrayWalk walk)
    {
        return walk += n;
    }
    template <std::integral N>
    friend ArrayWalk operator-(ArrayWalk walk, N n)
    {
        return walk -= n;
    }
    friend difference_type operator-(const ArrayWalk& a, const ArrayWalk& b)
    {
        a.m_mark.check();
        b.m_mark.check();
        return a.m_at - b.m_at;
    }
    friend bool operator==(const ArrayWalk& a, const ArrayWalk& b)
    {
        a.m_mark.check();
        b.m_mark.check();
        return a.m_at == b.m_at;
    }
    friend std::strong_ordering operator<=>(const ArrayWalk& a, const ArrayWalk& b)
    {
        a.m_mark.check();
        b.m_mark.check();
        return a.m_at <=> b.m_at;
    }

private:
    T* m_at = nullptr;
    WalkMark<CONTAINER> m_mark;
};

#else

class WalkGuard
{
public:
    void changed() {}
    void allowChangeDuringWalk() {}
};

template <class CONTAINER>
class WalkMark
{
public:
    WalkMark() = default;
    explicit WalkMark(const WalkGuard&) {}
    void check() const {}
};

#endif

} // namespace pl
