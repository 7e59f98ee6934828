#pragma once
// The script object of an event element, script class Event (derived from
// Element, whose members it keeps). A view made by the object factory only
// looks at an event the runtime owns. `Event:new(name [, class])` makes an
// event of the script's own, with auto-deletion off so that processing does
// not consume it; Lua owns the object, and collecting the object destroys
// the event unless the script turned auto-deletion on again.
//
// An event of the script's own is made outside every presentation's
// element tree, so the focused presentation's object factory keeps a note
// of the object: when the event element is destroyed by anyone else, or the
// factory goes first, the object is marked dead and never touches the id
// again.
#include "ui/lua/VZLua_ObjectElement.h"

namespace Vuzor
{

class CLuaObjectFactory;

class CLuaObjectEvent : public CLuaObjectElement
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectEvent";

    // A new event element owned by the object.
    CLuaObjectEvent(lua_State* L, const char* name, const char* eventClass);
    // A view of an existing event.
    CLuaObjectEvent(CLuaState& state, void* const& id);
    ~CLuaObjectEvent() override;

    const char* GetLuaObjectName() const override { return CLASS_NAME; }
    bool OwnsEvent() const { return m_bOwnsEvent; }
    // The factory that noted the object saw the event destroyed
    // (destroyEvent false) or is going (true, and the owned event is
    // destroyed now if it still may be): the object forgets both.
    void Orphan(bool destroyEvent);

    // Script members. `new` pushes the new object, owned by Lua, and
    // answers its stack index.
    static lua_Object Create(lua_State* L, const char* name, const char* eventClass);
    const char* get_name();
    void set_name(const char* name);
    CLuaObjectElement* get_target();

private:
    void DestroyOwnedEvent();

    bool m_bOwnsEvent = false;
    CLuaObjectFactory* m_pFactory = nullptr;
};

int OpenEventClass(lua_State* L);

} // namespace Vuzor
