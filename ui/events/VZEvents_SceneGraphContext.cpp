/*
 * Ties presentation events to element attributes, clocks and the scene graph walk. The constructor
 * registers the attribute triggers, creates the bridge and subscribes to presentation
 * notifications; each created presentation then gets a pre-pass trigger and seven listeners, which
 * are taken off again when it is deleted. Static handlers recover the context from the bridge and
 * call its members, which resolve the event and its target afresh. The pre-pass turns certain
 * "set" and "setbatch" events into further events, fired on the focused presentation. The bridge
 * holds the listener records, so it has to outlive those registrations.
 */
#include "ui/events/VZEvents_SceneGraphContext.h"

#include <cstring>

#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/events/VZEvents_Time.h"

namespace Vuzor
{

// Shared by all contexts, so its user pointer stays null and the bridge comes in as the data of
// each registration instead.
CHandleEventTriggers CSceneGraphContext::s_EventTriggers{&CSceneGraphContext::Static_HandleEvent, nullptr,
                                                         0x3FFFFFFF};
CElementAttributeTrigger CSceneGraphContext::s_AttributeAllTriggers(&CNodeFacade::OnAttribute, nullptr);
const CSceneGraphContext::SAttributePair CSceneGraphContext::s_NodeAttributes[NODE_ATTRIBUTES] = {
    {TYPE_ASSET, ATTRIB_ELEMENT_GLOBALACTIVE_ID},
    {TYPE_ASSET, ATTRIB_ELEMENT_ACTIVE_ID},
    {TYPE_TRANSPARENT, ATTRIB_TRANSPARENT_GLOBALOPACITY_ID},
    {TYPE_TRANSPARENT, ATTRIB_TRANSPARENT_OPACITY_ID},
    {TYPE_NODE, ATTRIB_NODE_POSITION_ID},
    {TYPE_NODE, ATTRIB_NODE_ROTATION_ID},
    {TYPE_NODE, ATTRIB_NODE_SCALE_ID},
    {TYPE_NODE, ATTRIB_NODE_PIVOT_ID},
};

namespace
{

constexpr std::int32_t HANDLER_PRIORITY = 0x3FFFFFFF;
// Lower values sort first, so among the listeners registered under the same key for "onUpdate" the
// scene graph update comes ahead of those with the default priority.
constexpr std::int32_t UPDATE_PRIORITY = 1;
constexpr std::int32_t PRE_ITERATE_PRIORITY = 0x3FFFFFFE;

CSceneGraphTraverserBridge& BridgeOf(void* user)
{
    return *static_cast<CSceneGraphTraverserBridge*>(user);
}

// The registration data that names the bridge to the shared record.
long BridgeData(CSceneGraphTraverserBridge* bridge)
{
    return static_cast<long>(reinterpret_cast<std::intptr_t>(bridge));
}

// Calls fn(registrar, name, record, data) for the seven listeners, in
// registration order.
template <class F> void ForEachListener(CSceneGraphTraverserBridge& bridge, F fn)
{
    // Registration and removal both run through this list, and Unregister looks for the same name,
    // record and data. A listener added here is therefore covered on both sides.
    fn("set", &CSceneGraphContext::s_EventTriggers, BridgeData(&bridge));
    fn("setbatch", &CSceneGraphContext::s_EventTriggers, BridgeData(&bridge));
    fn("onslidechange", &bridge.slideChangeTrigger, 0L);
    fn("play", &bridge.playTrigger, 0L);
    fn("pause", &bridge.pauseTrigger, 0L);
    fn("gototime", &bridge.gotoTimeTrigger, 0L);
    fn("onUpdate", &bridge.updateTrigger, 0L);
}

bool NameIs(const CElement& event, const char* name)
{
    return CEventFacade::GetEventName(event) == name;
}

} // namespace

// Each of the six records stores the address of this bridge as its user data, so a copied bridge
// would hold records that still point to the first one.
CSceneGraphTraverserBridge::CSceneGraphTraverserBridge(CKernel& k, CSceneGraphContext& c)
    : kernel(k), context(c), preIterateTrigger{&Static_PreIterate, this, PRE_ITERATE_PRIORITY},
      slideChangeTrigger{&CSceneGraphContext::Static_HandleSlideChange, this, HANDLER_PRIORITY},
      playTrigger{&CSceneGraphContext::Static_HandlePlay, this, HANDLER_PRIORITY},
      pauseTrigger{&CSceneGraphContext::Static_HandlePause, this, HANDLER_PRIORITY},
      gotoTimeTrigger{&CSceneGraphContext::Static_HandleGotoTime, this, HANDLER_PRIORITY},
      updateTrigger{&Static_HandleUpdateEvent, this, UPDATE_PRIORITY}
{
}

void CSceneGraphTraverserBridge::Static_PresentationEvent(CKernel::ENotifyType type,
                                                          CPresentation* presentation, void* bridge)
{
    BridgeOf(bridge).context.OnPresentationEvent(type, presentation);
}

bool CSceneGraphTraverserBridge::Static_PreIterate(void* const& eventId, void* bridge)
{
    BridgeOf(bridge).context.PreProcessEvent(eventId);
    return true;
}

bool CSceneGraphTraverserBridge::Static_HandleUpdateEvent(void* const&, void* bridge, long)
{
    BridgeOf(bridge).context.HandleUpdateEvent();
    // The result does not depend on HandleUpdateEvent, which returns false on each of its paths.
    return true;
}

CSceneGraphContext::CSceneGraphContext(CKernel& kernel) : m_Kernel(kernel)
{
    // The attribute triggers use a static record without user data, so they can be registered
    // before the bridge exists. The presentation callback cannot: OnPresentationEvent reads
    // m_pBridge, so it is registered last.
    Register();
    m_pBridge = new (sizeof(CSceneGraphTraverserBridge), "CSceneGraphTraverserBridge", "VZSceneGraphContext",
                     "__ct", __LINE__) CSceneGraphTraverserBridge(kernel, *this);
    if (m_pBridge == nullptr)
    {
        OutOfContainerMemory(sizeof(CSceneGraphTraverserBridge));
    }
    RegisterContextNotifies(kernel, &CSceneGraphTraverserBridge::Static_PresentationEvent, m_pBridge);
}

CSceneGraphContext::~CSceneGraphContext()
{
    // The callback goes first, then the ties to the presentations, and after that the bridge is
    // deleted. Deleting it earlier would leave callbacks and listener lists pointing to freed
    // records.
    UnregisterContextNotifies(m_Kernel, &CSceneGraphTraverserBridge::Static_PresentationEvent, m_pBridge);
    DetachFromPresentations(m_Kernel, &CSceneGraphTraverserBridge::Static_PresentationEvent, m_pBridge);
    DeleteTagged(m_pBridge);
    Unregister();
}

void CSceneGraphContext::Register()
{
    for (const SAttributePair& pair : s_NodeAttributes)
    {
        m_Kernel.GetElementHub()->RegisterTrigger(pair.type, pair.attribute, &s_AttributeAllTriggers);
    }
}

void CSceneGraphContext::Unregister()
{
    for (const SAttributePair& pair : s_NodeAttributes)
    {
        m_Kernel.GetElementHub()->UnregisterTrigger(pair.type, pair.attribute, &s_AttributeAllTriggers);
    }
}

void CSceneGraphContext::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    // A notification that m_Focus reports as handled ends here, as does one without a
    // presentation, before the registrar and processor are fetched.
    if (m_Focus.Follow(m_Kernel, type, presentation) || presentation == nullptr)
    {
        return;
    }
    CEventRegistrar& registrar = *presentation->GetEventRegistrar();
    CEventProcessor& processor = *presentation->GetEventProcessor();
    if (type == CKernel::NOTIFY_CREATED)
    {
        processor.Register(CEventProcessor::PASS_PRE, &m_pBridge->preIterateTrigger);
        ForEachListener(*m_pBridge, [&](const char* name, CHandleEventTriggers* record, long data)
                        { registrar.Register(ID_NONE, TString(name), record, data); });
        AttachData<CSceneGraphContextData>(*presentation);
    }
    else if (type == CKernel::NOTIFY_DELETED)
    {
        // Mirrors the creation branch. The removal has to happen here, since the registrar holds
        // plain pointers to records inside the bridge.
        processor.Unregister(CEventProcessor::PASS_PRE, &m_pBridge->preIterateTrigger);
        ForEachListener(*m_pBridge, [&](const char* name, CHandleEventTriggers* record, long data)
                        { registrar.Unregister(ID_NONE, TString(name), record, data); });
    }
}

