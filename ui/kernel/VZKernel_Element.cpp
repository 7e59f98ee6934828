// Elements: the child list, reads along the parent chain, removal down the
// tree, change notification, and the element factory.
#include "ui/kernel/VZKernel_Element.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "ui/kernel/VZKernel_ElementHub.h"

namespace Vuzor
{

namespace
{

// Counts every change of any child list, so that a subtree walk can tell
// whether a visit moved something (another hub's change only costs it a
// restart).
std::uint64_t s_ulListChanges = 0;

// While any walk watches (a CAddedChildren lives), every child added to a
// list, with its hub: a walk finds in it the elements that landed where it
// had passed. Emptied when the last watcher goes.
struct SAdded
{
    const CElementHub* m_pHub;
    void* m_ID;
};
using TAddedList = std::vector<SAdded, CAllocator<SAdded>>;
TAddedList s_Added; // empty, and with no block, while nothing watches
unsigned long s_ulWatchers = 0;

void NoteAdded(const CElement& child)
{
    if (s_ulWatchers != 0)
    {
        s_Added.push_back({&child.GetElementHub(), child.GetID()});
    }
}

// A stack of plain values whose first entries stay in place, so that the
// usual small walk allocates nothing.
template <class T, std::size_t INLINE> class CShortStack
{
public:
    void Push(const T& value)
    {
        if (m_Count < INLINE)
        {
            m_Inline[m_Count] = value;
        }
        else
        {
            m_Spill.push_back(value);
        }
        ++m_Count;
    }
    T Pop()
    {
        --m_Count;
        if (m_Count < INLINE)
        {
            return m_Inline[m_Count];
        }
        const T value = m_Spill.back();
        m_Spill.pop_back();
        return value;
    }
    void Clear()
    {
        m_Count = 0;
        m_Spill.clear();
    }
    std::size_t Size() const { return m_Count; }
    const T& operator[](std::size_t i) const { return i < INLINE ? m_Inline[i] : m_Spill[i - INLINE]; }
    T& At(std::size_t i) { return i < INLINE ? m_Inline[i] : m_Spill[i - INLINE]; }

private:
    T m_Inline[INLINE];
    std::vector<T, CAllocator<T>> m_Spill;
    std::size_t m_Count = 0;
};

struct SVisited
{
    CElement* m_pElement;
    bool m_bEnter; // what its visit answered
};

// What the walk knows of an element it has visited: its answer, whether
// its subtree has been walked to the end since, and whether it was added
// to a list (moved) since the walk last reached it: then it may stand
// anywhere in its parent's list, also after siblings still to come.
struct SSeen
{
    bool m_bEnter;
    bool m_bFinished;
    bool m_bMoved;
};

// One level of the walk's path: the element entered, and the sibling
// visited before it in its parent's list (null for the first), from which
// the walk finds its place again when the element moves away.
struct SLevel
{
    CElement* m_pElement;
    CElement* m_pBefore;
    SSeen* m_pSeen; // its entry, once the walk keeps them (null before)
};

// What a walk has seen, by address: the entries stay where they are (a
// walk keeps pointers to them on its path) and the index, open addressing
// over the addresses, only moves the pointers when it grows; so a walk
// that keeps it after a move allocates in chunks and hashes once a visit.
class CSeenTable
{
public:
    // The entry of e, and whether it was made now (with value).
    std::pair<SSeen*, bool> Emplace(const CElement* e, SSeen value)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
        {
            Grow();
        }
        std::size_t i = Slot(e);
        for (; m_Slots[i].m_pKey != nullptr; i = (i + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[i].m_pKey == e)
            {
                return {m_Slots[i].m_pSeen, false};
            }
        }
        m_Entries.push_back(value);
        m_Slots[i] = SSlot{e, &m_Entries.back()};
        ++m_Count;
        return {&m_Entries.back(), true};
    }
    SSeen* Find(const CElement* e) const
    {
        if (m_Slots.empty())
        {
            return nullptr;
        }
        for (std::size_t i = Slot(e); m_Slots[i].m_pKey != nullptr; i = (i + 1) & (m_Slots.size() - 1))
        {
            if (m_Slots[i].m_pKey == e)
            {
                return m_Slots[i].m_pSeen;
            }
        }
        return nullptr;
    }
    void Reserve(std::size_t count)
    {
        while (count * 2 > m_Slots.size())
        {
            Grow();
        }
    }

private:
    struct SSlot
    {
        const CElement* m_pKey;
        SSeen* m_pSeen;
    };
    std::size_t Slot(const CElement* e) const
    {
        // Elements lie on 16-byte boundaries: the low bits carry nothing.
        std::uint64_t x = reinterpret_cast<std::uintptr_t>(e) >> 4;
        x *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(x >> 32) & (m_Slots.size() - 1);
    }
    void Grow()
    {
        std::vector<SSlot, CAllocator<SSlot>> old(m_Slots.empty() ? 64 : m_Slots.size() * 2,
                                                  SSlot{nullptr, nullptr});
        old.swap(m_Slots);
        for (const SSlot& slot : old)
        {
            if (slot.m_pKey != nullptr)
            {
                std::size_t i = Slot(slot.m_pKey);
                while (m_Slots[i].m_pKey != nullptr)
                {
                    i = (i + 1) & (m_Slots.size() - 1);
                }
                m_Slots[i] = slot;
            }
        }
    }

