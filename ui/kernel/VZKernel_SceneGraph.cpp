#include "ui/kernel/VZKernel_SceneGraph.h"

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZKernel_ElementWalk.h"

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

CSceneGraph::CSceneGraph(CElementHub& hub) : CElementGraph(GRAPH_SCENE, hub) {}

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
    // The time facade's and GetActive's writes run change handlers, which
    // may destroy any element the walk holds: those stay readable until the
    // walk ends, are not listed, and their children (roots now) are not
    // walked.
    CElementHub::CWalk hold(GetElementHub());
    CElementWalk walk(
        GetElementHub(),
        [](void* self, CElement& e, long& time)
        {
            CSceneMessenger& messenger = static_cast<CSceneGraph*>(self)->m_SceneMessenger;
            const long parent = time;
            const bool active =
                CTimeFacade::Update(e, parent, messenger.GetGlobalTime(), time) && !e.IsDestroyed();
            if (active)
            {
                messenger.AddActiveElement(e.GetID());
            }
            return active;
        },
        [](void*, CElement& e)
        {
            // After the children: cache the activity where no ancestor holds one.
            if (!e.Has(ATTRIB_ELEMENT_GLOBALACTIVE_ID, GRAPH_SCENE, CElement::DUMMY_ELEMENTID))
            {
                CNodeFacade::GetActive(e);
            }
        },
        this);
    walk.Run(element, parentTime);
}

} // namespace Vuzor
