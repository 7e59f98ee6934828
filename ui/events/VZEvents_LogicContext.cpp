/*
 * Turns events that match a logic rule into event references listing the rule's results. The hub's
 * triggers on logicevent elements lead to File, which keeps the owning presentation's registrar
 * current, while the bridge's processor trigger leads to Trigger, which expands references, looks
 * up candidates and passes them through Matches and GateOpen to Fire. Filing goes by the element's
 * presentation but matching by the focused one, so m_Focus has to be current when events are
 * processed. Firing can create elements and move arrays, so ids are resolved again and lists
 * copied on the way.
 */
#include "ui/events/VZEvents_LogicContext.h"

#include "ui/events/VZEvents_NodeFacade.h"

namespace Vuzor
{

namespace
{

long RuleData(const CElement& rule)
{
    return static_cast<long>(reinterpret_cast<std::intptr_t>(rule.GetID()));
}

// The result is a bare id that may name a rule already gone, so it has to be resolved before use.
void* RuleID(const CEventRegistrar::TListener& entry)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(entry.data));
}

} // namespace

void CEventTraverserBridge::Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                                     void* user)
{
    static_cast<CEventTraverserBridge*>(user)->context.OnPresentationEvent(type, presentation);
}

bool CEventTraverserBridge::Static_Iterate(void* const& eventId, void* user)
{
    static_cast<CEventTraverserBridge*>(user)->context.Trigger(eventId);
    return true;
}

CLogicContext::CLogicContext(CKernel& kernel)
    : m_Kernel(kernel), m_VariantHeap(kernel.GetElementHub()->GetVariantHeap())
{
    m_pCreationTriggers = new (sizeof(CElementCreationTriggers), "CElementCreationTriggers", "VZLogicContext",
                               "__ct", __LINE__) CElementCreationTriggers();
    m_pBridge = new (sizeof(CEventTraverserBridge), "CEventTraverserBridge", "VZLogicContext", "__ct",
                     __LINE__) CEventTraverserBridge(kernel, *this);
    if (m_pCreationTriggers == nullptr || m_pBridge == nullptr)
    {
        OutOfContainerMemory(sizeof(CEventTraverserBridge));
    }
    m_pCreationTriggers->m_pfnCreate = &Static_CreateLogicEvent;
    m_pCreationTriggers->m_pfnDestroy = &Static_DestroyLogicEvent;
    m_pCreationTriggers->m_pUserData = this;
    // The callbacks and user pointer are filled in first, because the hub may use them once the
    // trigger is registered.
    kernel.GetElementHub()->RegisterTrigger(TYPE_LOGICEVENT, m_pCreationTriggers);
    RegisterContextNotifies(kernel, &CEventTraverserBridge::Static_PresentationEvent, m_pBridge);
    m_pEventRefTemplate = CAttributeMapFactory().Create(TYPEID_EVENTREF, m_VariantHeap);
}

CLogicContext::~CLogicContext()
{
    if (m_pEventRefTemplate != nullptr)
    {
        // The template came from the map factory, not from a tagged new, so it is destroyed by
        // hand and its memory freed separately.
        m_pEventRefTemplate->~CAttributeMap();
        CMemoryFilter::Free(m_pEventRefTemplate);
        m_pEventRefTemplate = nullptr;
    }
    // The bridge is the user pointer of these notifications and holds the trigger given to the
    // processors, so it is deleted only after both calls.
    UnregisterContextNotifies(m_Kernel, &CEventTraverserBridge::Static_PresentationEvent, m_pBridge);
    DetachFromPresentations(m_Kernel, &CEventTraverserBridge::Static_PresentationEvent, m_pBridge);
    DeleteTagged(m_pBridge);
    m_Kernel.GetElementHub()->UnregisterTrigger(TYPE_LOGICEVENT, m_pCreationTriggers);
    DeleteTagged(m_pCreationTriggers);
}