    std::deque<SSeen, CAllocator<SSeen>> m_Entries;
    std::vector<SSlot, CAllocator<SSlot>> m_Slots;
    std::size_t m_Count = 0;
};

class CSubtreeWalk
{
public:
    CSubtreeWalk(CElementHub& hub, TSubtreeVisit visit, void* context)
        : m_Hub(hub), m_Added(hub), m_pfnVisit(visit), m_pContext(context), m_ulChanges(s_ulListChanges)
    {
    }

    void Run(CElement& root)
    {
        Walk(root);
        // The elements a visit added below one already walked to its end:
        // the rest of their subtree, where it is now below root.
        for (std::size_t i = 0; i < m_Pending.size(); ++i)
        {
            if (CElement* start = StillToWalk(root, m_Pending[i]))
            {
                Walk(*start);
            }
        }
    }

private:
    // Walks start's subtree (never its siblings).
    void Walk(CElement& start)
    {
        m_Path.Clear();
        CElement* e = &start;
        CElement* before = nullptr;
        for (;;)
        {
            bool enter = false;
            bool skip = e == nullptr || e->IsDestroyed();
            SSeen* seen = nullptr; // the map's entries stay where they are
            if (!skip)
            {
                if (m_bTracking)
                {
                    const auto [at, fresh] = m_Seen.Emplace(e, SSeen{false, false, false});
                    seen = at;
                    if (!fresh)
                    {
                        seen->m_bMoved = false; // its place is where it is met
                        // Met again (it moved, or the walk found its place
                        // again before it): only an unfinished one is
                        // entered.
                        skip = seen->m_bFinished || !seen->m_bEnter;
                        enter = !skip;
                    }
                    else
                    {
                        enter = m_pfnVisit(m_pContext, *e);
                        seen->m_bEnter = enter;
                        if (s_ulListChanges != m_ulChanges && !Repair(start, e, before))
                        {
                            continue; // again from the place found
                        }
                    }
                }
                else
                {
                    enter = m_pfnVisit(m_pContext, *e);
                    m_Visited.push_back({e, enter});
                    if (s_ulListChanges != m_ulChanges)
                    {
                        const bool still = Repair(start, e, before);
                        seen = still ? m_Seen.Find(e) : nullptr;
                        if (!still)
                        {
                            continue;
                        }
                    }
                }
            }
            if (!skip && enter && !e->IsDestroyed() && e->GetFirstChild() != nullptr)
            {
                m_Path.Push({e, before, seen});
                before = nullptr;
                e = e->GetFirstChild();
                continue;
            }
            if (seen != nullptr && !skip)
            {
                seen->m_bFinished = true;
            }
            // The lists are as they were when e was reached: its next
            // sibling, or its parent's, and so on up the path.
            for (;;)
            {
                if (m_Path.Size() == 0)
                {
                    return; // back at start
                }
                if (e != nullptr)
                {
                    if (CElement* next = e->GetNextSibling())
                    {
                        before = e;
                        e = next;
                        break;
                    }
                }
                const SLevel up = m_Path.Pop();
                Finish(up);
                e = up.m_pElement;
                before = up.m_pBefore;
            }
        }
    }

