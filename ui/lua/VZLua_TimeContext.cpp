/*
 * Gives scripts a clock object tied to the kernel element that supplies its time. Construction
 * walks from the owner's element towards the root and stores the id of the clock it settles on.
 * The script members later turn that id back into an element through Clock, which raises a script
 * error if it can't, then go through the time facade or read the attributes. Times are whole
 * milliseconds on the element and float seconds in scripts.
 */
#include "ui/lua/VZLua_TimeContext.h"

#include <cstdint>
#include <cstdio>

#include "platform/Numbers/plNumbers_Whole.h"
#include "ui/events/VZEvents_Time.h"
#include "ui/kernel/VZKernel_Kernel.h"
#include "ui/lua/VZLua_ObjectElement.h"
#include "ui/lua/VZLua_State.h"

// Generated from VZLua_TimeContext.pkg.
int tolua_TimeContext_open(lua_State* L);

namespace Vuzor
{

CLuaTimeContext::CLuaTimeContext(CLuaState& state, CKernel& kernel, CPresentation& presentation,
                                 CLuaObjectElement& owner)
    : m_pState(&state), m_pKernel(&kernel), m_pOwner(&owner), m_Element(owner.GetID()),
      m_TimeContext(owner.GetID())
{
    SetElement(presentation, m_Element);
}

CLuaTimeContext::~CLuaTimeContext()
{
    // The pointer is null if the owner detached first; otherwise the owner must drop its pointer
    // to this object before the memory goes.
    if (m_pOwner != nullptr)
    {
        m_pOwner->ForgetTimeContext();
    }
}

void CLuaTimeContext::Collect(CLuaTimeContext* object)
{
    if (object != nullptr)
    {
        object->~CLuaTimeContext();
        GetGlobalMemoryManager().Free(object, 0);
    }
}

void CLuaTimeContext::SetElement(CPresentation& presentation, void* id)
{
    m_Element = id;
    void* const root = presentation.GetRoot();
    void* at = id;
    while (at != root)
    {
        // A broken parent chain, or an id the kernel no longer has, falls back to the root. The
        // root also ends the walk without being tested for time independence.
        if (at == ID_NONE || !m_pKernel->HasElement(at))
        {
            at = root;
            break;
        }
        CElement& element = *m_pKernel->GetElement(at);
        if (CTimeFacade::IsTimeIndependent(element))
        {
            break;
        }
        CElement* parent = element.GetParent();
        at = parent != nullptr ? parent->GetID() : ID_NONE;
    }
    m_TimeContext = at;
}

CElement& CLuaTimeContext::Clock()
{
    if (m_pOwner == nullptr || m_pOwner->IsDead() || !m_pKernel->HasElement(m_TimeContext))
    {
        m_pState->SetError(DEAD_CLOCK);
    }
    return *m_pKernel->GetElement(m_TimeContext);
}

void CLuaTimeContext::Play()
{
    CTimeFacade::Play(Clock());
}

void CLuaTimeContext::Pause()
{
    CTimeFacade::Pause(Clock());
}

float CLuaTimeContext::GoToTime(float seconds)
{
    // Fetched before any conversion, so an unreachable clock raises its error first.
    CElement& clock = Clock();
    // Single precision throughout, truncated toward zero; a time beyond the
    // clock's 32 bits of milliseconds stops at its end, and not-a-number
    // goes to the start.
    const float milliseconds = seconds * 1000.0f;
    // 1.2345 seconds becomes 1234 ms; 3000000 seconds would be 3000000000 ms and stops at
    // 2147483647. The caller still gets back the seconds it passed, not the limited time.
    const long time = static_cast<long>(pl::saturatedWholeNumber<std::int32_t>(milliseconds, 0));
    CTimeFacade::GotoTime(clock, time);
    return seconds;
}

// Attribute indices are per type: only a clock of the time-context kind
// holds "time" and "pausetime" at theirs. Any other clock (a root of
// another kind) and a clock without a "time" read 0, playing.
bool CLuaTimeContext::get_paused()
{
    CElement& clock = Clock();
    return clock.GetTypeInfo()->IsKindOf(TYPEID_TIMECONTEXT) && CTimeFacade::IsPaused(clock);
}

float CLuaTimeContext::get_time()
{
    CElement& clock = Clock();
    const std::int32_t milliseconds = clock.GetTypeInfo()->IsKindOf(TYPEID_TIMECONTEXT)
                                          ? clock.Int32(ATTRIB_TIMECONTEXT_TIME_ID, 0, GRAPH_NONE)
                                          : 0;
    // A float holds whole numbers exactly only up to 16777216, so beyond about 4.6 hours single
    // milliseconds start to be lost.
    return static_cast<float>(milliseconds) / 1000.0f;
}

const char* CLuaTimeContext::ToString()
{
    const float seconds = get_time();
    const bool paused = get_paused();
    char text[64];
    std::snprintf(text, sizeof text, "%1.3f", static_cast<double>(seconds));
    m_Text = "TimeContext";
    m_Text += ": time: ";
    m_Text += text;
    m_Text += paused ? ", paused: TRUE" : ", paused: FALSE";
    // Points into m_Text, so it holds only until the next ToString or the end of this object.
    return m_Text.c_str();
}

int OpenTimeContextClass(lua_State* L)
{
    tolua_TimeContext_open(L);
    WithdrawDelete(L, "TimeContext");
    return 0;
}

} // namespace Vuzor
