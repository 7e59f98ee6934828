#include "ui/lua/VZLua_Context.h"

#include <lua.hpp>

#include <algorithm>
#include <new>
#include <utility>

#include "ui/events/VZEvents_Facade.h"
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_Values.h"

// Generated from VZLua_Presentation.pkg and VZLua_Performance.pkg.
int tolua_Presentation_open(lua_State* L);
int tolua_Performance_open(lua_State* L);

namespace Vuzor
{

namespace
{

constexpr unsigned long NOTIFY_PRIORITY = static_cast<unsigned long>(-1);
constexpr const char* MARK_INITIALIZED = "__luainitialized";
constexpr const char* MARK_FUNCTIONS_INITIALIZED = "__luafunctionsinitialized";

template <class T, class... A> T* NewTagged(const char* type, int line, A&&... args)
{
    return new (sizeof(T), type, "VZLua_Context", "AddContextData", line) T(std::forward<A>(args)...);
}

// The bindings in the order the classes build on each other; the tolua
// table is a tool of binding authors, not of presentation scripts.
int OpenBindings(lua_State* L)
{
    tolua_Presentation_open(L);
    OpenElementClass(L);
    OpenValueClasses(L);
    tolua_Performance_open(L);
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "tolua");
    return 0;
}

void DestroyData(CLuaContextData* data)
{
    data->~CLuaContextData();
    CMemoryFilter::Free(data);
}

} // namespace

void CLuaStateBridge::OnPrint(TString& text)
{
    m_pContext->Print(text);
}

CLuaContextData::~CLuaContextData()
{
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

void CLuaContextData::Static_DestroyElement(CElement& element, void* data)
{
    auto* self = static_cast<CLuaContextData*>(data);
    self->m_pContext->OnElementDestroyed(*self, element);
}

CLuaContext::CLuaContext(CKernel& kernel) : m_Kernel(kernel)
{
    for (CKernel::ENotifyType type : NOTIFICATIONS)
    {
        m_Kernel.Register(type, &Static_PresentationEvent, this, NOTIFY_PRIORITY);
    }
}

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
}

void CLuaContext::AddObserver(IEvents* observer)
{
    m_Observers.push_back(observer);
}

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

CLuaContextData* CLuaContext::FindContextData(CPresentation* presentation)
{
    return presentation != nullptr ? static_cast<CLuaContextData*>(presentation->GetData(VZ_LUA_CONTEXT_ID))
                                   : nullptr;
}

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
    data->m_pBridge = NewTagged<CLuaStateBridge>("CLuaStateBridge", __LINE__, this);
    data->m_pLuaState =
        NewTagged<CLuaState>("CLuaState", __LINE__, data->m_pBridge, static_cast<long>(CLuaState::LIB_ALL));
    // A presentation whose state cannot be made runs without scripts.
    if (data->m_pBridge == nullptr || data->m_pLuaState == nullptr || !data->m_pLuaState->IsOpen() ||
        lua_cpcall(data->m_pLuaState->GetState(), &OpenBindings, nullptr) != 0)
    {
        DestroyData(data);
        return;
    }
    CLuaState& state = *data->m_pLuaState;
    state.SetContextData(this);
    data->m_pFactory = NewTagged<CLuaObjectFactory>("CLuaObjectFactory", __LINE__, m_Kernel, state);
    data->m_pPresentationRef = NewTagged<CLuaObject>("CLuaObject", __LINE__, state);
    data->m_pDestroyTrigger = NewTagged<CElementCreationTriggers>("CElementCreationTriggers", __LINE__);
    if (data->m_pFactory == nullptr || data->m_pPresentationRef == nullptr ||
        data->m_pDestroyTrigger == nullptr)
    {
        DestroyData(data);
        return;
    }
    if (CLuaFunction* startup = state.Parse(STARTUP_CHUNK_NAME, STARTUP_CHUNK, 0))
    {
        if (startup->Execute(m_NoArguments) > 0)
        {
            state.Pop(state.GetTop() - state.GetErrorHandlerIndex());
        }
        DeleteTagged(startup);
    }
    data->m_pDestroyTrigger->m_pfnDestroy = &CLuaContextData::Static_DestroyElement;
    data->m_pDestroyTrigger->m_pUserData = data;
    m_Kernel.GetElementHub()->RegisterTrigger(ID_EMPTY_KEY, data->m_pDestroyTrigger);
    presentation->AddData(data);
    if (FindContextData(presentation) != data)
    {
        // The presentation's table of context data was full.
        m_Kernel.GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, data->m_pDestroyTrigger);
        DestroyData(data);
    }
}

