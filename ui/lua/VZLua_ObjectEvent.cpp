/*
 * Makes, reads and destroys event elements for scripts. Create builds an object around a new event
 * and gives it to Lua's collector; the other constructor wraps an event it will not destroy. If
 * the collector comes first, the destructor withdraws the factory's note and destroys the owned
 * event; if the factory calls Orphan first, the later destructor leaves both alone.
 */
#include "ui/lua/VZLua_ObjectEvent.h"

#include <new>

#include "ui/events/VZEvents_Facade.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_Context.h"
#include "ui/lua/VZLua_ObjectFactory.h"

// Generated from VZLua_ObjectEvent.pkg.
int tolua_ObjectEvent_open(lua_State* L);

namespace Vuzor
{

CLuaObjectEvent::CLuaObjectEvent(lua_State* L, const char* name, const char* eventClass)
    : CLuaObjectElement(L), m_bOwnsEvent(true)
{
    CKernel& kernel = GetKernel();
    void* const id = kernel.CreateEvent(ID_NONE, name, nullptr, static_cast<unsigned long>(-1));
    if (id == nullptr || !kernel.HasElement(id))
    {
        return;
    }
    CElement& event = *kernel.GetElement(id);
    if (eventClass != nullptr)
    {
        CEventFacade::SetEventClass(event, eventClass);
    }
    CEventFacade::SetAutoDelete(event, false);
    SetID(id);
    // Adopt files the object under GetID, so the id must be set before this. Without context data
    // m_pFactory stays null and the destructor has no note to withdraw.
    if (CLuaContextData* data = GetContext().GetContextData())
    {
        m_pFactory = data->m_pFactory;
        m_pFactory->Adopt(*this);
    }
}

CLuaObjectEvent::CLuaObjectEvent(CLuaState& state, void* const& id) : CLuaObjectElement(state, id) {}

CLuaObjectEvent::~CLuaObjectEvent()
{
    // The note goes first: destroying an event still noted would come back through the factory's
    // Remove, which calls Orphan on this object in mid-destruction.
    if (m_pFactory != nullptr)
    {
        m_pFactory->Forget(*this);
    }
    DestroyOwnedEvent();
}

void CLuaObjectEvent::DestroyOwnedEvent()
{
    CElement* event = FindLiveElement();
    if (m_bOwnsEvent && event != nullptr && !CEventFacade::GetAutoDelete(*event))
    {
        GetKernel().DestroyEvent(GetID());
    }
    // Cleared in every case, so a second call, such as the destructor's after Orphan(true),
    // destroys nothing.
    m_bOwnsEvent = false;
}

void CLuaObjectEvent::Orphan(bool destroyEvent)
{
    if (destroyEvent)
    {
        DestroyOwnedEvent();
    }
    m_bOwnsEvent = false;
    MarkDead();
    m_pFactory = nullptr;
}

lua_Object CLuaObjectEvent::Create(lua_State* L, const char* name, const char* eventClass)
{
    // The binding lets nil pass as a string; an event needs its name.
    if (name == nullptr)
    {
        // In Event:new(name) the class is argument 1 and the name argument 2. tolua_error does not
        // return, so no object is made without a name.
        tolua_Error error{};
        error.index = 2;
        error.array = 0;
        error.type = "string";
        tolua_error(L, "#ferror in function 'new'.", &error);
    }
    auto* object = new (sizeof(CLuaObjectEvent), "CLuaObjectEvent", "VZLua_ObjectEvent", "Create", __LINE__)
        CLuaObjectEvent(L, name, eventClass);
    if (object == nullptr)
    {
        lua_pushnil(L);
        return lua_gettop(L);
    }
    // A failed push unwinds this frame; the object (and its event) must
    // not be left behind.
    struct SGuard
    {
        CLuaObjectEvent* object;
        ~SGuard() { Collect(object); }
    } guard{object};
    tolua_pushusertype_and_takeownership(L, object, CLASS_NAME);
    guard.object = nullptr;
    return lua_gettop(L);
}

const char* CLuaObjectEvent::get_name()
{
    return CEventFacade::GetEventName(GetElement()).c_str();
}

void CLuaObjectEvent::set_name(const char* name)
{
    CEventFacade::SetEventName(GetElement(), name);
}

CLuaObjectElement* CLuaObjectEvent::get_target()
{
    void* const target = CEventFacade::GetTargetElementID(GetElement());
    // The target may be destroyed before its event, so a stored id is not enough.
    if (target == ID_NONE || !GetKernel().HasElement(target))
    {
        return nullptr;
    }
    return GetContext().GetLuaObjectElement(target);
}

int OpenEventClass(lua_State* L)
{
    tolua_ObjectEvent_open(L);
    WithdrawDelete(L, "Event");
    return 0;
}

} // namespace Vuzor
