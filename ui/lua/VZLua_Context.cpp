// The Lua context of the UI runtime: one script state per presentation and
// the bridge between the runtime's events and the scripts' handlers.
//
// Map of the file, in order:
//  - opening the bindings, the context data of a presentation;
//  - construction, observers, presentation events, adding and removing
//    context data, the focus stack;
//  - errors and running a function;
//  - event handler registration, clean-up and dispatch (HandleEvent);
//  - attribute-change triggers (RegisterForChange, HandleRegisterForChange);
//  - running handlers and named snippets with a self, updating elements,
//    behaviours and scriptlet events;
//  - firing events, creating and deleting elements, attaching children;
//  - output, printing and the end of an element.
#include "ui/lua/VZLua_Context.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "ui/events/VZEvents_Facade.h"
#include "ui/events/VZEvents_NodeFacade.h"
#include "ui/lua/VZLua_Bindings.h"
#include "ui/lua/VZLua_ClassEvents.h"
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_ObjectEvent.h"
#include "ui/lua/VZLua_ObjectMaterial.h"
#include "ui/lua/VZLua_ObjectNode.h"
#include "ui/lua/VZLua_ObjectText.h"
#include "ui/lua/VZLua_TimeContext.h"
#include "ui/lua/VZLua_Values.h"

// Generated from VZLua_Presentation.pkg and VZLua_Performance.pkg.
int tolua_Presentation_open(lua_State* L);
int tolua_Performance_open(lua_State* L);

namespace Vuzor
{

namespace
{

// The largest unsigned long. The destructor passes the same value to Unregister as the constructor
// passed to Register, so both go through this one constant.
constexpr unsigned long NOTIFY_PRIORITY = static_cast<unsigned long>(-1);
// A behaviour goes through three states under this key. Absent: UpdateElement still has to fire
// its "onInitialize". False: the event has been fired and HandleEvent lets nothing but
// "onInitialize" through. True: that event has arrived, and later ones depend on the owner being
// active.
constexpr const char* MARK_INITIALIZED = "__luainitialized";
// Set by InitializeBehavior once a behaviour has been given its buffer's handlers, so that a
// second call before the first "onInitialize" does not store them again over what scripts may have
// changed since. UpdateElement removes it once that event is fired.
constexpr const char* MARK_FUNCTIONS_INITIALIZED = "__luafunctionsinitialized";
// Set on a script buffer after its source has run, with the script version read before the run as
// its value. UpdateElement tests for its presence, so a buffer shared by several behaviours runs
// once, not once for each of them.
constexpr const char* MARK_CONTEXT = "__luacontext";
// Their attribute keys, worked out once: the traversal asks for them on
// every behaviour every frame.
constexpr std::uint32_t KEY_INITIALIZED = CHash::Hash(MARK_INITIALIZED);
constexpr std::uint32_t KEY_FUNCTIONS_INITIALIZED = CHash::Hash(MARK_FUNCTIONS_INITIALIZED);
constexpr std::uint32_t KEY_CONTEXT = CHash::Hash(MARK_CONTEXT);
constexpr const char* SCRIPTLET = "scriptlet";
constexpr const char* EVENT_ONINITIALIZE = "onInitialize";

// The extra arguments choose the tagged operator new, which is given the size and the place of the
// allocation. AddContextData tests the results for null before it relies on them, and the
// destructor of CLuaContextData gives the objects back through DeleteTagged.
template <class T, class... A> T* NewTagged(const char* type, int line, A&&... args)
{
    return new (sizeof(T), type, "VZLua_Context", "AddContextData", line) T(std::forward<A>(args)...);
}

// The bindings in the order the classes build on each other; the tolua
// table is a tool of binding authors, not of presentation scripts.
int OpenBindings(lua_State* L)
{
    // AddContextData enters this function through lua_cpcall, so an error raised while a class
    // opens comes back there as a nonzero result and does not reach Lua's panic function.
    tolua_Presentation_open(L);
    OpenElementClass(L);
    OpenEventClass(L);
    OpenTimeContextClass(L);
    OpenNodeClass(L);
    OpenTextClass(L);
    OpenMaterialClasses(L);
    OpenValueClasses(L);
    tolua_Performance_open(L);
    OpenScriptModules(L);
    // Last: every class above gets the field and text handlers.
    InstallClassEvents(L);
    // Like InstallClassEvents, this walks the classes the registry holds at the time of the call.
    // A class opened after this point would keep the binding library's own handlers and its bare
    // metatable, so new Open calls belong above both.
    HideClassTables(L);
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "tolua");
    return 0;
}

// Ends data made by the tagged new in AddContextData: the destructor is called by hand and the
// memory goes back to the filter it came from. It is also used on half-built data, so members not
// yet made must read as null.
void DestroyData(CLuaContextData* data)
{
    data->~CLuaContextData();
    CMemoryFilter::Free(data);
}

} // namespace

// The state was made with this bridge, so what it prints arrives here and goes on to the
// observers' OnPrint.
void CLuaStateBridge::OnPrint(TString& text)
{
    m_pContext->Print(text);
}

// The order matters. Everything that refers into the Lua state is released first, then a
// collection runs while the bridge and the factory still exist for whatever it sets off, and the
// state itself is deleted after that. The null test covers data whose state could not be made.
CLuaContextData::~CLuaContextData()
{
    // Handlers hold references into the state.
    m_EventHandlers.clear();
    m_ChangeHandlers.clear();
    DeleteTagged(m_pPresentationRef);
    if (m_pLuaState != nullptr)
    {
        m_pLuaState->Collect();
    }
    DeleteTagged(m_pBridge);
    DeleteTagged(m_pFactory);
    DeleteTagged(m_pLuaState);
    DeleteTagged(m_pDestroyTrigger);
}

// The user pointer is the data that AddContextData put into the trigger. Each presentation's data
// has a trigger of its own, so a destroyed element is cleared out of that data whichever
// presentation is in focus.
void CLuaContextData::Static_DestroyElement(CElement& element, void* data)
{
    auto* self = static_cast<CLuaContextData*>(data);
    self->m_pContext->OnElementDestroyed(*self, element);
}

CLuaContext::CLuaContext(CKernel& kernel) : m_Kernel(kernel)
{
    m_EventTrigger.handler = &Static_HandleEvent;
    m_EventTrigger.user = this;
    m_EventTrigger.priority = 0x3FFFFFFF;
    // The argument lists are sized once and refilled for each delivery. Event handlers get two
    // values (owner, event), change handlers four (owner, element, attribute name, value).
    // HandleEvent and HandleRegisterForChange write these slots by index, so the sizes must keep
    // up with them.
    m_EventArguments.resize(2);
    m_ChangeArguments.resize(4);
    m_ScriptletTrigger.handler = &Static_HandleScriptletEvent;
    m_ScriptletTrigger.user = this;
    m_ScriptletTrigger.priority = 0x3FFFFFFF;
    m_TraverseTrigger.m_pfnTraverse = &Static_Traverse;
    m_TraverseTrigger.m_lPriority = 0x7FFFFFFF;
    m_TraverseTrigger.m_pUserData = this;
    // The destructor unregisters with the same list, so it must not change in between.
    // UpdateElement itself passes over an element that is not a kind of behaviour.
    m_ObservedTypes.push_back(TYPE_BEHAVIOR);
    m_ObservedTypes.push_back(TYPE_CONTRACT);
    m_Kernel.GetElementTraverser()->RegisterTraverse(TRAVERSE_1, m_ObservedTypes, &m_TraverseTrigger);
    m_PendingUnregistrations.reserve(10);
    for (CKernel::ENotifyType type : NOTIFICATIONS)
    {
        m_Kernel.Register(type, &Static_PresentationEvent, this, NOTIFY_PRIORITY);
    }
}