bool CSceneGraphContext::Static_HandleEvent(void* const& eventId, void*, long bridge)
{
    return reinterpret_cast<CSceneGraphTraverserBridge*>(static_cast<std::intptr_t>(bridge))
        ->context.HandleEvent(eventId);
}

bool CSceneGraphContext::Static_HandleSlideChange(void* const& eventId, void* bridge, long)
{
    return BridgeOf(bridge).context.HandleSlideChange(eventId);
}

bool CSceneGraphContext::Static_HandlePlay(void* const& eventId, void* bridge, long)
{
    if (CElement* target = BridgeOf(bridge).context.Target(eventId))
    {
        // Play ignores elements without a clock of their own, so the target's type needs no test
        // here. The same holds for Pause.
        CTimeFacade::Play(*target);
    }
    return true;
}

bool CSceneGraphContext::Static_HandlePause(void* const& eventId, void* bridge, long)
{
    if (CElement* target = BridgeOf(bridge).context.Target(eventId))
    {
        CTimeFacade::Pause(*target);
    }
    return true;
}

bool CSceneGraphContext::Static_HandleGotoTime(void* const& eventId, void* bridge, long)
{
    return BridgeOf(bridge).context.HandleGotoTime(eventId);
}

template <class F> void CSceneGraphContext::ForEachListed(const CElement& event, F fn)
{
    void** ids = nullptr;
    unsigned long count = 0;
    CEventFacade::GetTargetElementList(event, ids, &count);
    for (unsigned long i = 0; i < count; ++i)
    {
        // The list is read again each turn: what fn runs may change the
        // event.
        CEventFacade::GetTargetElementList(event, ids, &count);
        // If fn cuts a list of three ids down to one during the first turn, index 1 fails this
        // test and the loop ends before reading past the list. An id whose element is gone is
        // skipped without ending the loop.
        if (i >= count)
        {
            break;
        }
        if (CElement* target = ResolveElement(m_Kernel, ids[i]))
        {
            fn(*target);
        }
    }
}