    // Whether e was moved since the walk last reached it; the mark is
    // taken (e's place is looked at once, at this change).
    bool Moved(const CElement* e)
    {
        SSeen* const seen = m_Seen.Find(e);
        if (seen == nullptr || !seen->m_bMoved)
        {
            return false;
        }
        seen->m_bMoved = false;
        return true;
    }

    static void Finish(const SLevel& level)
    {
        if (level.m_pSeen != nullptr)
        {
            level.m_pSeen->m_bFinished = true;
        }
    }

    // A visit (of e, reached after before) changed a child list: from now
    // on the walk knows what it has visited by address (no element's memory
    // is reused while the walk holds it), and it takes note of what was
    // added. True when the walk's place is still in place; otherwise e and
    // before are where the walk goes on, in the deepest level of its path
    // still in place (e null: past that level's end).
    bool Repair(CElement& start, CElement*& e, CElement*& before)
    {
        m_ulChanges = s_ulListChanges;
        if (!m_bTracking)
        {
            // Until now nothing moved: every element visited has been
            // walked to its end but those on the path and e.
            m_bTracking = true;
            m_Seen.Reserve(m_Visited.size() * 2);
            for (const SVisited& v : m_Visited)
            {
                m_Seen.Emplace(v.m_pElement, SSeen{v.m_bEnter, true, false});
            }
            m_Visited.clear();
            for (std::size_t i = 0; i < m_Path.Size(); ++i)
            {
                SSeen* entry = m_Seen.Find(m_Path[i].m_pElement);
                entry->m_bFinished = false;
                m_Path.At(i).m_pSeen = entry;
            }
            m_Seen.Find(e)->m_bFinished = false;
        }
        m_Added.Take(
            [this](void* id)
            {
                m_Pending.push_back(id);
                if (const CElement* const added = m_Hub.GetElement(id))
                {
                    if (SSeen* const seen = m_Seen.Find(added))
                    {
                        seen->m_bMoved = true;
                    }
                }
            });
        // The first level out of place (the path's size: e itself).
        std::size_t bad = 0;
        for (; bad <= m_Path.Size(); ++bad)
        {
            const CElement* at = bad < m_Path.Size() ? m_Path[bad].m_pElement : e;
            const CElement* parent = bad == 0 ? nullptr : m_Path[bad - 1].m_pElement;
            if (at->IsDestroyed() || (bad != 0 && at->GetParent() != parent) || (bad == 0 && at != &start))
            {
                break;
            }
            // Moved within its own parent's list, it may now stand after
            // siblings the walk has still to visit.
            if (bad != 0 && Moved(at))
            {
                break;
            }
        }
        if (bad > m_Path.Size())
        {
            return true;
        }
        if (bad == 0)
        {
            // start itself is destroyed: nothing more below it.
            m_Path.Clear();
            e = nullptr;
            before = nullptr;
            return false;
        }
        CElement* const gone = bad < m_Path.Size() ? m_Path[bad].m_pBefore : before;
        while (m_Path.Size() > bad)
        {
            m_Path.Pop();
        }
        CElement* const parent = m_Path[bad - 1].m_pElement;
        if (gone != nullptr && !gone->IsDestroyed() && gone->GetParent() == parent && !Moved(gone))
        {
            // Where the element that left stood: after the one before it.
            before = gone;
            e = gone->GetNextSibling();
        }
        else
        {
            before = nullptr;
            e = parent->GetFirstChild();
        }
        if (e == nullptr)
        {
            // Past the level's end: on from its last element (or up).
            e = before;
            if (e == nullptr)
            {
                const SLevel up = m_Path.Pop();
                e = up.m_pElement;
                before = up.m_pBefore;
                Finish(up);
                if (m_Path.Size() == 0)
                {
                    e = nullptr; // back at start
                }
            }
        }
        return false;
    }