// The context data goes first, while the triggers and members of this object that
// RemoveContextData uses are still there. After that the kernel and the traverser are told to
// forget this object, with the same function, user pointer and priority as in the constructor.
CLuaContext::~CLuaContext()
{
    const CLightweightVector<CPresentation*>& presentations = m_Kernel.GetPresentations();
    for (unsigned long n = 0; n < presentations.Count(); ++n)
    {
        RemoveContextData(presentations[n]);
    }
    for (CKernel::ENotifyType type : NOTIFICATIONS)
    {
        m_Kernel.Unregister(type, &Static_PresentationEvent, this, NOTIFY_PRIORITY);
    }
    m_Kernel.GetElementTraverser()->UnregisterTraverse(TRAVERSE_1, m_ObservedTypes, &m_TraverseTrigger);
}

// The context keeps the bare pointer and does not own the observer, which must be removed before
// it dies. Adding one twice makes it hear everything twice. The reporting loops walk this list
// directly, so observers are to be added and removed outside their own callbacks.
void CLuaContext::AddObserver(IEvents* observer)
{
    m_Observers.push_back(observer);
}

// Removes every entry of the observer, so a single call undoes repeated additions; an observer
// that was not added changes nothing.
void CLuaContext::RemoveObserver(IEvents* observer)
{
    m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), observer), m_Observers.end());
}

void CLuaContext::Static_PresentationEvent(CKernel::ENotifyType type, CPresentation* presentation,
                                           void* context)
{
    static_cast<CLuaContext*>(context)->OnPresentationEvent(type, presentation);
}

void CLuaContext::OnPresentationEvent(CKernel::ENotifyType type, CPresentation* presentation)
{
    switch (type)
    {
    case CKernel::NOTIFY_CREATED:
        AddContextData(presentation);
        break;
    case CKernel::NOTIFY_DELETED:
        RemoveContextData(presentation);
        break;
    case CKernel::NOTIFY_FOCUS_PUSHED:
        PushFocus(presentation);
        break;
    case CKernel::NOTIFY_FOCUS_POPPED:
        PopFocus(presentation);
        break;
    default:
        break;
    }
}

// Null both for a null presentation and for one that runs without scripts because its state could
// not be made. The second is an ordinary case that callers have to expect.
CLuaContextData* CLuaContext::FindContextData(CPresentation* presentation)
{
    return presentation != nullptr ? static_cast<CLuaContextData*>(presentation->GetData(VZ_LUA_CONTEXT_ID))
                                   : nullptr;
}

// Builds the script side of a new presentation: bridge, state, bindings, factory, startup chunk,
// then the links to the hub and the presentation. A failing step takes back what was done before
// it and leaves the presentation without data. A second call for the same presentation does
// nothing.
void CLuaContext::AddContextData(CPresentation* presentation)
{
    if (presentation == nullptr || FindContextData(presentation) != nullptr)
    {
        return;
    }
    auto* data = new ("CLuaContextData", "VZLua_Context", "AddContextData", __LINE__) CLuaContextData(this);
    if (data == nullptr)
    {
        return;
    }
    // Made before the state, whose constructor is handed the bridge.
    data->m_pBridge = NewTagged<CLuaStateBridge>("CLuaStateBridge", __LINE__, this);
    data->m_pLuaState =
        NewTagged<CLuaState>("CLuaState", __LINE__, data->m_pBridge, static_cast<long>(CLuaState::LIB_ALL));
    // A presentation whose state cannot be made runs without scripts.
    if (data->m_pBridge == nullptr || data->m_pLuaState == nullptr || !data->m_pLuaState->IsOpen() ||
        lua_cpcall(data->m_pLuaState->GetState(), &OpenBindings, nullptr) != 0)
    {
        // Nothing outside points at the data yet, so destroying it is enough. From the hub
        // registration further down on, a failure has to undo that as well.
        DestroyData(data);
        return;
    }
    CLuaState& state = *data->m_pLuaState;
    // The bindings are handed nothing but a Lua state, so the way back to this context has to be
    // stored there before a script can run.
    state.SetContextData(this);
    state.SetElementHub(m_Kernel.GetElementHub());
    data->m_pFactory = NewTagged<CLuaObjectFactory>("CLuaObjectFactory", __LINE__, m_Kernel, state);
    data->m_pPresentationRef = NewTagged<CLuaObject>("CLuaObject", __LINE__, state);
    data->m_pDestroyTrigger = NewTagged<CElementCreationTriggers>("CElementCreationTriggers", __LINE__);
    if (data->m_pFactory == nullptr || data->m_pPresentationRef == nullptr ||
        data->m_pDestroyTrigger == nullptr)
    {
        DestroyData(data);
        return;
    }
    // A startup chunk that does not parse gives null and is passed over; the presentation still
    // gets its state.
    if (CLuaFunction* startup = state.Parse(STARTUP_CHUNK_NAME, STARTUP_CHUNK, 0))
    {
        if (startup->Execute(m_NoArguments) > 0)
        {
            // Drops the chunk's results but leaves the state's error handler in its slot. With the
            // handler at index 1 and the top at 3, two values are popped.
            state.Pop(state.GetTop() - state.GetErrorHandlerIndex());
        }
        DeleteTagged(startup);
    }
    // The trigger is filled in before it is registered, because the hub may call it as soon as it
    // knows it.
    data->m_pDestroyTrigger->m_pfnDestroy = &CLuaContextData::Static_DestroyElement;
    data->m_pDestroyTrigger->m_pUserData = data;
    m_Kernel.GetElementHub()->RegisterTrigger(ID_EMPTY_KEY, data->m_pDestroyTrigger);
    presentation->AddData(data);
    // AddData gives no answer that is used here, so reading the entry back is how a refusal is
    // noticed.
    if (FindContextData(presentation) != data)
    {
        // The presentation's table of context data was full.
        m_Kernel.GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, data->m_pDestroyTrigger);
        DestroyData(data);
        return;
    }
    // Done last, so that a presentation which could not keep its data has no scriptlet
    // registration to undo. RemoveContextData unregisters with the same four arguments.
    presentation->GetEventRegistrar()->Register(ID_NONE, TString(SCRIPTLET), &m_ScriptletTrigger, 0);
}