void CLuaContext::RemoveContextData(CPresentation* presentation)
{
    CLuaContextData* data = FindContextData(presentation);
    if (data == nullptr)
    {
        return;
    }
    m_pPresentation = presentation;
    m_pContextData = data;
    m_Kernel.GetElementHub()->UnregisterTrigger(ID_EMPTY_KEY, data->m_pDestroyTrigger);
    data->m_pFactory->Clear();
    presentation->RemoveData(VZ_LUA_CONTEXT_ID);
    DestroyData(data);
    m_pPresentation = nullptr;
    m_pContextData = nullptr;
}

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
    CLuaState& state = *m_pContextData->m_pLuaState;
    lua_pushnil(state.GetState());
    m_pContextData->m_pPresentationRef->Stash();
    lua_setfield(state.GetState(), LUA_GLOBALSINDEX, VZ_LUA_OBJECT_NAME_PRESENTATION);
    m_pContextData = nullptr;
    // The kernel reports the popped presentation still: it stays in focus
    // until the next push.
    PushFocus(m_Kernel.GetFocus());
}

CLuaState* CLuaContext::GetLuaState() const
{
    return m_pContextData != nullptr ? m_pContextData->m_pLuaState : nullptr;
}

CLuaObjectElement* CLuaContext::GetLuaObjectElement(void* const& id)
{
    if (m_pContextData == nullptr)
    {
        return nullptr;
    }
    return m_pContextData->m_pFactory->Get(id);
}

void CLuaContext::SetError(E_LUAERRORIDS id)
{
    GetLuaState()->SetError(GetLuaErrorMsg(id));
}

bool CLuaContext::Execute(const char* chunkName, const char* text, const TLuaVariantArray& arguments,
                          TString& out)
{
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
    DeleteTagged(function);
    return result;
}

bool CLuaContext::Execute(CLuaFunction& function, const TLuaVariantArray& arguments, TString& out)
{
    const long count = function.Execute(arguments);
    if (count < 0)
    {
        out += function.GetError();
        return false;
    }
    CLuaState& state = *function.GetLuaState();
    const long base = state.GetTop() - count;
    bool result = true;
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
        copy.Remove(CHash::Hash(MARK_INITIALIZED), GRAPH_NONE);
        copy.Remove(CHash::Hash(MARK_FUNCTIONS_INITIALIZED), GRAPH_NONE);
    }
    return id;
}

void CLuaContext::DeleteElement(CLuaObjectElement& object)
{
    if (!object.IsDead())
    {
        m_Kernel.GetElementHub()->DestroyElement(object.GetID());
    }
}

void CLuaContext::AttachChild(void* const& parent, void* const& child)
{
    m_pPresentation->Attach(child, parent);
}

bool CLuaContext::DetachChild(void* const& parent, void* const& child)
{
    if (!m_Kernel.HasElement(child) || m_pPresentation->GetParent(child) != parent)
    {
        return false;
    }
    m_pPresentation->Detach(child);
    return true;
}

void CLuaContext::AttachChildBefore(void* const& parent, void* const& child, void* const& sibling)
{
    if (sibling == ID_NONE)
    {
        m_pPresentation->Attach(child, parent);
        return;
    }
    if (!m_Kernel.HasElement(sibling) || m_pPresentation->GetParent(sibling) != parent)
    {
        SetError(E_LUAERROR_NOTCHILD);
    }
    m_pPresentation->Attach(child, sibling, parent);
}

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

void CLuaContext::OnElementDestroyed(CLuaContextData& data, CElement& element)
{
    if (data.m_pFactory != nullptr)
    {
        data.m_pFactory->Remove(element);
    }
}

} // namespace Vuzor
