// Elements: the child list, reads along the parent chain, removal down the
// tree, change notification, the walk below an element, and the element
// factory.
#include "ui/kernel/VZKernel_Element.h"

#include <vector>

#include "ui/kernel/VZKernel_ElementHub.h"
#include "ui/kernel/VZKernel_ElementWalk.h"

namespace Vuzor
{

namespace
{

// Counts every change of any child list, so that a subtree walk can tell
// whether a visit moved something (another hub's change only costs it a
// look at its stack).
std::uint64_t s_ulListChanges = 0;
std::uint64_t s_ulWalkSteps = 0;

// While any walk watches (a CMovedChildren lives), every child added to a
// list or taken from one, with its hub: a walk finds in it the elements
// that landed where it had passed, and those it was below that left.
// Emptied when the last watcher goes.
// The element is read only by a watcher of its own hub, whose walk keeps
// the memory of what is destroyed meanwhile; the others compare the hub.
struct SMoved
{
    const CElementHub* m_pHub;
    CElement* m_pElement;
    bool m_bAdded;
};
using TMovedList = std::vector<SMoved, CAllocator<SMoved>>;
TMovedList s_Moved; // empty, and with no block, while nothing watches
unsigned long s_ulWatchers = 0;

void NoteMoved(CElement& child, bool added)
{
    CElementWalk::BeforeListChange();
    if (s_ulWatchers != 0)
    {
        s_Moved.push_back({&child.GetElementHub(), &child, added});
    }
}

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
    NoteMoved(*child, true);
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
            NoteMoved(*child, false);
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
        NoteMoved(*child, true);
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
            NoteMoved(*child, true);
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

std::uint64_t ElementWalkSteps()
{
    return s_ulWalkSteps;
}

CMovedChildren::CMovedChildren(CElementHub& hub) : m_Hold(hub), m_pHub(&hub)
{
    ++s_ulWatchers;
    m_Next = s_Moved.size();
}

CMovedChildren::~CMovedChildren()
{
    if (--s_ulWatchers == 0)
    {
        TMovedList().swap(s_Moved); // its block goes back with the last walk
    }
}

void CMovedChildren::Take(TTake take, void* context)
{
    // take may add more: the entries are read by index, each copied.
    while (m_Next < s_Moved.size())
    {
        const SMoved entry = s_Moved[m_Next++];
        if (entry.m_pHub == m_pHub)
        {
            take(context, *entry.m_pElement, entry.m_bAdded);
        }
    }
}

// The walk that goes on, after any move, from where it was (declared in
// VZKernel_ElementWalk.h; the scene update makes it too).
CElementWalk::SNode* CElementWalk::CNodeTable::Find(const CElement* e) const
{
    if (m_Slots.empty())
    {
        return nullptr;
    }
    for (std::size_t i = Slot(e); m_Slots[i].m_pKey != nullptr; i = (i + 1) & (m_Slots.size() - 1))
    {
        if (m_Slots[i].m_pKey == e)
        {
            return m_Slots[i].m_pNode;
        }
    }
    return nullptr;
}

void CElementWalk::CNodeTable::Reserve(std::size_t count)
{
    while (count * 2 > m_Slots.size())
    {
        Grow();
    }
}

void CElementWalk::CNodeTable::Insert(SNode* node)
{
    if ((m_Count + 1) * 2 > m_Slots.size())
    {
        Grow();
    }
    std::size_t i = Slot(node->m_pElement);
    while (m_Slots[i].m_pKey != nullptr)
    {
        i = (i + 1) & (m_Slots.size() - 1);
    }
    m_Slots[i] = SSlot{node->m_pElement, node};
    ++m_Count;
}

std::size_t CElementWalk::CNodeTable::Slot(const CElement* e) const
{
    // Elements lie on 16-byte boundaries: the low bits carry nothing.
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(e) >> 4;
    x *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(x >> 32) & (m_Slots.size() - 1);
}

void CElementWalk::CNodeTable::Grow()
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

CElementWalk::CElementWalk(CElementHub& hub, TVisit visit, TFinish finish, void* context)
    : m_Moved(hub), m_pfnVisit(visit), m_pfnFinish(finish), m_pContext(context),
      m_ulChanges(ElementListChanges())
{
}

CElementWalk* CElementWalk::s_pFollowing = nullptr;

CElementWalk::~CElementWalk()
{
    for (CElementWalk** link = &s_pFollowing; *link != nullptr; link = &(*link)->m_pNextFollowing)
    {
        if (*link == this)
        {
            *link = m_pNextFollowing;
            break;
        }
    }
}

void CElementWalk::CopyAll()
{
    // Each is taken off the list first: the copies allocate, which changes
    // no list, but the list is emptied before anything else can run.
    while (CElementWalk* walk = s_pFollowing)
    {
        s_pFollowing = walk->m_pNextFollowing;
        walk->m_pNextFollowing = nullptr;
        walk->Copy();
    }
}

void CElementWalk::Copy()
{
    // The lists are still as the walk has followed them: of each element on
    // the stack, the children from the one it is at on; every other element
    // it went below has none left (an empty copy).
    m_bCopying = true;
    for (SNode* const node : m_Stack)
    {
        node->m_Cursor = static_cast<TIndex>(m_Children.size());
        for (CElement* c = node->m_pLive; c != nullptr; c = c->GetNextSibling())
        {
            ++s_ulWalkSteps;
            m_Children.push_back(c);
        }
        node->m_End = static_cast<TIndex>(m_Children.size());
    }
}

void CElementWalk::Run(CElement& start, long value)
{
    m_pNextFollowing = s_pFollowing;
    s_pFollowing = this;
    m_pStart = &start;
    m_lStartValue = value;
    Meet(start, nullptr);
    Loop();
    // The start's last finish may have moved an element below it, which
    // reopened it: on with what that left to walk, as often as it happens.
    for (;;)
    {
        if (ElementListChanges() != m_ulChanges)
        {
            Repair();
        }
        SNode* const node = Find(&start);
        if (node == nullptr || node->m_bFinished || !node->m_bEnter || start.IsDestroyed())
        {
            return;
        }
        Push(*node);
        Loop();
    }
}

CElement* CElementWalk::Current(const SNode& node) const
{
    if (!m_bCopying)
    {
        return node.m_pLive;
    }
    if (node.m_Cursor < node.m_End)
    {
        return m_Children[node.m_Cursor];
    }
    return node.m_ExtraHead != NONE ? m_Extras[node.m_ExtraHead].m_pElement : nullptr;
}

void CElementWalk::Advance(SNode& node)
{
    if (!m_bCopying)
    {
        node.m_pLive = node.m_pLive->GetNextSibling();
        return;
    }
    if (node.m_Cursor < node.m_End)
    {
        ++node.m_Cursor;
    }
    else if (node.m_ExtraHead != NONE)
    {
        node.m_ExtraHead = m_Extras[node.m_ExtraHead].m_Next;
        if (node.m_ExtraHead == NONE)
        {
            node.m_ExtraTail = NONE;
        }
    }
}

void CElementWalk::AppendExtra(SNode& node, CElement& child)
{
    m_Extras.push_back(SExtra{&child, NONE});
    const auto at = static_cast<TIndex>(m_Extras.size() - 1);
    if (node.m_ExtraTail == NONE)
    {
        node.m_ExtraHead = at;
    }
    else
    {
        m_Extras[node.m_ExtraTail].m_Next = at;
    }
    node.m_ExtraTail = at;
}

void CElementWalk::Push(SNode& node)
{
    if (!node.m_bOpened && !m_bCopying)
    {
        node.m_bOpened = true;
        node.m_pLive = node.m_pElement->GetFirstChild();
    }
    else if (!node.m_bOpened)
    {
        // The children it has now; those added later are met after them.
        node.m_bOpened = true;
        node.m_Cursor = static_cast<TIndex>(m_Children.size());
        for (CElement* c = node.m_pElement->GetFirstChild(); c != nullptr; c = c->GetNextSibling())
        {
            ++s_ulWalkSteps;
            m_Children.push_back(c);
        }
        node.m_End = static_cast<TIndex>(m_Children.size());
    }
    node.m_bOnStack = true;
    node.m_StackIndex = static_cast<TIndex>(m_Stack.size());
    m_Stack.push_back(&node);
}

void CElementWalk::Meet(CElement& e, const SNode* parent)
{
    if (e.IsDestroyed())
    {
        return;
    }
    if (SNode* const seen = Find(&e))
    {
        // Visited before it moved here: only what it has left is walked.
        if (seen->m_bEnter && !seen->m_bFinished && !seen->m_bOnStack)
        {
            Push(*seen);
        }
        return;
    }
    SNode& node = m_Nodes.Add(&e);
    if (m_bTracking)
    {
        m_Table.Insert(&node);
    }
    long value = parent != nullptr ? parent->m_lValue : m_lStartValue;
    const bool enter = m_pfnVisit(m_pContext, e, value);
    node.m_lValue = value;
    node.m_bEnter = enter;
    if (!enter)
    {
        node.m_bFinished = true;
    }
    if (ElementListChanges() != m_ulChanges)
    {
        Repair();
    }
    // Moved by its own visit, it is walked where the walk meets it again.
    const bool inPlace =
        !e.IsDestroyed() && (parent == nullptr ? &e == m_pStart
                                               : !m_Stack.empty() && m_Stack.back() == parent &&
                                                     e.GetParent() == parent->m_pElement);
    if (!enter || !inPlace)
    {
        return;
    }
    if (m_pfnFinish == nullptr && e.GetFirstChild() == nullptr)
    {
        // Nothing below it, and nothing to do after: finished now (a child
        // added to it later reopens it).
        node.m_bOpened = true;
        node.m_Cursor = node.m_End = static_cast<TIndex>(m_Children.size());
        node.m_bFinished = true;
        node.m_bFinishedOnce = true;
        return;
    }
    Push(node);
}

void CElementWalk::Loop()
{
    while (!m_Stack.empty())
    {
        ++s_ulWalkSteps;
        if (ElementListChanges() != m_ulChanges)
        {
            Repair();
            continue;
        }
        SNode& top = *m_Stack.back();
        CElement* const child = top.m_pElement->IsDestroyed() ? nullptr : Current(top);
        if (child == nullptr)
        {
            m_Stack.pop_back();
            top.m_bOnStack = false;
            top.m_bFinished = true;
            if (!m_Stack.empty() && Current(*m_Stack.back()) == top.m_pElement)
            {
                Advance(*m_Stack.back());
            }
            if (!top.m_bFinishedOnce)
            {
                top.m_bFinishedOnce = true;
                if (m_pfnFinish != nullptr && !top.m_pElement->IsDestroyed())
                {
                    m_pfnFinish(m_pContext, *top.m_pElement);
                }
            }
            continue;
        }
        if (child->IsDestroyed() || child->GetParent() != top.m_pElement)
        {
            Advance(top); // gone from here: met where it is now, if anywhere
            continue;
        }
        Meet(*child, &top);
        // Unless the walk went below it (or a handler cut the stack), on
        // to the next.
        if (!m_Stack.empty() && m_Stack.back() == &top && Current(top) == child)
        {
            Advance(top);
        }
    }
}

void CElementWalk::Repair()
{
    m_ulChanges = ElementListChanges();
    if (!m_bTracking)
    {
        // Until now nothing moved, so nothing was met twice: from here on
        // the walk knows by address what it has visited (no element's
        // memory is reused while the walk holds it).
        m_bTracking = true;
        m_Table.Reserve(m_Nodes.Size() + 1);
        m_Nodes.ForEach([this](SNode& node) { m_Table.Insert(&node); });
    }
    // Only an element taken from a list (or put back) can have left its
    // place: the stack holds while each such one on it is still its
    // parent's child. Below the first that is not (moved, or destroyed),
    // the elements keep their places, to go on from where the walk meets
    // that one again.
    std::size_t cut = m_Stack.size();
    m_Moved.Take(
        [this, &cut](CElement& element, bool added)
        {
            CElement* const moved = &element;
            if (moved->IsDestroyed())
            {
                return; // its children, taken from it, are noted too
            }
            if (added)
            {
                Reach(*moved);
            }
            const SNode* const node = Find(moved);
            if (node != nullptr && node->m_bOnStack && node->m_StackIndex < cut && node->m_StackIndex != 0 &&
                moved->GetParent() != m_Stack[node->m_StackIndex - 1]->m_pElement)
            {
                cut = node->m_StackIndex;
            }
        });
    // A destroyed element leaves the stack as the walk comes back to it.
    for (std::size_t k = cut; k < m_Stack.size(); ++k)
    {
        m_Stack[k]->m_bOnStack = false;
    }
    m_Stack.resize(cut);
}

void CElementWalk::Reach(CElement& added)
{
    // Added to a list: the walk must meet it there unless it is done with
    // it. A parent whose children are still to be copied (or that the walk
    // has not visited) will meet it among them; one whose copy is taken
    // meets it after the copy, and when the walk has finished that parent,
    // the parent is reopened and met again the same way in its own parent.
    if (const SNode* const own = Find(&added); own != nullptr && (own->m_bFinished || !own->m_bEnter))
    {
        return;
    }
    CElement* child = &added;
    for (CElement* parent = added.GetParent(); parent != nullptr; parent = parent->GetParent())
    {
        SNode* const node = Find(parent);
        if (node == nullptr || !node->m_bEnter || !node->m_bOpened)
        {
            return;
        }
        AppendExtra(*node, *child);
        if (!node->m_bFinished)
        {
            return;
        }
        node->m_bFinished = false;
        if (parent == m_pStart)
        {
            return;
        }
        child = parent;
    }
}

void WalkSubtreeWith(CElement& root, TSubtreeVisit visit, void* context)
{
    struct SVisit
    {
        TSubtreeVisit visit;
        void* context;
    } call{visit, context};
    CElementHub::CWalk hold(root.GetElementHub());
    CElementWalk walk(
        root.GetElementHub(),
        [](void* c, CElement& e, long&)
        {
            const SVisit& v = *static_cast<const SVisit*>(c);
            return v.visit(v.context, e);
        },
        nullptr, &call);
    walk.Run(root, 0);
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