void CLogicContext::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    // Follow comes first so that m_Focus stays current; a notification it takes needs no further
    // work.
    if (m_Focus.Follow(m_Kernel, type, presentation) || presentation == nullptr)
    {
        return;
    }
    if (type == CKernel::NOTIFY_CREATED)
    {
        AttachData<CLogicContextData>(*presentation);
        // The same trigger object goes to each presentation's processor, so Trigger learns the
        // presentation from m_Focus and not from its caller.
        presentation->GetEventProcessor()->Register(CEventProcessor::PASS_PRE, &m_pBridge->iterateTrigger);
    }
    else if (type == CKernel::NOTIFY_DELETED)
    {
        presentation->GetEventProcessor()->Unregister(CEventProcessor::PASS_PRE, &m_pBridge->iterateTrigger);
    }
}

void CLogicContext::Static_CreateLogicEvent(CElement& element, void* user)
{
    static_cast<CLogicContext*>(user)->CreateLogicEvent(element);
}

void CLogicContext::Static_DestroyLogicEvent(CElement& element, void* user)
{
    static_cast<CLogicContext*>(user)->DestroyLogicEvent(element);
}

CLogicContextData* CLogicContext::RulesFor(const CElement& element) const
{
    if (CPresentation* owner = FindPresentation(m_Kernel, element.GetPresentationID()))
    {
        // Once an owner is found its data is the answer, even if null; File then does nothing
        // instead of using the focused presentation's rules.
        return DataOf<CLogicContextData>(owner);
    }
    return m_Focus.data;
}

void CLogicContext::CreateLogicEvent(CElement& element)
{
    File(element, true);
}

void CLogicContext::DestroyLogicEvent(CElement& element)
{
    File(element, false);
}

void CLogicContext::File(const CElement& element, bool add)
{
    CLogicContextData* data = RulesFor(element);
    if (data == nullptr || !CLogicFacade::IsLogic(element))
    {
        return;
    }
    // Filed under its target (ID_NONE: any) and its name ("*": any name
    // key), with no listener record.
    void* const target = CEventFacade::GetTargetElementID(element);
    const TString& name = CEventFacade::GetEventName(element);
    if (add)
    {
        // The rule's id as data tells apart rules that share a target and a name.
        data->rules.Register(target, name, nullptr, RuleData(element));
    }
    else
    {
        data->rules.Unregister(target, name, nullptr, RuleData(element));
    }
}

void CLogicContext::Trigger(void* const& eventIdRef, int depth)
{
    // The caller's reference may name an entry of an array that moves.
    void* const eventId = eventIdRef;
    const CElement* event = ResolveElement(m_Kernel, eventId);
    if (event == nullptr)
    {
        return;
    }
    // A reference is only expanded, not matched by its own name. Fire gives it the target and name
    // of the event that set the rule off, so matching it would fire the same rule again.
    if (CEventFacade::IsEventRef(*event))
    {
        // References at depths 0 to 15 have a slot in m_ReferencePath, so this also keeps the
        // write below in bounds. Plain events listed at depth 16 are still matched.
        if (depth >= MAX_REFERENCE_DEPTH)
        {
            return;
        }
        // Only the enclosing references are compared. If A lists B and B lists A, the inner A
        // arrives at depth 2, is found in slot 0 and is dropped; a reference listed twice side by
        // side is expanded twice.
        for (int outer = 0; outer < depth; ++outer)
        {
            if (m_ReferencePath[outer] == eventId)
            {
                return; // listed inside itself
            }
        }
        m_ReferencePath[depth] = eventId;
        void** ids = nullptr;
        const unsigned long count = CEventFacade::GetReferencedEvents(*event, ids);
        for (unsigned long i = 0; i < count; ++i)
        {
            // Re-read each turn: what the rules fire may change the list.
            if (CEventFacade::GetReferencedEvents(*event, ids) <= i || --m_lReferenceBudget < 0)
            {
                break;
            }
            void* const id = ids[i];
            Trigger(id, depth + 1);
        }
        return;
    }
    CLogicContextData* data = m_Focus.data;
    if (!CEventFacade::IsEvent(*event) || data == nullptr)
    {
        return;
    }
    // Copies: firing creates elements and may change the event.
    void* const target = CEventFacade::GetTargetElementID(*event);
    const TString name = CEventFacade::GetEventName(*event);

    // This event's matches are those appended from `first` on, so a match
    // list in use further up the stack stays intact.
    const std::size_t first = data->matches.size();
    data->rules.Find(target, name, data->matches);
    // The end is fixed before anything fires, and entries are reached by index because the vector
    // may grow. With first 0 and last 3, a nested call that finds two rules uses entries 3 and 4
    // and then shrinks the list back to 3.
    const std::size_t last = data->matches.size();
    for (std::size_t n = first; n < last; ++n)
    {
        // Both are resolved on each turn, since an earlier rule's firing may have destroyed either
        // one.
        const CElement* rule = ResolveElement(m_Kernel, RuleID(data->matches[n]));
        const CElement* current = ResolveElement(m_Kernel, eventId);
        if (rule == nullptr || current == nullptr || !CLogicFacade::IsLogic(*rule))
        {
            continue;
        }
        // Matches comes first because it only reads, while GateOpen may store a cached activity
        // and so run change handlers.
        if (Matches(*rule, *current) && GateOpen(*rule))
        {
            Fire(*rule, target, name);
        }
    }
    data->matches.resize(first);
}

