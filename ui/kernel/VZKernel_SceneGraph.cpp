#include "ui/kernel/VZKernel_SceneGraph.h"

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
    if (root == ID_NONE || m_SceneMessenger.GetGlobalTime() == CSceneMessenger::NO_TIME)
    {
        return;
    }
    Update(*static_cast<CElement*>(root), m_SceneMessenger.GetGlobalTime());
    m_SceneMessenger.TerminateActiveElements();
}

void CSceneGraph::Update(CElement& element, const long& parentTime)
{
    const long globalTime = m_SceneMessenger.GetGlobalTime();
    // Enters an element: lists it and pushes it when it is active.
    const auto enter = [&](CElement& e, long timeOfParent)
    {
        long localTime = timeOfParent;
        if (!CTimeFacade::Update(e, timeOfParent, globalTime, localTime))
        {
            return;
        }
        m_SceneMessenger.AddActiveElement(e.GetID());
        m_Stack.push_back(SFrame{&e, localTime, e.GetFirstChild()});
    };
    const std::size_t base = m_Stack.size();
    enter(element, parentTime);
    while (m_Stack.size() > base)
    {
        SFrame& top = m_Stack.back();
        if (CElement* child = top.nextChild)
        {
            top.nextChild = child->GetNextSibling();
            enter(*child, top.localTime); // may move the stack: top is not used after
            continue;
        }
        // After the children: cache the activity where no ancestor holds one.
        CElement& done = *top.element;
        m_Stack.pop_back();
        if (!done.Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_SCENE, CElement::DUMMY_ELEMENTID))
        {
            CNodeFacade::GetActive(done);
        }
    }
}

} // namespace Vuzor
