#include "ui/kernel/VZKernel_SceneGraph.h"

#include <functional>
#include <unordered_map>
#include <utility>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"

namespace Vuzor
{

void CSceneMessenger::AddActiveElement(void* const& id)
{
    m_ActiveElements[m_ulActiveCount++] = id;
    // Grown in steps so that the terminator always fits.
    if (m_ulActiveCount >= m_ActiveElements.size())
    {
        m_ActiveElements.resize(m_ActiveElements.size() + ACTIVE_SLOTS, nullptr);
    }
}

void CSceneMessenger::ForgetActiveElement(void* const& id)
{
    void* const gone = id; // the caller's reference may name an entry
    for (unsigned long n = 0; n < m_ulActiveCount; ++n)
    {
        if (m_ActiveElements[n] == gone)
        {
            m_ActiveElements[n] = nullptr;
        }
    }
    if (m_RootID == gone)
    {
        m_RootID = ID_NONE;
    }
}

void CSceneMessenger::ClearActiveElements()
{
    m_ulActiveCount = 0;
    m_ActiveElements[0] = ID_NONE;
}

CSceneGraph::CSceneGraph(CElementHub& hub) : CElementGraph(GRAPH_SCENE, hub)
{
    m_Stack.reserve(64);
}

void CSceneGraph::Update()
{
    m_SceneMessenger.ClearActiveElements();
    void* const root = m_SceneMessenger.GetRoot();
    CElement* const element = root != ID_NONE ? GetElementHub().GetElement(root) : nullptr;
    if (element == nullptr || m_SceneMessenger.GetGlobalTime() == CSceneMessenger::NO_TIME)
    {
        return; // a root a script destroyed lists nothing either
    }
    Update(*element, m_SceneMessenger.GetGlobalTime());
    m_SceneMessenger.TerminateActiveElements();
}

void CSceneGraph::Update(CElement& element, const long& parentTime)
{
    const long globalTime = m_SceneMessenger.GetGlobalTime();
    // The time facade's and GetActive's writes run change handlers, which
    // may destroy any element the stack holds: those stay readable until the
    // walk ends, are not listed, and their children (roots now) are not
    // walked. A destroyed child leads on to the sibling it had.
    CElementHub::CWalk walk(GetElementHub());
    CAddedChildren added(GetElementHub());
    // Every element entered, with what its update gave and whether the walk
    // is through with it (its activity cached after its children); once a
    // handler has changed a child list, their places in it by address (no
    // element's memory is reused while the walk holds it).
    struct SEntered
    {
        CElement* element;
        long localTime;
        bool active;
        bool finished;
        // Added to a list (moved) since the walk last met it: it may stand
        // anywhere in its parent's list, also after children still to come.
        bool moved;
    };
    std::vector<SEntered, CAllocator<SEntered>> entered;
    std::unordered_map<const CElement*, std::size_t, std::hash<const CElement*>,
                       std::equal_to<const CElement*>,
                       CAllocator<std::pair<const CElement* const, std::size_t>>>
        places;
    bool tracking = false;
    std::vector<void*, CAllocator<void*>> pending;
    std::uint64_t changes = ElementListChanges();
    const std::size_t base = m_Stack.size();
    const auto find = [&](const CElement& e) -> std::size_t
    {
        if (!tracking)
        {
            return entered.size();
        }
        const auto found = places.find(&e);
        return found == places.end() ? entered.size() : found->second;
    };
    // Enters an element: lists it and pushes it when it is active; one
    // entered before is pushed again, as it was, when the walk is not
    // through with it.
    const auto enter = [&](CElement& e, long timeOfParent)
    {
        const std::size_t at = find(e);
        if (at != entered.size())
        {
            SEntered& was = entered[at];
            was.moved = false; // its place is where it is met
            if (was.active && !was.finished && !e.IsDestroyed())
            {
                m_Stack.push_back(SFrame{&e, was.localTime, nullptr, nullptr, at});
            }
            return;
        }
        long localTime = timeOfParent;
        const bool active = CTimeFacade::Update(e, timeOfParent, globalTime, localTime) && !e.IsDestroyed();
        entered.push_back(SEntered{&e, localTime, active, !active, false});
        if (tracking)
        {
            places[&e] = entered.size() - 1;
        }
        if (active)
        {
            m_SceneMessenger.AddActiveElement(e.GetID());
            m_Stack.push_back(SFrame{&e, localTime, nullptr, nullptr, entered.size() - 1});
        }
    };
    // A child still in its parent's list where the walk left it: the mark
    // of a move is taken (its place is looked at once, at this change).
    const auto inPlace = [&](const CElement* child, const CElement* parent)
    {
        if (child == nullptr || child->IsDestroyed() || child->GetParent() != parent)
        {
            return false;
        }
        const std::size_t at = find(*child);
        if (at != entered.size() && entered[at].moved)
        {
            entered[at].moved = false;
            return false;
        }
        return true;
    };
    // After a handler changed a child list: the frames still in place, and
    // in the top one the last child entered that still is.
    const auto repair = [&]
    {
        changes = ElementListChanges();
        if (!tracking)
        {
            tracking = true;
            places.reserve(entered.size() * 2);
            for (std::size_t i = 0; i < entered.size(); ++i)
            {
                places[entered[i].element] = i;
            }
        }
        added.Take(
            [&](void* id)
            {
                pending.push_back(id);
                if (const CElement* const moved = GetElementHub().GetElement(id))
                {
                    const std::size_t at = find(*moved);
                    if (at != entered.size())
                    {
                        entered[at].moved = true;
                    }
                }
            });
        std::size_t keep = base + 1;
        while (keep < m_Stack.size() && inPlace(m_Stack[keep].element, m_Stack[keep - 1].element))
        {
            ++keep;
        }
        if (keep < m_Stack.size())
        {
            // The frame at keep left its parent's list (its record stays
            // unfinished, so it is entered again wherever it is met).
            SFrame& parent = m_Stack[keep - 1];
            parent.last = parent.lastBefore;
            parent.lastBefore = nullptr;
            m_Stack.resize(keep);
        }
        if (m_Stack.size() > base)
        {
            SFrame& top = m_Stack.back();
            if (top.last != nullptr && !inPlace(top.last, top.element))
            {
                top.last = inPlace(top.lastBefore, top.element) ? top.lastBefore : nullptr;
                top.lastBefore = nullptr;
            }
        }
    };
    // Walks from e (entered with its parent's time) until the stack is back
    // at base.
    const auto run = [&](CElement& from, long timeOfParent)
    {
        enter(from, timeOfParent);
        while (m_Stack.size() > base)
        {
            if (ElementListChanges() != changes)
            {
                repair();
                continue;
            }
            SFrame& top = m_Stack.back();
            CElement* child = nullptr;
            if (!top.element->IsDestroyed())
            {
                child = top.last != nullptr ? top.last->GetNextSibling() : top.element->GetFirstChild();
            }
            if (child != nullptr)
            {
                top.lastBefore = top.last;
                top.last = child;
                const long localTime = top.localTime;
                if (!child->IsDestroyed())
                {
                    enter(*child, localTime); // may move the stack: top is not used after
                }
                continue;
            }
            // After the children: cache the activity where no ancestor holds one.
            CElement& done = *top.element;
            SEntered& record = entered[top.entered];
            m_Stack.pop_back();
            if (record.finished)
            {
                continue;
            }
            record.finished = true;
            if (!done.IsDestroyed() &&
                !done.Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_SCENE, CElement::DUMMY_ELEMENTID))
            {
                CNodeFacade::GetActive(done);
            }
        }
        // The last element's handlers (from's own, as the stack empties)
        // may have moved something too: what they added is noted.
        if (ElementListChanges() != changes)
        {
            repair();
        }
    };
    run(element, parentTime);
    // The elements added below one the walk was through with: from the
    // highest of each one's chain not entered (below active ones only).
    std::vector<CElement*, CAllocator<CElement*>> chain;
    for (std::size_t i = 0; i < pending.size(); ++i)
    {
        CElement* const moved = GetElementHub().GetElement(pending[i]);
        chain.clear();
        for (CElement* up = moved; up != nullptr && up != &element; up = up->GetParent())
        {
            chain.push_back(up);
        }
        if (moved == nullptr || chain.empty())
        {
            continue;
        }
        // What is still to enter of it leaves the walk not through with its
        // entered ancestors: a walk that meets one (from the start below, or
        // later, where it lands when it moves again; it may be outside the
        // tree now, and come back) enters it again.
        const std::size_t own = find(*moved);
        if (own == entered.size() || !entered[own].finished)
        {
            for (CElement* const up : chain)
            {
                const std::size_t at = find(*up);
                if (at != entered.size() && entered[at].active)
                {
                    entered[at].finished = false;
                }
            }
        }
        if (chain.back()->GetParent() != &element)
        {
            continue; // outside the tree
        }
        chain.push_back(&element);
        long timeOfParent = parentTime;
        for (std::size_t n = chain.size(); n-- > 0;)
        {
            CElement* const c = chain[n];
            const std::size_t at = find(*c);
            if (at == entered.size())
            {
                if (!c->IsDestroyed())
                {
                    run(*c, timeOfParent);
                }
                break;
            }
            const SEntered& was = entered[at];
            if (!was.active || c->IsDestroyed())
            {
                break;
            }
            if (c == moved)
            {
                if (!was.finished)
                {
                    run(*c, timeOfParent);
                }
                break;
            }
            timeOfParent = was.localTime;
        }
    }
}

} // namespace Vuzor
