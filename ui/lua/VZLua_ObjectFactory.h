#pragma once
// The script objects of one presentation's elements: one object per element,
// of the class chosen from the element's type, made on first request and
// handed to Lua's collector. A non-event element's object is held by a
// registry reference, so the element keeps one object and one userdata
// until the element is destroyed; an event element's object sits in a
// table with weak values and may be collected between requests.
//
// Removing an element's entry marks its object dead, so a script still
// holding it gets an error rather than the element that may later reuse
// the address.
//
// Events get the class Event. The factory also keeps a note of the events
// that scripts made with `Event:new` (not entered as objects): their
// objects are marked dead when the event is destroyed, and the events are
// destroyed with the factory.
// Behaviours, contracts, cameras, lights, layers, groups and components get
// the class Node; models, scenes, texts, materials and images their own
// classes (a scene's object is pushed as a Node); every other element gets
// Element.
#include <map>

#include "ui/lua/VZLua_Object.h"

namespace Vuzor
{

class CElement;
class CKernel;
class CLuaObjectElement;
class CLuaObjectEvent;

class CLuaObjectFactory
{
public:
    using TNodeIDLuaObjectMap =
        std::map<void*, CLuaObject, std::less<void*>, CAllocator<std::pair<void* const, CLuaObject>>>;

    CLuaObjectFactory(CKernel& kernel, CLuaState& state);
    ~CLuaObjectFactory();
    CLuaObjectFactory(const CLuaObjectFactory&) = delete;
    CLuaObjectFactory& operator=(const CLuaObjectFactory&) = delete;

    // The object of a live element, its userdata left on top of the stack;
    // null (with nil on top) for an id that is not live or when the object
    // cannot be made.
    CLuaObjectElement* Get(void* const& id);
    void Remove(CElement& element);
    // Notes and forgets a script's own event object.
    void Adopt(CLuaObjectEvent& object);
    void Forget(CLuaObjectEvent& object);
    // Forgets every object and collects garbage.
    void Clear();

private:
    CLuaObjectElement* Make(CElement& element);
    // The object whose userdata is on top of the stack.
    CLuaObjectElement* OnTop();

    CKernel& m_Kernel;
    CLuaState& m_State;
    TNodeIDLuaObjectMap m_Objects;
    CLuaWeakTable m_Events;
    std::map<void*, CLuaObjectEvent*, std::less<void*>, CAllocator<std::pair<void* const, CLuaObjectEvent*>>>
        m_Adopted;
};

} // namespace Vuzor