    // The element of root's subtree from which an element added during the
    // walk is still to walk: the highest of its chain not visited, or the
    // element itself when it was entered and left unfinished; null when it
    // is gone, out of root's subtree, below an element that declined, or
    // walked already.
    CElement* StillToWalk(CElement& root, void* id)
    {
        CElement* const added = m_Hub.GetElement(id);
        if (added == nullptr)
        {
            return nullptr;
        }
        m_Chain.clear();
        for (CElement* up = added; up != nullptr && up != &root; up = up->GetParent())
        {
            m_Chain.push_back(up);
        }
        if (m_Chain.empty())
        {
            return nullptr; // root itself
        }
        // What is still to walk of it makes its visited ancestors no longer
        // walked to their end: a walk that meets one (from the start below,
        // or later, wherever it lands when it moves again; it may be outside
        // the subtree now, and come back) enters it again.
        const SSeen* const own = m_Seen.Find(added);
        if (own == nullptr || !own->m_bFinished)
        {
            for (CElement* const up : m_Chain)
            {
                if (SSeen* const seen = m_Seen.Find(up))
                {
                    seen->m_bFinished = false;
                }
            }
        }
        if (m_Chain.back()->GetParent() != &root)
        {
            return nullptr; // outside the subtree
        }
        m_Chain.push_back(&root);
        for (std::size_t i = m_Chain.size(); i-- > 0;)
        {
            CElement* const c = m_Chain[i];
            const SSeen* const seen = m_Seen.Find(c);
            if (seen == nullptr)
            {
                return c->IsDestroyed() ? nullptr : c;
            }
            if (!seen->m_bEnter)
            {
                return nullptr;
            }
            if (c == added)
            {
                return seen->m_bFinished ? nullptr : c;
            }
        }
        return nullptr;
    }

    CElementHub& m_Hub;
    CAddedChildren m_Added;
    TSubtreeVisit m_pfnVisit;
    void* m_pContext;
    std::uint64_t m_ulChanges;
    // Until a visit changes a list, only the visits in order (cheap); from
    // then on, the map.
    bool m_bTracking = false;
    std::vector<SVisited, CAllocator<SVisited>> m_Visited;
    CSeenTable m_Seen;
    CShortStack<SLevel, 16> m_Path;
    std::vector<void*, CAllocator<void*>> m_Pending;
    std::vector<CElement*, CAllocator<CElement*>> m_Chain;
};

} // namespace

void* CElement::DUMMY_ELEMENTID = ID_NONE;

CElement* CElement::GetElement(void* const& id) const
{
    return m_pElementHub->GetElement(id);
}

CElement::CElement(const STypeInfo2* type, CAttributeMap* map, CElementHub& hub, void* const& id,
                   std::uint32_t presentationID)
    : m_pTypeInfo(type), m_ID(id), m_ulPresentationID(presentationID), m_pElementHub(&hub),
      m_pAttributeMap(map)
{
}

CElement::~CElement() = default;

void CElement::AddChild(CElement* child)
{
    // Appending goes through the last child, so a node given its children
    // one by one (as the loader does) takes time in proportion to them.
    ++s_ulListChanges;
    NoteAdded(*child);
    child->m_pNextSibling = nullptr;
    if (m_pLastChild == nullptr)
    {
        m_pFirstChild = child;
    }
    else
    {
        m_pLastChild->m_pNextSibling = child;
    }
    m_pLastChild = child;
}

void CElement::RemoveChild(CElement* child)
{
    CElement* previous = nullptr;
    for (CElement** link = &m_pFirstChild; *link != nullptr; link = &(*link)->m_pNextSibling)
    {
        if (*link == child)
        {
            ++s_ulListChanges;
            *link = child->m_pNextSibling;
            if (m_pLastChild == child)
            {
                m_pLastChild = previous;
            }
            child->m_pNextSibling = nullptr;
            return;
        }
        previous = *link;
    }
}

bool CElement::InsertChildBefore(CElement* child, CElement* before)
{
    if (m_pFirstChild == nullptr)
    {
        ++s_ulListChanges;
        NoteAdded(*child);
        child->m_pNextSibling = nullptr;
        m_pFirstChild = child;
        m_pLastChild = child;
        return true;
    }
    for (CElement** link = &m_pFirstChild; *link != nullptr; link = &(*link)->m_pNextSibling)
    {
        if (*link == before)
        {
            ++s_ulListChanges;
            NoteAdded(*child);
            child->m_pNextSibling = before;
            *link = child;
            return true;
        }
    }
    return false;
}

std::uint64_t ElementListChanges()
{
    return s_ulListChanges;
}

CAddedChildren::CAddedChildren(const CElementHub& hub) : m_pHub(&hub)
{
    ++s_ulWatchers;
    m_Next = s_Added.size();
}