// Takes a presentation's script side down: first what others hold on it, then its handlers, then
// the data itself. Afterwards no presentation is in focus here, and event and change deliveries
// return early until the next PushFocus.
void CLuaContext::RemoveContextData(CPresentation* presentation)
{
    CLuaContextData* data = FindContextData(presentation);
    if (data == nullptr)
    {
        // A presentation that runs without scripts may still be the focus.
        if (m_pPresentation == presentation)
        {
            m_pPresentation = nullptr;
        }
        return;
    }
    // The presentation being removed need not be the one in focus. It is made so for the teardown,
    // so that code run by releasing its handlers finds this data and not another presentation's.
    m_pPresentation = presentation;
    m_pContextData = data;
    m_Kernel.GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, data->m_pDestroyTrigger);
    presentation->GetEventRegistrar()->Unregister(ID_NONE, TString(SCRIPTLET), &m_ScriptletTrigger, 0);
    for (auto& [id, registration] : data->m_EventHandlers)
    {
        // The registrar must get the same target, name, trigger and id that Register gave it. They
        // are read from the map, which is why the map is cleared after this loop.
        presentation->GetEventRegistrar()->Unregister(registration.m_Target, registration.m_Name,
                                                      &m_EventTrigger, id);
    }
    data->m_EventHandlers.clear();
    // The hub triggers are counted across presentations, so this map has to give back its share
    // before its entries are cleared.
    OnClearRegisterForChangeMap(data->m_ChangeHandlers);
    data->m_ChangeHandlers.clear();
    // Queued removals of this presentation hold references into its state.
    std::erase_if(m_PendingUnregistrations, [&](const SEventCallbackData& pending)
                  { return pending.m_Handler.GetLuaState() == data->m_pLuaState; });
    data->m_pFactory->Clear();
    // Taken off the presentation before it is freed, so that FindContextData cannot return a dead
    // pointer.
    presentation->RemoveData(VZ_LUA_CONTEXT_ID);
    DestroyData(data);
    m_pPresentation = nullptr;
    m_pContextData = nullptr;
}

// Makes a presentation the one that scripts act on. Its object is kept in the presentation
// reference and set as the global of that name, in the presentation's own state. Null leaves
// nothing in focus, and a presentation without scripts gets the focus but no context data.
void CLuaContext::PushFocus(CPresentation* presentation)
{
    m_pPresentation = presentation;
    if (presentation == nullptr)
    {
        return;
    }
    m_pContextData = FindContextData(presentation);
    if (m_pContextData == nullptr)
    {
        return;
    }
    CLuaState& state = *m_pContextData->m_pLuaState;
    CLuaUtils::PushUserData(state, PRESENTATION_CLASS, presentation);
    m_pContextData->m_pPresentationRef->Stash();
    lua_setfield(state.GetState(), LUA_GLOBALSINDEX, VZ_LUA_OBJECT_NAME_PRESENTATION);
}

void CLuaContext::PopFocus(CPresentation* /*presentation*/)
{
    if (m_pContextData == nullptr)
    {
        return;
    }
    // The queued removals must be carried out before the focus members change, because
    // DoUnregister looks them up in the map of the presentation in focus.
    DoCleanup();
    CLuaState& state = *m_pContextData->m_pLuaState;
    // The nil replaces both the kept reference and the global, so neither holds on to the
    // presentation's object.
    lua_pushnil(state.GetState());
    m_pContextData->m_pPresentationRef->Stash();
    lua_setfield(state.GetState(), LUA_GLOBALSINDEX, VZ_LUA_OBJECT_NAME_PRESENTATION);
    m_pContextData = nullptr;
    // The kernel reports the popped presentation still: it stays in focus
    // until the next push.
    PushFocus(m_Kernel.GetFocus());
}

// Null while no presentation with scripts is in focus. Execute and CreateElement test for this,
// whereas SetError uses the result as it comes and so has to be called with a state in focus.
CLuaState* CLuaContext::GetLuaState() const
{
    return m_pContextData != nullptr ? m_pContextData->m_pLuaState : nullptr;
}

// A found object is also left on top of the Lua stack, as HandleEvent relies on when it reads
// index -1 after the factory's Get. Without context data nothing is pushed.
CLuaObjectElement* CLuaContext::GetLuaObjectElement(void* const& id)
{
    if (m_pContextData == nullptr)
    {
        return nullptr;
    }
    return m_pContextData->m_pFactory->Get(id);
}

// Raises a Lua error, which leaves by a long jump. Callers depend on its not returning:
// CheckedEvent goes on to use the element right after a check that has called this. It belongs in
// code that a script has called.
void CLuaContext::SetError(E_LUAERRORIDS id)
{
    GetLuaState()->SetError(GetLuaErrorMsg(id));
}

// Parses the text and runs it through the overload below. Text is appended to out and never
// replaces what it holds: the results on success, the message on failure. False means that there
// was no state in focus, or that the chunk did not parse, raised an error or gave a result that
// could not be made into text.
bool CLuaContext::Execute(const char* chunkName, const char* text, const TLuaVariantArray& arguments,
                          TString& out)
{
    // The chunk may have its own presentation deleted: the deletion waits
    // until the chunk and its function are done with the state.
    CElementHub::CWalk walk(*m_Kernel.GetElementHub());
    CLuaState* state = GetLuaState();
    if (state == nullptr)
    {
        out += "no presentation with a Lua state is in focus";
        return false;
    }
    CLuaFunction* function = state->Parse(chunkName, text, 0);
    if (function == nullptr)
    {
        out += state->GetError();
        return false;
    }
    const bool result = Execute(*function, arguments, out);
    // The walk at the top is declared first and so ends last: the function is gone from the state
    // before a waiting deletion can take the state away.
    DeleteTagged(function);
    return result;
}

bool CLuaContext::Execute(CLuaFunction& function, const TLuaVariantArray& arguments, TString& out)
{
    CElementHub::CWalk walk(*m_Kernel.GetElementHub());
    const long count = function.Execute(arguments);
    if (count < 0)
    {
        out += function.GetError();
        return false;
    }
    CLuaState& state = *function.GetLuaState();
    // The results are the topmost count values. With the top at 5 and count 3, base is 2 and the
    // results sit at 3, 4 and 5. Each text is pushed at 6 and popped again, so these positions
    // hold throughout the loop.
    const long base = state.GetTop() - count;
    bool result = true;
    // The limit applies to the text alone: results beyond it are left out of out but are still
    // popped below. The texts follow each other without a separator. A failed conversion makes the
    // answer false, yet the results after it are still added.
    for (long i = 0; i < count && i < CLuaFunction::RECORDED_RESULTS; ++i)
    {
        // A failing conversion leaves its message in place of the text.
        const char* text = CLuaUtils::ToString(state, base + 1 + i);
        if (text == nullptr)
        {
            result = false;
            text = lua_tostring(state.GetState(), -1);
        }
        out += text != nullptr ? text : "";
        state.Pop(1);
    }
    state.Pop(count);
    return result;
}

