#pragma once
// The clock an element runs on, script class TimeContext: the nearest
// scene or component at or above the element, or the presentation's root,
// chosen once when the object is made. Scripts read its time (seconds) and
// paused state, pause it, let it play and move it to another time; all of
// it through the time facade on the clock element's attributes.
//
// Lua owns the object (an element object hands out the same one on every
// request and holds it for as long as it lives itself). The object keeps
// ids, not element pointers, and a pointer to the element object it came
// from; that pointer is cleared by whichever of the two goes first. Once the
// element object is gone or dead, or the clock element no longer exists,
// every member raises a script error instead of touching the elements.
// The clock element is checked by its id, which never names a later
// element.
#include <lua.hpp>

#include "ui/kernel/VZKernel_Memory.h"

namespace Vuzor
{

class CElement;
class CKernel;
class CLuaObjectElement;
class CLuaState;
class CPresentation;

class CLuaTimeContext
{
public:
    static constexpr const char* CLASS_NAME = "CLuaTimeContext";
    static constexpr const char* DEAD_CLOCK = "TimeContext no longer exists";

    CLuaTimeContext(CLuaState& state, CKernel& kernel, CPresentation& presentation, CLuaObjectElement& owner);
    ~CLuaTimeContext();
    CLuaTimeContext(const CLuaTimeContext&) = delete;
    CLuaTimeContext& operator=(const CLuaTimeContext&) = delete;

    static void Collect(CLuaTimeContext* object);
    // The element object is going: the clock is no longer reachable.
    void Detach() { m_pOwner = nullptr; }
    void* GetTimeContextID() const { return m_TimeContext; }

    void Play();
    void Pause();
    float GoToTime(float seconds);
    bool get_paused();
    float get_time();
    const char* ToString();

private:
    void SetElement(CPresentation& presentation, void* id);
    // The clock element; a script error when it cannot be reached.
    CElement& Clock();

    CLuaState* m_pState;
    CKernel* m_pKernel;
    CLuaObjectElement* m_pOwner;
    void* m_Element;
    void* m_TimeContext;
    TString m_Text;
};

int OpenTimeContextClass(lua_State* L);

} // namespace Vuzor
