#include "ui/events/VZEvents_Processor.h"

#include <algorithm>
#include <new>

#include "ui/events/VZEvents_Facade.h"

namespace Vuzor
{

CEventProcessor::CEventProcessor(CElementHub& hub) : m_Hub(hub)
{
    m_Pending.reserve(BUFFER_IDS);
    // The first depth is made now so that ordinary cycles allocate nothing.
    EnterCycle();
    --m_Depth;
}

CEventProcessor::~CEventProcessor()
{
    for (SCycle*& c : m_Cycles)
    {
        DeleteTagged(c);
    }
}

CEventProcessor::SCycle& CEventProcessor::EnterCycle()
{
    if (m_Depth == m_Cycles.size())
    {
        SCycle* c = new (sizeof(SCycle), "SCycle", "VZEventProcessor", "EnterCycle", __LINE__) SCycle;
        if (c == nullptr)
        {
            OutOfContainerMemory(sizeof(SCycle));
        }
        c->cycle.reserve(BUFFER_IDS);
        c->refire[0].reserve(BUFFER_IDS);
        c->refire[1].reserve(BUFFER_IDS);
        c->handled.assign(BUFFER_IDS, nullptr);
        m_Cycles.push_back(c);
    }
    return *m_Cycles[m_Depth++];
}

void CEventProcessor::Register(EIterateType pass, CEventProcessorTriggers* trigger)
{
    TTriggerList& list = m_TriggerLists[pass];
    list.insert(std::upper_bound(list.begin(), list.end(), trigger, SortByPriority), trigger);
}

void CEventProcessor::Unregister(EIterateType pass, CEventProcessorTriggers* trigger)
{
    TTriggerList& list = m_TriggerLists[pass];
    const auto it = std::find(list.begin(), list.end(), trigger);
    if (it != list.end())
    {
        list.erase(it);
    }
}

void CEventProcessor::FireEvent(void* const& eventId)
{
    (m_bProcessing ? *m_pRefireList : m_Pending).push_back(eventId);
}

void CEventProcessor::RunPreProcessing(SCycle& c)
{
    m_bProcessing = true;
    m_pRefireList = &c.refire[0];
    Iterate(PASS_PRE, c.cycle, nullptr);
    // Events fired by pass-0 triggers join this cycle; the two buffers
    // alternate so that those fired while a batch is handled wait for the
    // next turn.
    while (!m_pRefireList->empty())
    {
        TElementIDVector& taken = *m_pRefireList;
        m_pRefireList = &taken == &c.refire[0] ? &c.refire[1] : &c.refire[0];
        c.cycle.insert(c.cycle.end(), taken.begin(), taken.end());
        Iterate(PASS_PRE, taken, nullptr);
        taken.clear();
    }
    m_bProcessing = false;
}

void CEventProcessor::Process(const TElementIDVector* ids, void* const& eventId, bool appendEvent)
{
    // Handlers destroy events and elements of this cycle's lists: the lists
    // are checked against the hub, and nothing is freed before the cycle
    // ends.
    CElementHub::CWalk walk(m_Hub);
    const bool outerProcessing = m_bProcessing;
    TElementIDVector* const outerRefire = m_pRefireList;
    SCycle& c = EnterCycle();

    // What was pending becomes this cycle's list; the cycle's empty buffer
    // collects what is fired from now on.
    c.cycle.swap(m_Pending);
    void* const event = eventId; // the caller's reference may name a list entry
    if (!appendEvent)
    {
        c.cycle.insert(c.cycle.begin(), event);
    }
    if (ids != nullptr)
    {
        // An end marker inside the given list would hide the rest of the
        // cycle from every pass.
        const auto end = std::find(ids->begin(), ids->end(), ID_NONE);
        c.cycle.insert(c.cycle.begin(), ids->begin(), end);
    }

    RunPreProcessing(c);

    if (appendEvent)
    {
        c.cycle.push_back(event);
    }
    Iterate(PASS_DISPATCH, c.cycle, &c.handled);
    Iterate(PASS_POST, c.handled, nullptr);
    DestroySpent(c.cycle);
    c.cycle.clear();

    --m_Depth;
    m_bProcessing = outerProcessing;
    m_pRefireList = outerRefire;
}

void CEventProcessor::DestroySpent(const TElementIDVector& ids)
{
    for (void* id : ids)
    {
        // An id queued twice is gone after its first turn here, and one a
        // listener destroyed already was never ours to destroy; a non-event
        // id has no "autodelete" to read.
        if (!m_Hub.HasElement(id))
        {
            continue;
        }
        const CElement& element = *m_Hub.GetElement(id);
        if (CEventFacade::IsEvent(element) && CEventFacade::GetAutoDelete(element) &&
            !CEventFacade::IsGlobal(element))
        {
            m_Hub.DestroyElement(id);
        }
    }
}

void CEventProcessor::Iterate(EIterateType pass, const TElementIDVector& ids, TElementIDVector* out)
{
    unsigned long count = 0;
    if (!m_TriggerLists[pass].empty())
    {
        for (void* id : ids)
        {
            if (id == ID_NONE)
            {
                break;
            }
            void** referenced = nullptr;
            const CElement* element = m_Hub.GetElement(id);
            if (element != nullptr && CEventFacade::IsEventRef(*element))
            {
                // The reference stands for its events and is never handled
                // itself. A handler may rewrite or destroy the reference, and
                // with it the array: its ids are taken first.
                const unsigned long n = CEventFacade::GetReferencedEvents(*element, referenced);
                const TElementIDVector events(referenced, referenced + n);
                for (void* const event : events)
                {
                    Handle(pass, event, out, count);
                }
                continue;
            }
            Handle(pass, id, out, count);
        }
    }
    if (out != nullptr)
    {
        if (out->empty())
        {
            out->resize(BUFFER_IDS, nullptr);
        }
        (*out)[count] = ID_NONE;
    }
}

void CEventProcessor::Handle(EIterateType pass, void* eventId, TElementIDVector* out, unsigned long& outCount)
{
    bool claimed = false;
    for (CEventProcessorTriggers* trigger : m_TriggerLists[pass])
    {
        claimed = trigger->handler(eventId, trigger->user) || claimed;
    }
    if (!claimed && out != nullptr)
    {
        (*out)[outCount++] = eventId;
        // Grown in steps so that the next id or the end marker always fits.
        if (outCount >= out->size())
        {
            out->resize(out->size() + BUFFER_IDS, nullptr);
        }
    }
}

} // namespace Vuzor