// Gives the element behind an id that a script wants to fire. It must be live, be an event and
// have both a name and a target attribute, otherwise a Lua error is raised. So FireEvent and
// ProcessEvent need no check after this call.
CElement& CLuaContext::CheckedEvent(void* const& eventId)
{
    if (!m_Kernel.HasElement(eventId))
    {
        SetError(E_LUAERROR_EVENTPARAMS);
    }
    CElement& event = *m_Kernel.GetElement(eventId);
    void* owner = nullptr;
    if (!CEventFacade::IsEvent(event) || !event.Has(ATTRIB_EVENT_NAME_ID, GRAPH_NONE, owner) ||
        !event.Has(ATTRIB_EVENT_TARGETID_ID, GRAPH_NONE, owner))
    {
        SetError(E_LUAERROR_EVENTPARAMS);
    }
    return event;
}

namespace
{

// The registration of data's key, owner and target with an equal handler,
// active or not; end when there is none.
TEventDataMap::iterator FindRegistration(TEventDataMap& map, unsigned long key, void* owner, void* target,
                                         const CLuaFunction& handler)
{
    // A search through the whole map, because its key is the callback id, which the caller of
    // Unregister does not know.
    return std::find_if(map.begin(), map.end(),
                        [&](const auto& entry)
                        {
                            const SEventCallbackData& d = entry.second;
                            return d.m_ulKey == key && d.m_Owner == owner && d.m_Target == target &&
                                   d.m_Handler == handler;
                        });
}

// The per-frame event reaches its handlers whatever target they named.
void* ResolveTarget(void* target, const char* name)
{
    // Register and Unregister both pass their target through here, so that they agree. A handler
    // of a global event registered for element A is stored under ID_NONE, and unregistering it
    // with element B still finds it.
    return CKernel::IsGlobalEvent(name) ? ID_NONE : target;
}

} // namespace

// Adds a handler under a new callback id, which the registrar hands back to HandleEvent on
// delivery. A null name, or a presentation without scripts, adds nothing.
void CLuaContext::Register(CPresentation& presentation, void* const& target, const char* name,
                           void* const& owner, const CLuaFunction& handler)
{
    CLuaContextData* data = FindContextData(&presentation);
    if (data == nullptr || name == nullptr)
    {
        return;
    }
    void* const resolved = ResolveTarget(target, name);
    const unsigned long key = CHash::Hash(name);
    // An equal active registration makes the call a no-op. One that is inactive and waiting for
    // clean-up does not count, so a handler taken off and put on again during one event gets a new
    // entry.
    for (const auto& [id, registration] : data->m_EventHandlers)
    {
        if (registration.m_bActive && registration.m_ulKey == key && registration.m_Owner == owner &&
            registration.m_Target == resolved && registration.m_Handler == handler)
        {
            return;
        }
    }
    const long id = ++m_lCallbackCounter;
    // The map entry comes before the registrar's, so that an id being delivered can be found by
    // HandleEvent.
    data->m_EventHandlers.emplace(id, SEventCallbackData(key, owner, resolved, name, handler, id));
    presentation.GetEventRegistrar()->Register(resolved, TString(name), &m_EventTrigger, id);
}

// Switches the registration off at once but leaves it in place, since the call may come from a
// handler that is running. HandleEvent passes over inactive entries, and DoCleanup takes out the
// queued ones later.
void CLuaContext::Unregister(CPresentation& presentation, void* const& target, const char* name,
                             void* const& owner, const CLuaFunction& handler)
{
    CLuaContextData* data = FindContextData(&presentation);
    if (data == nullptr || name == nullptr)
    {
        return;
    }
    auto found = FindRegistration(data->m_EventHandlers, CHash::Hash(name), owner,
                                  ResolveTarget(target, name), handler);
    if (found == data->m_EventHandlers.end())
    {
        return;
    }
    found->second.m_bActive = false;
    m_PendingUnregistrations.push_back(found->second);
}

void CLuaContext::DoCleanup()
{
    if (m_PendingUnregistrations.empty())
    {
        return;
    }
    // A removal releases a function, which may run a collector that queues
    // more: take the list first.
    TEventDataVector pending;
    pending.swap(m_PendingUnregistrations);
    for (const SEventCallbackData& data : pending)
    {
        DoUnregister(data);
    }
    // Clearing releases the copied functions. If that queues new removals, the test below is false
    // and they stay queued. If not, the emptied list is swapped back so that its storage is used
    // again.
    pending.clear();
    if (m_PendingUnregistrations.empty())
    {
        m_PendingUnregistrations.swap(pending);
    }
}

// Carries out one queued removal in the presentation in focus. The entry is looked up by its
// contents, and one that is already gone is passed over.
void CLuaContext::DoUnregister(const SEventCallbackData& data)
{
    if (m_pPresentation == nullptr || m_pContextData == nullptr)
    {
        return;
    }
    TEventDataMap& map = m_pContextData->m_EventHandlers;
    auto found = FindRegistration(map, data.m_ulKey, data.m_Owner, data.m_Target, data.m_Handler);
    if (found == map.end())
    {
        return;
    }
    // The registrar is told first, because target, name and id are read from the entry that the
    // next statement erases.
    m_pPresentation->GetEventRegistrar()->Unregister(found->second.m_Target, found->second.m_Name,
                                                     &m_EventTrigger, found->first);
    map.erase(found);
}

bool CLuaContext::Static_HandleEvent(void* const& eventId, void* context, long callbackId)
{
    return static_cast<CLuaContext*>(context)->HandleEvent(eventId, callbackId);
}