bool CLogicContext::Matches(const CElement& rule, const CElement& event) const
{
    // The target is compared as well: an entry filed under a key the rule
    // no longer has (its target changed after it was filed) must not fire
    // for another element.
    void* const target = CEventFacade::GetTargetElementID(rule);
    if (target != ID_NONE && target != CEventFacade::GetTargetElementID(event))
    {
        return false;
    }
    // The parameters have no wildcard: a rule whose second parameter is 2 does not match an event
    // that has 3.
    return CEventFacade::GetEventName(rule) == CEventFacade::GetEventName(event) &&
           EventParam1String(rule) == EventParam1String(event) &&
           EventParam2Int(rule) == EventParam2Int(event);
}

bool CLogicContext::GateOpen(const CElement& rule) const
{
    void* const gate = CEventFacade::GetActiveElementID(rule);
    if (gate == ID_NONE)
    {
        return true;
    }
    CElement* element = ResolveElement(m_Kernel, gate);
    // Activity includes the ancestors, so a gate that is switched on under a parent that is off
    // counts as closed. The element is not const because GetActive caches its answer in it.
    return element != nullptr && CNodeFacade::GetActive(*element);
}

void CLogicContext::Fire(const CElement& rule, void* const& target, const TString& name)
{
    if (m_pEventRefTemplate == nullptr || m_Focus.presentation == nullptr)
    {
        return;
    }
    // The template is shared by all firings, so target and name are both overwritten each time.
    // The results go on the new reference only and cannot carry over to the next rule.
    m_pEventRefTemplate->Set(ATTRIB_EVENT_TARGETID_ID, target, true);
    m_pEventRefTemplate->Set(ATTRIB_EVENT_NAME_ID, name, true);
    CElement* reference = m_Kernel.GetElementHub()->CreateElement(TYPE_EVENTREF, *m_pEventRefTemplate,
                                                                  rule.GetPresentationID());
    if (reference == nullptr)
    {
        return;
    }
    void** results = nullptr;
    const unsigned long count = CLogicFacade::GetResultList(rule, results);
    if (count != 0)
    {
        // The rule's own array may move when the reference's is made.
        const TElementIDVector copy(results, results + count);
        reference->Set(ATTRIB_EVENTREF_REFERENCEEVENTARRAY_ID, copy.data(),
                       static_cast<std::uint32_t>(count));
    }
    // A rule without results still fires its reference, which then lists no events but carries the
    // target and name.
    m_Focus.presentation->FireEvent(reference->GetID());
}

} // namespace Vuzor