// Resolves in two steps, since the event and its target can each have been destroyed
// independently; either case gives null.
CElement* CSceneGraphContext::Target(void* const& eventId) const
{
    const CElement* event = ResolveEvent(m_Kernel, eventId);
    return event != nullptr ? ResolveElement(m_Kernel, CEventFacade::GetTargetElementID(*event)) : nullptr;
}

bool CSceneGraphContext::HandleEvent(void* const& eventId)
{
    CElement* event = ResolveEvent(m_Kernel, eventId);
    if (event == nullptr)
    {
        return true;
    }
    // The first parameter names the attribute, and its hash is the key to write. The value is
    // taken from the event's own second parameter attribute, so no type has to be known here. For
    // a batch the one key serves each target.
    const std::uint32_t key = CHash(EventParam1String(*event));
    if (NameIs(*event, "set"))
    {
        if (CElement* target = ResolveElement(m_Kernel, CEventFacade::GetTargetElementID(*event)))
        {
            target->SetAttributeFrom(key, ATTRIB_EVENT_PARAM2_ID, *event);
        }
    }
    else if (NameIs(*event, "setbatch"))
    {
        ForEachListed(*event, [&](CElement& target)
                      { target.SetAttributeFrom(key, ATTRIB_EVENT_PARAM2_ID, *event); });
    }
    return true;
}