// Delivers one event to one registered handler, as handler(owner, event). False is returned when
// no context data is in focus, when the id is unknown, and when a behaviour still waiting for
// "onInitialize" is sent something else. The other ways out return true, even where the handler
// was not run.
bool CLuaContext::HandleEvent(void* const& eventId, long callbackId)
{
    if (m_pContextData == nullptr)
    {
        return false;
    }
    auto found = m_pContextData->m_EventHandlers.find(callbackId);
    if (found == m_pContextData->m_EventHandlers.end())
    {
        return false;
    }
    // The entry is already switched off and only waits to be removed.
    if (!found->second.m_bActive)
    {
        return true;
    }
    CElement* event = m_Kernel.HasElement(eventId) ? m_Kernel.GetElement(eventId) : nullptr;
    if (event == nullptr || !CEventFacade::IsEvent(*event))
    {
        DoCleanup();
        return true;
    }
    // The writes below run change handlers, which may unregister this
    // handler (a nested delivery then drops its entry) or destroy the owner
    // or the event: each is looked up again after them.
    void* const owner = found->second.m_Owner;
    // Read now, because the event may be gone once the writes below have run other handlers.
    const bool eventIsInitialize = CEventFacade::GetEventName(*event) == "onInitialize";
    // An owner that is gone hears nothing more.
    const auto ownerGone = [&]
    {
        if (m_Kernel.HasElement(owner))
        {
            return false;
        }
        // The entry found at the start may have been erased by a nested delivery, so it is looked
        // up by id again. Testing the active flag keeps one registration from being queued twice.
        const auto again = m_pContextData->m_EventHandlers.find(callbackId);
        if (again != m_pContextData->m_EventHandlers.end() && again->second.m_bActive)
        {
            again->second.m_bActive = false;
            m_PendingUnregistrations.push_back(again->second);
        }
        DoCleanup();
        return true;
    };
    if (ownerGone())
    {
        return true;
    }
    CElement& ownerElement = *m_Kernel.GetElement(owner);
    const STypeInfo2* type = ownerElement.GetTypeInfo();
    // A behaviour waiting for its "onInitialize" hears that first, whatever
    // its active state; every other owner, and a behaviour once initialised,
    // hears only while active.
    bool initializing = false;
    if (type->IsKindOf(TYPEID_BEHAVIOR) || type->IsKindOf(TYPEID_SCRIPTBUFFER))
    {
        const std::uint32_t initialized = KEY_INITIALIZED;
        // A mark that is missing reads as false here. Take a behaviour with the mark at false:
        // another event returns false and its handler does not run; "onInitialize" turns the mark
        // to true and runs the handler even if the behaviour is inactive. From then on events must
        // pass the activity test below.
        if (!ownerElement.Boolean(initialized, false, GRAPH_NONE))
        {
            if (!eventIsInitialize)
            {
                return false;
            }
            // This write may run change handlers, which is why the owner is checked again straight
            // after it.
            ownerElement.Set(initialized, true);
            initializing = true;
        }
    }
    if (ownerGone())
    {
        return true;
    }
    if (!initializing && !CNodeFacade::GetActive(*m_Kernel.GetElement(owner)))
    {
        DoCleanup();
        return true;
    }
    // The activity's handlers may have ended the handler, its owner or the
    // event.
    const auto still = m_pContextData->m_EventHandlers.find(callbackId);
    if (still == m_pContextData->m_EventHandlers.end() || !still->second.m_bActive || ownerGone() ||
        !m_Kernel.HasElement(eventId))
    {
        DoCleanup();
        return true;
    }
    CLuaState& state = *m_pContextData->m_pLuaState;
    CLuaObjectFactory& factory = *m_pContextData->m_pFactory;
    // The two Get calls below each leave an object on the stack; the saved top takes them off
    // again after the handler.
    const long top = state.GetTop();
    factory.Get(owner);
    CLuaVariant::Pull(state, -1, m_EventArguments[0]);
    factory.Get(eventId);
    CLuaVariant::Pull(state, -1, m_EventArguments[1]);
    RunHandler(still->second.m_Handler, m_EventArguments);
    lua_settop(state.GetState(), static_cast<int>(top));
    DoCleanup();
    return true;
}

// Counts how many handler lists need the hub to watch a type and attribute, and registers the
// trigger for the first of them. RegisterForChange calls this once for each new list, not for each
// handler. With two presentations watching the same pair the count is 2, and the trigger stays
// until both have released it.
void CLuaContext::AddTriggerUse(unsigned long typeKey, unsigned long attribute)
{
    const auto pair = std::make_pair(typeKey, attribute);
    auto found = m_RegisteredTriggers.find(pair);
    if (found != m_RegisteredTriggers.end())
    {
        ++found->second;
        return;
    }
    m_Kernel.GetElementHub()->RegisterTrigger(static_cast<std::uint32_t>(typeKey),
                                              static_cast<std::uint32_t>(attribute), &m_AttributeTrigger);
    m_RegisteredTriggers.emplace(pair, 1ul);
}

// The counterpart of AddTriggerUse, called once for each handler list that goes away. The trigger
// leaves the hub when the count reaches zero, and a pair that is not counted is ignored.
void CLuaContext::ReleaseTriggerUse(unsigned long typeKey, unsigned long attribute)
{
    auto found = m_RegisteredTriggers.find(std::make_pair(typeKey, attribute));
    if (found == m_RegisteredTriggers.end())
    {
        return;
    }
    if (--found->second == 0)
    {
        m_Kernel.GetElementHub()->UnregisterTrigger(
            static_cast<std::uint32_t>(typeKey), static_cast<std::uint32_t>(attribute), &m_AttributeTrigger);
        m_RegisteredTriggers.erase(found);
    }
}

// Files a handler under type, attribute index and target. HandleRegisterForChange looks entries up
// by the type hash of the changed element, so typeKey has to be the target's own type hash for the
// handler to be heard. A target that is not live registers nothing.
void CLuaContext::RegisterForChange(void* const& owner, void* const& target, const unsigned long& typeKey,
                                    const TString& name, const CLuaFunction& handler)
{
    if (m_pContextData == nullptr || !m_Kernel.HasElement(target))
    {
        return;
    }
    // The hub reports changes by attribute index where the type has one, so the name's hash is
    // converted through the target. UnregisterForChange must convert in the same way to find the
    // entry.
    const unsigned long attribute = m_Kernel.GetElement(target)->TryConvertToIndex(CHash::Hash(name.c_str()));
    TAttributeToElementMap& attributes = m_pContextData->m_ChangeHandlers[typeKey];
    auto list = attributes.find(attribute);
    const bool added = list == attributes.end();
    if (added)
    {
        list = attributes.emplace(attribute, TElementChangeMap()).first;
    }
    const auto [first, last] = list->second.equal_range(target);
    for (auto it = first; it != last; ++it)
    {
        if (it->second.m_Owner == owner && it->second.m_Handler == handler)
        {
            // An equal handler can be found only in a list that was there before, so this return
            // leaves no newly made empty list without a counted trigger.
            return;
        }
    }
    if (added)
    {
        AddTriggerUse(typeKey, attribute);
    }
    // The end of the target's range is the hint, which asks for a place behind the handlers it
    // already has.
    list->second.emplace_hint(last, target, SRegisterForChangeData{owner, name, handler});
}

// Removes the entry at once, unlike the event handlers' Unregister. That is possible because
// HandleRegisterForChange works from copies and looks each one up again before running it.
void CLuaContext::UnregisterForChange(void* const& owner, void* const& target, const unsigned long& typeKey,
                                      const TString& name, const CLuaFunction& handler)
{
    if (m_pContextData == nullptr || !m_Kernel.HasElement(target))
    {
        return;
    }
    TTypeIDToAttributeMap& types = m_pContextData->m_ChangeHandlers;
    auto type = types.find(typeKey);
    if (type == types.end())
    {
        return;
    }
    const unsigned long attribute = m_Kernel.GetElement(target)->TryConvertToIndex(CHash::Hash(name.c_str()));
    auto list = type->second.find(attribute);
    if (list == type->second.end())
    {
        return;
    }
    const auto [first, last] = list->second.equal_range(target);
    for (auto it = first; it != last; ++it)
    {
        if (it->second.m_Owner == owner && it->second.m_Handler == handler)
        {
            list->second.erase(it);
            break;
        }
    }
    // Empty lists and empty types are not kept. RegisterForChange takes a missing list as the sign
    // that the trigger must be counted, so a list left here empty would upset the count.
    if (list->second.empty())
    {
        ReleaseTriggerUse(typeKey, attribute);
        type->second.erase(list);
        if (type->second.empty())
        {
            types.erase(type);
        }
    }
}

