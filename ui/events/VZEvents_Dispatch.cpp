/*
 * Hands each event of the dispatch pass to the listeners registered for its target and name, then
 * to the observers. The constructor gives the processor a trigger that points back to this object,
 * and the destructor takes it out again before the lists are freed. m_Lists and m_Depth form a
 * stack of listener lists: EnterDispatch takes one for each running Dispatch, which gives it back
 * by lowering the depth.
 */
#include "ui/events/VZEvents_Dispatch.h"

#include <new>

#include "ui/events/VZEvents_Facade.h"

namespace Vuzor
{

CEventDispatch::CEventDispatch(CEventRegistrar& registrar, CEventProcessor& processor, CElementHub& hub)
    : m_Registrar(registrar), m_Processor(processor), m_Hub(hub)
{
    m_IterateTrigger.handler = &CEventDispatch::Static_Iterate;
    m_IterateTrigger.user = this;
    m_IterateTrigger.priority = PRIORITY;
    m_Processor.Register(CEventProcessor::PASS_DISPATCH, &m_IterateTrigger);
    // Makes the first list ahead of time, so only nested dispatches need another; lowering the
    // depth leaves it free.
    EnterDispatch();
    --m_Depth;
}

CEventDispatch::~CEventDispatch()
{
    m_Processor.Unregister(CEventProcessor::PASS_DISPATCH, &m_IterateTrigger);
    for (CEventRegistrar::TListenerList*& list : m_Lists)
    {
        DeleteTagged(list);
    }
}

CEventRegistrar::TListenerList& CEventDispatch::EnterDispatch()
{
    if (m_Depth == m_Lists.size())
    {
        auto* list = new (sizeof(CEventRegistrar::TListenerList), "TListenerList", "VZEventDispatch",
                          "EnterDispatch", __LINE__) CEventRegistrar::TListenerList();
        if (list == nullptr)
        {
            OutOfContainerMemory(sizeof(CEventRegistrar::TListenerList));
        }
        list->reserve(LISTENER_ENTRIES);
        m_Lists.push_back(list);
    }
    // The stack holds pointers, so its growth does not move a list in use. While one dispatch runs
    // m_Depth is 1, and a nested one gets m_Lists[1].
    return *m_Lists[m_Depth++];
}

bool CEventDispatch::Static_Iterate(void* const& eventId, void* user)
{
    return static_cast<CEventDispatch*>(user)->Dispatch(eventId);
}

bool CEventDispatch::Dispatch(void* const& eventId)
{
    if (!m_Hub.HasElement(eventId) || !CEventFacade::IsEvent(*m_Hub.GetElement(eventId)))
    {
        return false;
    }
    const CElement& event = *m_Hub.GetElement(eventId);
    void* const target = CEventFacade::GetTargetElementID(event);
    // A copy: a handler may rename or destroy the event.
    const TString name = CEventFacade::GetEventName(event);

    CEventRegistrar::TListenerList& listeners = EnterDispatch();
    listeners.clear();
    m_Registrar.Find(target, name, listeners);
    bool handled = false;
    for (const CEventRegistrar::TListener& entry : listeners)
    {
        if (entry.triggers != nullptr && entry.triggers->handler != nullptr)
        {
            // The call stands left of the ||, so a listener that handled the event does not keep
            // later ones from being called.
            handled = entry.triggers->handler(eventId, entry.triggers->user, entry.data) || handled;
        }
    }
    // Observers run before the depth drops, so a dispatch started by one cannot clear this list.
    FireEvent(eventId, &listeners);
    --m_Depth;
    return handled;
}

void CEventDispatch::FireEvent(void* const& eventId, const CEventRegistrar::TListenerList* listeners)
{
    for (IEvents* observer : m_Observers)
    {
        if (observer != nullptr)
        {
            observer->OnEvent(eventId, listeners);
        }
    }
}

} // namespace Vuzor
