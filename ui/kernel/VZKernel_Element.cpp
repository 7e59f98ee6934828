// Elements: the child list, reads along the parent chain, removal down the
// tree, change notification, and the element factory.
#include "ui/kernel/VZKernel_Element.h"

#include <algorithm>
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

void WalkSubtreeWith(CElement& root, TSubtreeVisit visit, void* context)
{
    CElementHub::CWalk hold(root.GetElementHub());
    // Every element visited, with its answer; and, once a visit has changed
    // a child list, those visited until then, by address, to be passed
    // through (the memory of the destroyed ones among them stays until the
    // walk ends, so no other element takes their address meanwhile).
    CShortStack<SVisited, 64> visited;
    std::vector<SVisited, CAllocator<SVisited>> before;
    CShortStack<CElement*, 16> path; // the ancestors of e, root first
    std::uint64_t changes = s_ulListChanges;
    CElement* e = &root;
    for (;;)
    {
        bool enter = false;
        const auto done =
            std::lower_bound(before.begin(), before.end(), e,
                             [](const SVisited& v, const CElement* x) { return v.m_pElement < x; });
        if (done != before.end() && done->m_pElement == e)
        {
            enter = done->m_bEnter;
        }
        else
        {
            enter = visit(context, *e);
            visited.Push({e, enter});
            if (s_ulListChanges != changes)
            {
                // Where the walk stood in its child lists may mean nothing
                // now (the element just left, or an ancestor, may hang
                // elsewhere): again from the root, through the tree as it is.
                changes = s_ulListChanges;
                before.clear();
                for (std::size_t i = 0; i < visited.Size(); ++i)
                {
                    before.push_back(visited[i]);
                }
                std::sort(before.begin(), before.end(),
                          [](const SVisited& a, const SVisited& b) { return a.m_pElement < b.m_pElement; });
                path.Clear();
                e = &root;
                continue;
            }
        }
        if (enter && !e->IsDestroyed() && e->GetFirstChild() != nullptr)
        {
            path.Push(e);
            e = e->GetFirstChild();
            continue;
        }
        // The lists are as they were when e was reached: its next sibling,
        // or its parent's, and so on up the path.
        for (;;)
        {
            if (path.Size() == 0)
            {
                return; // back at the root
            }
            if (CElement* next = e->GetNextSibling())
            {
                e = next;
                break;
            }
            e = path.Pop();
        }
    }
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