bool CLuaContext::Static_HandleRegisterForChange(CElement& element, const std::uint32_t& attribute,
                                                 void* context)
{
    return static_cast<CLuaContext*>(context)->HandleRegisterForChange(element, attribute);
}

// Runs the handlers that the presentation in focus has for this attribute of this element, as
// handler(owner, element, name, value). Each way out returns true.
bool CLuaContext::HandleRegisterForChange(CElement& element, const unsigned long& attribute)
{
    if (m_pContextData == nullptr)
    {
        return true;
    }
    CLuaContextData& data = *m_pContextData;
    const unsigned long typeKey = element.GetTypeInfo()->typeHash;
    void* const id = element.GetID();
    // Handlers may register and unregister while the change is delivered:
    // the entries are copied first, and each is looked up again before it
    // runs, so one removed by an earlier handler is skipped.
    const auto current = [&]() -> TElementChangeMap*
    {
        auto type = data.m_ChangeHandlers.find(typeKey);
        if (type == data.m_ChangeHandlers.end())
        {
            return nullptr;
        }
        auto list = type->second.find(attribute);
        return list != type->second.end() ? &list->second : nullptr;
    };
    TElementChangeMap* list = current();
    if (list == nullptr)
    {
        return true;
    }
    std::vector<SRegisterForChangeData, CAllocator<SRegisterForChangeData>> entries;
    const auto [first, last] = list->equal_range(id);
    for (auto it = first; it != last; ++it)
    {
        entries.push_back(it->second);
    }
    CLuaState& state = *data.m_pLuaState;
    CLuaObjectFactory& factory = *data.m_pFactory;
    for (const SRegisterForChangeData& entry : entries)
    {
        // If handlers A and B are registered and A unregisters B, both were copied but B is no
        // longer found here and is skipped. The opposite also holds: a handler registered by A is
        // not among the copies and first hears the next change.
        list = current();
        if (list == nullptr)
        {
            break;
        }
        const auto [from, to] = list->equal_range(id);
        if (std::none_of(from, to,
                         [&](const auto& held) {
                             return held.second.m_Owner == entry.m_Owner &&
                                    held.second.m_Handler == entry.m_Handler;
                         }))
        {
            continue;
        }
        const long top = state.GetTop();
        // An owner that is gone hears nothing.
        if (!m_Kernel.HasElement(entry.m_Owner) || factory.Get(entry.m_Owner) == nullptr)
        {
            lua_settop(state.GetState(), static_cast<int>(top));
            continue;
        }
        CLuaVariant::Pull(state, -1, m_ChangeArguments[0]);
        CLuaObjectElement* object = factory.Get(id);
        if (object == nullptr)
        {
            lua_settop(state.GetState(), static_cast<int>(top));
            continue;
        }
        CLuaVariant::Pull(state, -1, m_ChangeArguments[1]);
        lua_pushstring(state.GetState(), entry.m_Name.c_str());
        // Taken as an absolute index, which stays right when the call below pushes the value on
        // top.
        const lua_Object name = lua_gettop(state.GetState());
        CLuaVariant::Pull(state, name, m_ChangeArguments[2]);
        // The value is read anew for each handler, so one that runs after another has changed the
        // attribute again gets the newer value.
        object->GetCustomProperty(name);
        CLuaVariant::Pull(state, -1, m_ChangeArguments[3]);
        RunHandler(entry.m_Handler, m_ChangeArguments);
        lua_settop(state.GetState(), static_cast<int>(top));
    }
    return true;
}

// Gives back one use for each list, matching the one that RegisterForChange added when it made the
// list. The caller clears the map itself afterwards.
void CLuaContext::OnClearRegisterForChangeMap(TTypeIDToAttributeMap& map)
{
    for (const auto& [typeKey, attributes] : map)
    {
        for (const auto& [attribute, list] : attributes)
        {
            ReleaseTriggerUse(typeKey, attribute);
        }
    }
}

void CLuaContext::ReportError(const TString& text)
{
    for (IEvents* observer : m_Observers)
    {
        observer->OnError(text);
    }
}

// Runs a handler for its effects: the text of its results is dropped. An error goes to the
// observers and not to the caller, so the deliveries that follow still take place.
void CLuaContext::RunHandler(const CLuaFunction& handler, const TLuaVariantArray& arguments)
{
    // The handler may unregister registrations (its own too): run a copy.
    // The copy goes before a deletion of the presentation the handler asked
    // for.
    CElementHub::CWalk walk(*m_Kernel.GetElementHub());
    CLuaFunction copy(handler);
    TString out;
    if (!Execute(copy, arguments, out))
    {
        ReportError(out);
    }
}

// Runs a piece of source with the global "self" set to the object of the given element and clears
// the global afterwards. Both callers test for context data first, which this function needs.
void CLuaContext::RunWithSelf(const char* name, const char* text, void* const& self)
{
    // Also keeps the state alive for the two calls at the end, which use L after the script has
    // run.
    CElementHub::CWalk walk(*m_Kernel.GetElementHub());
    lua_State* L = m_pContextData->m_pLuaState->GetState();
    m_pContextData->m_pFactory->Get(self);
    lua_setglobal(L, "self");
    TString out;
    if (!Execute(name, text, m_NoArguments, out))
    {
        ReportError(out);
    }
    lua_pushnil(L);
    lua_setglobal(L, "self");
}

void CLuaContext::Static_Traverse(ETraverseType /*type*/, CElement& element, void* context)
{
    static_cast<CLuaContext*>(context)->UpdateElement(element);
}

