#pragma once
// The script object of one element, and the script class Element that is
// its face: read-only type, id, globalactive, parent and timeindependent;
// active and opacity; tostring; == by element; the children queries; clone.
// The object keeps only the element's id and reaches the element anew on
// every member. Once the element is destroyed (the object factory marks
// its objects dead) every member raises a script error instead of touching
// memory that may by then hold another element.
//
// Element ids are addresses: the script number `id` is the whole address,
// which a double holds exactly. `opacity` reads 0 and ignores writes on an
// element that is not of the transparent kind.
// The time context an element object hands out is owned by Lua and held by
// the object through a reference; each of the two forgets the other when it
// goes first. fireEvent and processEvent aim the event at the element and
// send a copy, so an event can be fired again.
// Limitations: get, set, setAsType, get_customproperty, set_customproperty
// and the event and change registrations are not bound yet, and no handler
// map is kept.
#include <lua.hpp>
#include <tolua++.h>

#include "ui/kernel/VZKernel_Memory.h"
#include "ui/lua/VZLua_Object.h"

namespace Vuzor
{

class CElement;
class CKernel;
class CLuaContext;
class CLuaObjectEvent;
class CLuaState;
class CLuaTimeContext;

class CLuaObjectElement
{
public:
    static constexpr const char* CLASS_NAME = "CLuaObjectElement";
    static const char* const DEAD_ELEMENT;

    CLuaObjectElement(CLuaState& state, void* const& id);
    explicit CLuaObjectElement(lua_State* L);
    virtual ~CLuaObjectElement();
    CLuaObjectElement(const CLuaObjectElement&) = delete;
    CLuaObjectElement& operator=(const CLuaObjectElement&) = delete;

    virtual const char* GetLuaObjectName() const { return CLASS_NAME; }
    // Destroys an object made from the runtime's pools (the collector of
    // every element script class).
    static void Collect(CLuaObjectElement* object);

    void* GetID() const { return m_ID; }
    void MarkDead() { m_bDead = true; }
    bool IsDead() const { return m_bDead; }
    // The element; a script error when it no longer exists.
    CElement& GetElement();
    CKernel& GetKernel();

    // Script members.
    const char* get_type();
    double get_id();
    bool get_active();
    void set_active(bool active);
    bool get_globalactive();
    float get_opacity();
    void set_opacity(float opacity);
    CLuaObjectElement* get_parent();
    bool get_timeindependent();
    const char* ToString();
    bool operator==(CLuaObjectElement& other);
    int getNumChildren();
    lua_Object getChildByIndex(int index);
    lua_Object getChildWithValue(const char* name, lua_Object value);
    lua_Object getChildrenWithValue(const char* name, lua_Object value, lua_Object table);
    lua_Object getChildValuesFor(const char* name, lua_Object table);
    lua_Object clone(bool shallow, lua_Object parent, lua_Object excluded);
    lua_Object getTimeContext();
    void fireEvent(CLuaObjectEvent& event);
    void processEvent(CLuaObjectEvent& event);
    // The time context handed out is being collected.
    void ForgetTimeContext();

    // Copies element (and, unless shallow, its descendants except logic
    // elements and the excluded one) into the current presentation, under
    // parent unless that is ID_NONE; the copy's id.
    void* CreateClone(CElement& element, bool shallow, void* parent, void* excluded);

protected:
    void SetID(void* id) { m_ID = id; }
    CLuaContext& GetContext() { return *m_pContext; }
    CLuaState& GetState() { return *m_pState; }

private:
    lua_State* L() const;
    // Aims the event at this element; its element, checked.
    void* AimEvent(CLuaObjectEvent& event);
    // Pushes nil and answers its index: a member's "no result".
    lua_Object PushNil();
    bool Matches(CElement& child, const char* name, lua_Object value, bool typeTest);
    // Stores at t[1], t[2], ... what pick(child, value) makes of each child
    // it answers true for, then the count as t's size; t itself is the
    // result (nil when absent; unchanged when not a table).
    template <class Pick> lua_Object FillFromChildren(lua_Object table, Pick pick);
    // The element id of an argument: ID_NONE for absent or nil; null (after
    // raising error) for anything but an element object.
    void* ElementArgument(lua_Object index, int error, bool absentIsParent);

    CLuaState* m_pState;
    CLuaContext* m_pContext;
    void* m_ID;
    bool m_bDead = false;
    TString m_Text;
    CLuaTimeContext* m_pTimeContext = nullptr;
    CLuaObject m_TimeContextRef;
};

// Opens the class Element in a state.
int OpenElementClass(lua_State* L);
// Objects of a script class are destroyed only by the collector: removes
// the class's script method `delete`.
void WithdrawDelete(lua_State* L, const char* className);

} // namespace Vuzor