bool CSceneGraphContext::HandleSlideChange(void* const& eventId)
{
    if (CElement* target = Target(eventId))
    {
        // This leaves a request for time 0 and lifts any pause; the clock itself moves when
        // TransformTime next runs.
        CTimeFacade::ResetTime(*target, m_Kernel.GetTime());
    }
    return true;
}

bool CSceneGraphContext::HandleGotoTime(void* const& eventId)
{
    CElement* event = ResolveEvent(m_Kernel, eventId);
    CElement* target = Target(eventId);
    if (event == nullptr || target == nullptr)
    {
        return true;
    }
    // Events carry seconds while the clocks count milliseconds, so 1.5 becomes 1500. An event
    // without a time goes to 0.
    const float seconds = event->Float(ATTRIB_EVENT_TIME_ID, 0.0f, GRAPH_NONE);
    const float milliseconds = seconds * 1000.0f;
    CTimeFacade::GotoTime(*target, TruncateToInt32(milliseconds));
    return true;
}

bool CSceneGraphContext::HandleUpdateEvent()
{
    if (m_Focus.presentation == nullptr)
    {
        return false;
    }
    CSceneGraph& graph = *m_Focus.presentation->GetSceneGraph();
    // The time has to be set before Update, so that the walk below uses the kernel's current time
    // and not that of the previous update.
    graph.GetSceneMessenger().SetGlobalTime(m_Kernel.GetTime());
    void* const root = graph.GetSceneMessenger().GetRoot();
    // A root destroyed since it was set cannot be walked.
    if (root != ID_NONE && !m_Kernel.HasElement(root))
    {
        graph.GetSceneMessenger().ClearActiveElements();
        return false;
    }
    graph.Update();
    return false;
}

// Runs before HandleEvent has written the attribute, so decisions rest on the event's parameters
// and not on the target's present state. Setting "active" to true on an element that is already
// active therefore fires the activation events again.
void CSceneGraphContext::PreProcessEvent(void* const& eventId)
{
    CElement* event = ResolveEvent(m_Kernel, eventId);
    if (event == nullptr)
    {
        return;
    }
    if (NameIs(*event, "set"))
    {
        CElement* target = ResolveElement(m_Kernel, CEventFacade::GetTargetElementID(*event));
        if (target == nullptr)
        {
            return;
        }
        const TString& name = EventParam1String(*event);
        // The new value is not compared with the old one: setting the same slide again also fires
        // "onslidechange", whose handler restarts the target's clock.
        if (name == "slide")
        {
            Fire(*target, "onslidechange");
        }
        else if (name == "active" && EventParam2Bool(*event))
        {
            TriggerActivationEvents(*target);
        }
    }
    else if (NameIs(*event, "setbatch"))
    {
        // Of the batched attributes, "active" set to true is the one handled here; a batched
        // "slide" fires no event.
        if (EventParam1String(*event) != "active" || !EventParam2Bool(*event))
        {
            return;
        }
        ForEachListed(*event, [&](CElement& target) { TriggerActivationEvents(target); });
    }
}

void CSceneGraphContext::TriggerActivationEvents(CElement& element)
{
    // Pre-order: a component's event comes before those of the components
    // below it.
    WalkSubtree(element,
                [&](CElement& e)
                {
                    // Compares the exact type id, unlike the IsKindOf tests in the time code, so
                    // an element whose type merely derives from the component type does not match.
                    if (e.GetTypeInfo()->typeID == TYPEID_COMPONENT)
                    {
                        Fire(e, "oncomponentactivate");
                    }
                    return true;
                });
}

void CSceneGraphContext::Fire(CElement& target, const char* name)
{
    // Tested before the event is created, so that no event is made that nothing would fire.
    if (m_Focus.presentation == nullptr)
    {
        return;
    }
    void* const id = m_Kernel.CreateEvent(target.GetID(), name, nullptr, static_cast<unsigned long>(-1));
    if (id != nullptr)
    {
        m_Focus.presentation->FireEvent(id);
    }
}

} // namespace Vuzor
