#include "ui/lua/VZLua_ObjectFactory.h"

#include <new>
#include <utility>

#include "ui/events/VZEvents_Facade.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_ObjectEvent.h"
#include "ui/lua/VZLua_ObjectMaterial.h"
#include "ui/lua/VZLua_ObjectNode.h"
#include "ui/lua/VZLua_ObjectText.h"

namespace Vuzor
{

namespace
{

SLuaVariant KeyOf(void* id)
{
    SLuaVariant key;
    CLuaVariant::Set(key, id);
    return key;
}

// The script class of an element: events by kind, the rest by their exact
// type (the types node and timecontext themselves stay plain elements;
// behaviours and contracts, assets rather than nodes, get Node).
enum class EClass
{
    Element,
    Event,
    Node,
    Model,
    Scene,
    Text,
    Material,
    Image
};

EClass ClassOf(const CElement& element)
{
    if (CEventFacade::IsEvent(element))
    {
        return EClass::Event;
    }
    switch (element.GetTypeInfo()->typeHash)
    {
    case TYPE_BEHAVIOR:
    case TYPE_CONTRACT:
    case TYPE_CAMERA:
    case TYPE_LIGHT:
    case TYPE_LAYER:
    case TYPE_GROUP:
    case TYPE_COMPONENT:
        return EClass::Node;
    case TYPE_MODEL:
        return EClass::Model;
    case TYPE_SCENE:
        return EClass::Scene;
    case TYPE_TEXT:
        return EClass::Text;
    case TYPE_MATERIAL:
        return EClass::Material;
    case TYPE_IMAGE:
        return EClass::Image;
    default:
        return EClass::Element;
    }
}

// An object of class T from the runtime's pools; null when they are
// exhausted.
template <class T> CLuaObjectElement* MakeObject(CLuaState& state, void* id)
{
    return new (sizeof(T), T::CLASS_NAME, "VZLua_ObjectFactory", "Get", __LINE__) T(state, id);
}

} // namespace

CLuaObjectFactory::CLuaObjectFactory(CKernel& kernel, CLuaState& state)
    : m_Kernel(kernel), m_State(state), m_Events(state)
{
}

CLuaObjectFactory::~CLuaObjectFactory()
{
    Clear();
    // Destroying an event comes back through Remove: the notes are taken
    // out of the map first.
    auto adopted = std::move(m_Adopted);
    m_Adopted.clear();
    for (const auto& [id, object] : adopted)
    {
        object->Orphan(true);
    }
}

void CLuaObjectFactory::Adopt(CLuaObjectEvent& object)
{
    m_Adopted[object.GetID()] = &object;
}

void CLuaObjectFactory::Forget(CLuaObjectEvent& object)
{
    const auto it = m_Adopted.find(object.GetID());
    if (it != m_Adopted.end() && it->second == &object)
    {
        m_Adopted.erase(it);
    }
}

CLuaObjectElement* CLuaObjectFactory::OnTop()
{
    return static_cast<CLuaObjectElement*>(
        CLuaUtils::GetUserData(m_State, CLuaObjectElement::CLASS_NAME, m_State.GetTop()));
}

CLuaObjectElement* CLuaObjectFactory::Make(CElement& element)
{
    lua_State* L = m_State.GetState();
    CLuaObjectElement* object = nullptr;
    void* const id = element.GetID();
    switch (ClassOf(element))
    {
    case EClass::Event:
        object = MakeObject<CLuaObjectEvent>(m_State, id);
        break;
    case EClass::Node:
        object = MakeObject<CLuaObjectNode>(m_State, id);
        break;
    case EClass::Model:
        object = MakeObject<CLuaObjectModel>(m_State, id);
        break;
    case EClass::Scene:
        object = MakeObject<CLuaObjectScene>(m_State, id);
        break;
    case EClass::Text:
        object = MakeObject<CLuaObjectText>(m_State, id);
        break;
    case EClass::Material:
        object = MakeObject<CLuaObjectMaterial>(m_State, id);
        break;
    case EClass::Image:
        object = MakeObject<CLuaObjectImage>(m_State, id);
        break;
    case EClass::Element:
        object = MakeObject<CLuaObjectElement>(m_State, id);
        break;
    }
    if (object == nullptr)
    {
        lua_pushnil(L);
        return nullptr;
    }
    // Until the collector owns it, an error raised by a failed allocation
    // (which unwinds this frame) must not leave the object behind.
    struct SGuard
    {
        CLuaObjectElement* object;
        ~SGuard() { CLuaObjectElement::Collect(object); }
    } guard{object};
    CLuaUtils::PushUserData(m_State, object->GetLuaObjectName(), object);
    tolua_register_gc(L, lua_gettop(L));
    guard.object = nullptr;
    return object;
}

CLuaObjectElement* CLuaObjectFactory::Get(void* const& id)
{
    // A handler may have destroyed the element its caller looked up: no
    // object for it, and nil for the script.
    CElement* const live = m_Kernel.GetElement(id);
    if (live == nullptr)
    {
        lua_pushnil(m_State.GetState());
        return nullptr;
    }
    CElement& element = *live;
    if (CEventFacade::IsEvent(element))
    {
        SLuaVariant found;
        if (m_Events.GetValue(KeyOf(id), found))
        {
            return OnTop();
        }
        CLuaObjectElement* object = Make(element);
        if (object != nullptr)
        {
            SLuaVariant value;
            CLuaVariant::Pull(m_State, -1, value);
            m_Events.SetValue(KeyOf(id), value);
        }
        return object;
    }
    const auto it = m_Objects.find(id);
    if (it != m_Objects.end())
    {
        it->second.Push();
        CLuaObjectElement* object = OnTop();
        it->second.Pop();
        // The living userdata of the object is found and pushed again.
        CLuaUtils::PushUserData(m_State, object->GetLuaObjectName(), object);
        return object;
    }
    CLuaObjectElement* object = Make(element);
    if (object != nullptr)
    {
        m_Objects.try_emplace(id, m_State, -1L);
    }
    return object;
}

void CLuaObjectFactory::Remove(CElement& element)
{
    void* const id = element.GetID();
    if (CEventFacade::IsEvent(element))
    {
        const auto adopted = m_Adopted.find(id);
        if (adopted != m_Adopted.end())
        {
            adopted->second->Orphan(false);
            m_Adopted.erase(adopted);
        }
        SLuaVariant found;
        if (m_Events.GetValue(KeyOf(id), found))
        {
            if (CLuaObjectElement* object = OnTop())
            {
                object->MarkDead();
            }
            m_State.Pop(1);
            SLuaVariant nil;
            CLuaVariant::SetNil(nil);
            m_Events.SetValue(KeyOf(id), nil);
        }
        return;
    }
    const auto it = m_Objects.find(id);
    if (it == m_Objects.end())
    {
        return;
    }
    it->second.Push();
    if (CLuaObjectElement* object = OnTop())
    {
        object->MarkDead();
    }
    it->second.Pop();
    m_Objects.erase(it);
}

void CLuaObjectFactory::Clear()
{
    m_Objects.clear();
    lua_State* L = m_State.GetState();
    m_Events.Push();
    // Clearing a field during a traversal is allowed; the walk goes on
    // from the cleared key.
    lua_pushnil(L);
    while (lua_next(L, -2) != 0)
    {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_pushnil(L);
        lua_rawset(L, -4);
    }
    m_Events.Pop();
    m_State.Collect();
}

} // namespace Vuzor