CAddedChildren::~CAddedChildren()
{
    if (--s_ulWatchers == 0)
    {
        TAddedList().swap(s_Added); // its block goes back with the last walk
    }
}

void CAddedChildren::Take(TTake take, void* context)
{
    // take may add more: the entries are read by index, each copied.
    while (m_Next < s_Added.size())
    {
        const SAdded entry = s_Added[m_Next++];
        if (entry.m_pHub == m_pHub)
        {
            take(context, entry.m_ID);
        }
    }
}

void WalkSubtreeWith(CElement& root, TSubtreeVisit visit, void* context)
{
    CElementHub::CWalk hold(root.GetElementHub());
    CSubtreeWalk walk(root.GetElementHub(), visit, context);
    walk.Run(root);
}

void CElement::Changed(std::uint32_t key)
{
    m_pElementHub->TriggerAttribute(*this, key);
}

std::uint32_t CElement::GetType(std::uint32_t key, EGraphType graph) const
{
    const std::uint32_t converted = TryConvertToIndex(key);
    for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        const std::uint32_t code = e->m_pAttributeMap->GetType(converted);
        if (code != VT_NONE)
        {
            return code;
        }
    }
    return VT_NONE;
}

bool CElement::Has(std::uint32_t key, EGraphType graph, void*& owner) const
{
    const std::uint32_t converted = TryConvertToIndex(key);
    for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        if (e->m_pAttributeMap->Has(converted))
        {
            owner = e->m_ID;
            return true;
        }
    }
    return false;
}

const TString& CElement::String(std::uint32_t key, const TString& d, EGraphType graph) const
{
    for (const CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        bool found = false;
        const TString& text = e->m_pAttributeMap->String(key, d, &found);
        if (found)
        {
            return text;
        }
    }
    return d;
}

void CElement::Remove(std::uint32_t key, EGraphType graph)
{
    const std::uint32_t converted = TryConvertToIndex(key);
    // Each removal runs the triggers, which may destroy or move what the
    // walk holds: the walk copes with both. Below an element that held
    // nothing, nothing is visited.
    WalkSubtree(*this,
                [&](CElement& e)
                {
                    if (!e.m_pAttributeMap->Remove(converted))
                    {
                        return false;
                    }
                    e.Changed(converted);
                    return graph != GRAPH_NONE;
                });
}

void CElement::Dirty(std::uint32_t key, EGraphType graph)
{
    const std::uint32_t converted = TryConvertToIndex(key);
    // The triggers may destroy the elements on the way up; a destroyed one
    // keeps its parent link until the walk ends.
    CElementHub::CWalk walk(*m_pElementHub);
    for (CElement* e = this; e != nullptr; e = graph == GRAPH_SCENE ? e->m_pParent : nullptr)
    {
        if (!e->m_bDestroyed)
        {
            e->Changed(converted);
        }
    }
}

void CElement::SetAttributeFrom(std::uint32_t key, std::uint32_t otherKey, CElement& other)
{
    const std::uint32_t converted = TryConvertToIndex(key);
    if (m_pAttributeMap->Set(converted, other.TryConvertToIndex(otherKey), *other.m_pAttributeMap))
    {
        Changed(converted);
    }
}

CElement* CElementFactory::Create(const std::uint64_t& typeID, CElementHub& hub, void* const& id,
                                  std::uint32_t presentationID)
{
    CVariantHeap& heap = hub.GetVariantHeap();
    switch (typeID)
    {
#define VZ_CREATE_ELEMENT(C, U, N, P)                                                                        \
    case TYPEID_##U:                                                                                         \
        return new ("CElement" #C, "VZElementFactory", "Create", __LINE__)                                   \
            CElementImpl<CAttributeMap##C>(hub, heap, id, presentationID);
        VZ_ELEMENT_TYPES(VZ_CREATE_ELEMENT)
#undef VZ_CREATE_ELEMENT
    default:
        return nullptr;
    }
}

CElement* CElementFactory::Create(const std::uint64_t& typeID, CElementHub& hub, CAttributeMap& values,
                                  void* const& id, std::uint32_t presentationID)
{
    CElement* element = Create(typeID, hub, id, presentationID);
    if (element != nullptr)
    {
        // Copy skips a map of an unrelated type (and the element's own).
        element->GetAttributeMap().Copy(values);
    }
    return element;
}

} // namespace Vuzor