// The traversal's step for one behaviour. It runs the Lua source of the referenced script buffer
// if that has not happened yet. Then, once the behaviour is active, it gives it the buffer's
// handlers and fires "onInitialize". A behaviour that is inactive now is tried again at a later
// traversal.
void CLuaContext::UpdateElement(CElement& element)
{
    if (m_pContextData == nullptr || !element.GetTypeInfo()->IsKindOf(TYPEID_BEHAVIOR))
    {
        return;
    }
    // A reference to no live script buffer scripts nothing.
    void* const bufferId = element.ElementRef(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, ID_NONE, GRAPH_NONE);
    if (bufferId == ID_NONE || !m_Kernel.HasElement(bufferId))
    {
        return;
    }
    CElement& buffer = *m_Kernel.GetElement(bufferId);
    if (buffer.GetTypeInfo()->typeID != TYPEID_SCRIPTBUFFER)
    {
        return;
    }
    static const TString s_None;
    // Read before the script runs, so that the mark set below records the version that was run
    // even if the script changes this attribute.
    const std::int32_t version = buffer.Int32(ATTRIB_SCRIPTBUFFER_SCRIPTVERSION_ID, 0, GRAPH_NONE);
    if (buffer.String(ATTRIB_SCRIPTBUFFER_SCRIPTTYPE_ID, s_None, GRAPH_NONE) != "Lua")
    {
        return;
    }
    const std::uint32_t ran = KEY_CONTEXT;
    void* owner = nullptr;
    if (!buffer.Has(ran, GRAPH_NONE, owner))
    {
        // Copies: the run may change the buffer's attributes.
        const TString name = buffer.String(ATTRIB_SCRIPTBUFFER_SCRIPTNAME_ID, s_None, GRAPH_NONE);
        const TString source = buffer.String(ATTRIB_SCRIPTBUFFER_SCRIPTDATA_ID, s_None, GRAPH_NONE);
        RunWithSelf(name.c_str(), source.c_str(), bufferId);
        // The script may have destroyed its own buffer, so the earlier reference is not used again
        // and the element is fetched anew.
        if (!m_Kernel.HasElement(bufferId))
        {
            return;
        }
        m_Kernel.GetElement(bufferId)->Set(ran, version);
    }
    const std::uint32_t initialized = KEY_INITIALIZED;
    void* const id = element.GetID();
    // The activity check runs change handlers, which may destroy the
    // behaviour.
    if (!m_Kernel.HasElement(id) || !CNodeFacade::GetActive(element) || !m_Kernel.HasElement(id) ||
        element.Has(initialized, GRAPH_NONE, owner))
    {
        return;
    }
    InitializeBehavior(element, bufferId);
    if (!m_Kernel.HasElement(id))
    {
        return;
    }
    // Storing the handlers can run script code, so the behaviour was checked once more before an
    // event is made for it.
    void* const event =
        m_Kernel.CreateEvent(id, EVENT_ONINITIALIZE, nullptr, CKernel::KERNEL_PRESENTATION_ID);
    if (event != nullptr && m_pPresentation != nullptr)
    {
        CEventFacade::SetAutoDelete(*m_Kernel.GetElement(event), true);
        m_pPresentation->FireEvent(event);
    }
    // The mark being there keeps the next traversal from firing the event again, while its value
    // false makes HandleEvent wait for "onInitialize".
    element.Set(initialized, false);
    if (m_Kernel.HasElement(id))
    {
        element.Remove(KEY_FUNCTIONS_INITIALIZED, GRAPH_NONE);
    }
}

// Gives a behaviour the functions that its buffer's script defined on the buffer's object.
// CreateElement calls it early for copies and UpdateElement calls it for the rest; the mark lets
// the first call win. With no live buffer nothing is copied, but the mark is still set.
void CLuaContext::InitializeBehavior(CElement& behaviour, void* const& buffer)
{
    const std::uint32_t copied = KEY_FUNCTIONS_INITIALIZED;
    void* owner = nullptr;
    if (m_pContextData == nullptr || behaviour.Has(copied, GRAPH_NONE, owner))
    {
        return;
    }
    void* const id = behaviour.GetID();
    if (buffer != ID_NONE && m_Kernel.HasElement(buffer))
    {
        CLuaState& state = *m_pContextData->m_pLuaState;
        lua_State* L = state.GetState();
        const int top = lua_gettop(L);
        CLuaObjectElement* source = m_pContextData->m_pFactory->Get(buffer);
        lua_settop(L, top);
        if (source != nullptr && !source->GetHandlers().empty() &&
            m_pContextData->m_pFactory->Get(id) != nullptr)
        {
            // Stored through the class handlers, so each is bound as the
            // behaviour's handler of the event of its name. A copy of the
            // map: storing may run a collector.
            const CLuaObjectElement::TLuaFunctionMap functions = source->GetHandlers();
            for (const auto& [name, function] : functions)
            {
                lua_pushstring(L, name.c_str());
                function.Push();
                // With top at 4 the behaviour's object is at 5, the name at 6 and the function at
                // 7. Setting the field pops the last two, so the object is at top + 1 again for
                // the next function.
                lua_settable(L, top + 1);
            }
        }
        lua_settop(L, top);
    }
    if (m_Kernel.HasElement(id))
    {
        behaviour.Set(copied, true);
    }
}

bool CLuaContext::Static_HandleScriptletEvent(void* const& eventId, void* context, long /*data*/)
{
    return static_cast<CLuaContext*>(context)->HandleScriptletEvent(eventId);
}

// Runs the source carried in the event's first parameter with "self" as the event's target. Each
// way out returns true, and a target that is missing or inactive means the source is not run.
bool CLuaContext::HandleScriptletEvent(void* const& eventId)
{
    if (m_pContextData == nullptr || !m_Kernel.HasElement(eventId))
    {
        return true;
    }
    CElement& event = *m_Kernel.GetElement(eventId);
    if (!CEventFacade::IsEvent(event))
    {
        return true;
    }
    static const TString s_None;
    // A copy, because the activity check below may run handlers that change or destroy the event.
    const TString source = event.String(ATTRIB_EVENT_PARAM1_ID, s_None, GRAPH_NONE);
    void* const target = CEventFacade::GetTargetElementID(event);
    // A missing target counts as inactive; so does one that the handlers of
    // its activity check destroyed.
    if (target == ID_NONE || !m_Kernel.HasElement(target) ||
        !CNodeFacade::GetActive(*m_Kernel.GetElement(target)) || !m_Kernel.HasElement(target))
    {
        return true;
    }
    RunWithSelf(SCRIPTLET, source.c_str(), target);
    return true;
}

// Fires a copy marked for automatic deletion, so the script's own event element stays as it is and
// can be changed and fired again. The copy goes through the presentation in focus, or through the
// kernel when that is asked for or nothing is in focus.
void CLuaContext::FireEvent(void* const& eventId, bool throughKernel)
{
    CElement& event = CheckedEvent(eventId);
    void* const copy = m_Kernel.CreateEvent(event.GetAttributeMap(), CKernel::KERNEL_PRESENTATION_ID);
    if (copy == nullptr)
    {
        return;
    }
    CEventFacade::SetAutoDelete(*m_Kernel.GetElement(copy), true);
    if (throughKernel || m_pPresentation == nullptr)
    {
        m_Kernel.FireEvent(copy);
    }
    else
    {
        m_pPresentation->FireEvent(copy);
    }
}

// Checks and copies the event and chooses between kernel and presentation as FireEvent does, but
// hands the copy over to be processed instead of fired.
void CLuaContext::ProcessEvent(void* const& eventId, bool throughKernel)
{
    CElement& event = CheckedEvent(eventId);
    void* const copy = m_Kernel.CreateEvent(event.GetAttributeMap(), CKernel::KERNEL_PRESENTATION_ID);
    if (copy == nullptr)
    {
        return;
    }
    if (throughKernel || m_pPresentation == nullptr)
    {
        m_Kernel.ProcessEvent(copy);
    }
    else
    {
        m_pPresentation->Process(nullptr, copy, false);
    }
}

