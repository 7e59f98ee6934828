#include "ui/kernel/VZKernel_SceneGraph.h"

#include <algorithm>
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
    // walked. A destroyed next child leads on to the sibling it had.
    CElementHub::CWalk walk(GetElementHub());
    // Every element entered, with what its update gave and whether its
    // activity was cached after its children; once a handler has changed
    // a child list, those entered until then, by address (no element's
    // memory is reused while the walk holds it).
    struct SEntered
    {
        CElement* element;
        long localTime;
        bool active;
        bool finished;
    };
    std::vector<SEntered, CAllocator<SEntered>> entered;
    std::vector<std::pair<CElement*, std::size_t>, CAllocator<std::pair<CElement*, std::size_t>>> before;
    std::uint64_t changes = ElementListChanges();
    // Enters an element: lists it and pushes it when it is active; one
    // entered before is pushed again as it was.
    const auto enter = [&](CElement& e, long timeOfParent)
    {
        const auto found = std::lower_bound(before.begin(), before.end(), std::make_pair(&e, std::size_t{0}));
        if (found != before.end() && found->first == &e)
        {
            const SEntered& was = entered[found->second];
            if (was.active && !e.IsDestroyed())
            {
                m_Stack.push_back(SFrame{&e, was.localTime, e.GetFirstChild(), found->second});
            }
            return;
        }
        long localTime = timeOfParent;
        const bool active = CTimeFacade::Update(e, timeOfParent, globalTime, localTime) && !e.IsDestroyed();
        entered.push_back(SEntered{&e, localTime, active, false});
        if (active)
        {
            m_SceneMessenger.AddActiveElement(e.GetID());
            m_Stack.push_back(SFrame{&e, localTime, e.GetFirstChild(), entered.size() - 1});
        }
    };
    const std::size_t base = m_Stack.size();
    enter(element, parentTime);
    while (m_Stack.size() > base)
    {
        if (ElementListChanges() != changes)
        {
            // Where the frames stand in their child lists may mean nothing
            // now: again from the top, through the tree as it is.
            changes = ElementListChanges();
            before.clear();
            for (std::size_t i = 0; i < entered.size(); ++i)
            {
                before.emplace_back(entered[i].element, i);
            }
            std::sort(before.begin(), before.end());
            m_Stack.resize(base);
            enter(element, parentTime);
            continue;
        }
        SFrame& top = m_Stack.back();
        CElement* child = top.element->IsDestroyed() ? nullptr : top.nextChild;
        while (child != nullptr && child->IsDestroyed())
        {
            child = child->GetNextSibling();
        }
        if (child != nullptr)
        {
            top.nextChild = child->GetNextSibling();
            enter(*child, top.localTime); // may move the stack: top is not used after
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
}

} // namespace Vuzor
