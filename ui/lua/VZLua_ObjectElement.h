#pragma once
// The script object of one element, and the script class Element that is
// its face: read-only type, id, globalactive, parent and timeindependent;
// active and opacity; tostring; == by element; the children queries; clone.
// The object keeps only the element's id and reaches the element anew on
// every member. Once the element is destroyed (the object factory marks
// its objects dead) every member raises a script error instead of touching
// memory that may by then hold another element.
//
// The script number `id` is the element's id, which a double holds exactly
// and which never names another element once this one is gone. `opacity`
// reads 0 and ignores writes on an element that is not of the transparent
// kind.
//
// The time context an element object hands out is owned by Lua and held by
// the object through a reference; each of the two forgets the other when it
// goes first. fireEvent and processEvent aim the event at the element and
// send a copy, so an event can be fired again.
//
// Properties: get, set, setAsType, get_customproperty and
// set_customproperty read and write the element's attributes by name (a
// declared attribute of that name, else a custom one); reads also find the
// attribute in an asset's buffer element and a child by its name.
// A function assigned to a property is bound as the handler of the events
// of that name aimed at the element (and stays readable as a plain field);
// assigning the property again withdraws it, and so does collection.
// registerForEvent and registerForChange register with the Lua context on
// behalf of this element; collecting the object does not withdraw them.
#include <cstdint>
#include <map>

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
    // Bound handlers by property name, one per name.
    using TLuaFunctionMap = std::map<TString, CLuaFunction, std::less<TString>,
                                     CAllocator<std::pair<const TString, CLuaFunction>>>;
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
    const TLuaFunctionMap& GetHandlers() const { return m_Handlers; }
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
    lua_Object getChildByIndex(double index);
    lua_Object getChildWithValue(const char* name, lua_Object value);
    lua_Object getChildrenWithValue(const char* name, lua_Object value, lua_Object table);
    lua_Object getChildValuesFor(const char* name, lua_Object table);
    lua_Object clone(bool shallow, lua_Object parent, lua_Object excluded);
    lua_Object getTimeContext();
    void fireEvent(CLuaObjectEvent& event);
    void processEvent(CLuaObjectEvent& event);
    // The time context handed out is being collected.
    void ForgetTimeContext();
    lua_Object get(lua_Object key);
    void set(lua_Object key, lua_Object value);
    void setAsType(lua_Object key, lua_Object value, const char* type);
    lua_Object get_customproperty(lua_Object key);
    bool set_customproperty(lua_Object key, lua_Object value);
    void registerForEvent(CLuaObjectElement* target, const char* name, lua_Object handler);
    void registerForEvent(double target, const char* name, lua_Object handler);
    void unregisterForEvent(CLuaObjectElement* target, const char* name, lua_Object handler);
    void unregisterForEvent(double target, const char* name, lua_Object handler);
    void registerForChange(CLuaObjectElement* target, const char* name, lua_Object handler);
    void unregisterForChange(CLuaObjectElement* target, const char* name, lua_Object handler);

    // Property operations on stack indices (0: the argument is absent).
    lua_Object GetCustomProperty(lua_Object key);
    bool SetCustomProperty(lua_Object key, lua_Object value, bool asLong);
    // Stores value under key after converting it to the value type named by
    // type (null: no conversion); raises the script errors of set.
    void SetAsType(lua_Object key, lua_Object value, const char* type);
    // Push value converted to the value type valueType (VT_BOOL, VT_INT32,
    // VT_FLOAT or VT_STRING) and answer its index; 0 for any other type.
    lua_Object SetBoolAs(bool value, std::uint32_t valueType);
    lua_Object SetDoubleAs(double value, std::uint32_t valueType);
    lua_Object SetStringAs(const char* value, std::uint32_t valueType);
    // strtod of the whole text; 0 when anything follows the number.
    static float StrToFloat(const char* text);
    // Binds the function at stack index value as handler of the events
    // called name aimed at the element; any other value is ignored.
    void RegisterForEvent(const char* name, lua_Object value);
    // Withdraws the handler bound under name, if any.
    void UnregisterForEvent(const char* name);

    // Copies element (and, unless shallow, its descendants except logic
    // elements and the excluded one) into the current presentation, under
    // parent unless that is ID_NONE; the copy's id.
    void* CreateClone(CElement& element, bool shallow, void* parent, void* excluded);

protected:
    void SetID(void* id) { m_ID = id; }
    CLuaContext& GetContext() { return *m_pContext; }
    CLuaState& GetState() { return *m_pState; }
    // The element, or null once it is gone (no script error: for callers
    // outside a script's call).
    CElement* FindLiveElement();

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
    // Registers (or, without add, unregisters) the value at handler for
    // the events called name aimed at target; error 3 without a name.
    void ChangeEventRegistration(bool add, void* target, const char* name, lua_Object handler);
    CLuaFunction HandlerArgument(lua_Object handler);
    void ChangeAttributeRegistration(bool add, CLuaObjectElement* target, const char* name,
                                     lua_Object handler);

    CLuaState* m_pState;
    CLuaContext* m_pContext;
    void* m_ID;
    bool m_bDead = false;
    TString m_Text;
    CLuaTimeContext* m_pTimeContext = nullptr;
    CLuaObject m_TimeContextRef;
    TLuaFunctionMap m_Handlers;
};

// Opens the class Element in a state.
int OpenElementClass(lua_State* L);
// Objects of a script class are destroyed only by the collector: removes
// the class's script method `delete`.
void WithdrawDelete(lua_State* L, const char* className);

} // namespace Vuzor