// Creates an element in the presentation in focus and leaves its object on the stack. When no
// element is made, nil is pushed in its place, so a script's call has one result either way;
// without a state in focus nothing can be pushed.
CLuaObjectElement* CLuaContext::CreateElement(const char* typeName)
{
    void* const id =
        m_pPresentation != nullptr
            ? m_pPresentation->CreateElement(CHash::Hash(typeName != nullptr ? typeName : ""), nullptr)
            : nullptr;
    if (id == nullptr)
    {
        if (CLuaState* state = GetLuaState())
        {
            lua_pushnil(state->GetState());
        }
        return nullptr;
    }
    return GetLuaObjectElement(id);
}

// Creates a copy with the type and attributes of source in the presentation in focus, which must
// exist. The result is the new id, or null when the presentation makes no element.
void* CLuaContext::CreateElement(CElement& source)
{
    void* const id =
        m_pPresentation->CreateElement(source.GetTypeInfo()->typeHash, &source.GetAttributeMap());
    if (id == nullptr)
    {
        return nullptr;
    }
    CElement& copy = *m_Kernel.GetElement(id);
    if (copy.GetTypeInfo()->IsKindOf(TYPEID_BEHAVIOR))
    {
        // The marks were copied along with the other attributes. Left in place, they would make
        // the copy pass for a behaviour that already has its handlers and its "onInitialize", and
        // it would get neither.
        copy.Remove(KEY_INITIALIZED, GRAPH_NONE);
        copy.Remove(KEY_FUNCTIONS_INITIALIZED, GRAPH_NONE);
        InitializeBehavior(copy, source.ElementRef(ATTRIB_BEHAVIOR_SCRIPTBUFREF_ID, ID_NONE, GRAPH_NONE));
    }
    return id;
}

// Ids are addresses that later elements may take over, so the id of a dead object could name
// another element. Such an object is left alone, which also makes a second deletion harmless.
void CLuaContext::DeleteElement(CLuaObjectElement& object)
{
    if (!object.IsDead())
    {
        m_Kernel.GetElementHub()->DestroyElement(object.GetID());
    }
}

// Raises a Lua error when parent and child belong to different presentations, and returns quietly
// when they match or when one of them is not live.
void CLuaContext::CheckSamePresentation(void* const& parent, void* const& child)
{
    const CElement* const above = parent != ID_NONE ? m_Kernel.GetElement(parent) : nullptr;
    const CElement* const below = child != ID_NONE ? m_Kernel.GetElement(child) : nullptr;
    if (above == nullptr || (child != ID_NONE && below == nullptr) || GetLuaState() == nullptr)
    {
        return; // the move itself refuses what is not live
    }
    // Without a child there is no element to ask, so the presentation in focus stands in for it.
    const std::uint32_t own = below != nullptr ? below->GetPresentationID() : m_pPresentation->GetID();
    if (above->GetPresentationID() == own)
    {
        return;
    }
    const auto nameOf = [this](std::uint32_t id) -> const char*
    {
        for (const CPresentation* p : m_Kernel.GetPresentations())
        {
            if (p->GetID() == id)
            {
                return p->GetName() != nullptr ? p->GetName() : "";
            }
        }
        // Reached when no listed presentation has the id: it is then the kernel's own or that of a
        // presentation no longer listed.
        return id == CKernel::KERNEL_PRESENTATION_ID ? "(kernel)" : "(gone)";
    };
    // Lua's error leaves this frame by a long jump: the message is made
    // where no destructor is skipped.
    char message[320];
    std::snprintf(
        message, sizeof message,
        "an element of presentation \"%.100s\" cannot be attached below one of presentation \"%.100s\"",
        nameOf(own), nameOf(above->GetPresentationID()));
    GetLuaState()->SetError(message);
}

// The check raises its error before anything is moved. Note the order of arguments: the
// presentation takes the child first.
void CLuaContext::AttachChild(void* const& parent, void* const& child)
{
    CheckSamePresentation(parent, child);
    m_pPresentation->Attach(child, parent);
}

// Detaches only a direct child of the given parent. For a child that is not live or hangs
// elsewhere it answers false and changes nothing.
bool CLuaContext::DetachChild(void* const& parent, void* const& child)
{
    if (!m_Kernel.HasElement(child) || m_pPresentation->GetParent(child) != parent)
    {
        return false;
    }
    m_pPresentation->Detach(child);
    return true;
}

// Without a sibling this is a plain AttachChild. A sibling must be live and a direct child of
// parent; otherwise the error leaves the function before the child is moved.
void CLuaContext::AttachChildBefore(void* const& parent, void* const& child, void* const& sibling)
{
    if (sibling == ID_NONE)
    {
        AttachChild(parent, child);
        return;
    }
    if (!m_Kernel.HasElement(sibling) || m_pPresentation->GetParent(sibling) != parent)
    {
        SetError(E_LUAERROR_NOTCHILD);
    }
    CheckSamePresentation(parent, child);
    m_pPresentation->Attach(child, sibling, parent);
}

// Passes the text to the observers' OnOutput; null is passed on as an empty text.
void CLuaContext::Output(const char* text)
{
    const TString line = text != nullptr ? text : "";
    for (IEvents* observer : m_Observers)
    {
        if (observer != nullptr)
        {
            observer->OnOutput(line);
        }
    }
}

void CLuaContext::Print(const TString& text)
{
    for (IEvents* observer : m_Observers)
    {
        if (observer != nullptr)
        {
            observer->OnPrint(text);
        }
    }
}

// Clears a destroyed element out of one presentation's script data: its object in the factory, and
// the registrations in which it is owner or target. It works on the data it is given, which need
// not be the one in focus.
void CLuaContext::OnElementDestroyed(CLuaContextData& data, CElement& element)
{
    if (data.m_pFactory != nullptr)
    {
        data.m_pFactory->Remove(element);
    }
    // Ids are addresses and come back for later elements: registrations of
    // a destroyed owner or target must not reach them. Event registrations
    // go inactive (removed at the next clean-up of their presentation).
    void* const id = element.GetID();
    for (auto& [callback, registration] : data.m_EventHandlers)
    {
        if (registration.m_bActive && (registration.m_Owner == id || registration.m_Target == id))
        {
            // The entry is switched off and not erased, because the element may have been
            // destroyed by a handler whose delivery is still using this map.
            registration.m_bActive = false;
            m_PendingUnregistrations.push_back(registration);
        }
    }
    for (auto type = data.m_ChangeHandlers.begin(); type != data.m_ChangeHandlers.end();)
    {
        for (auto list = type->second.begin(); list != type->second.end();)
        {
            // The map's key is the target and the owner is inside the entry, so one pass catches
            // the element in both roles.
            std::erase_if(list->second,
                          [&](const auto& entry) { return entry.first == id || entry.second.m_Owner == id; });
            if (list->second.empty())
            {
                ReleaseTriggerUse(type->first, list->first);
                list = type->second.erase(list);
            }
            else
            {
                ++list;
            }
        }
        // Types left without lists are dropped as well, as in UnregisterForChange. Erasing gives
        // the next iterator, so the loop advances in just one place.
        type = type->second.empty() ? data.m_ChangeHandlers.erase(type) : std::next(type);
    }
}

} // namespace Vuzor
