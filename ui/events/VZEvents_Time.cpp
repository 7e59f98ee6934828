/*
 * Computes the local time of elements that run their own clock and decides whether an element lies
 * inside its time window. Update is the entry point for one element: TransformTime loads the
 * clock's state from attributes into a temporary CTimePolicy, then IsActive tests the window
 * against the parent's time. Play, Pause, GotoTime and ResetTime do not compute a time; they leave
 * pause or reset attributes that the next TransformTime reads. A reset is used up by one update,
 * while a pause holds until it is removed.
 */
#include "ui/events/VZEvents_Time.h"

#include "ui/events/VZEvents_NodeFacade.h"

namespace Vuzor
{

namespace
{

constexpr std::uint32_t Key(int attribute)
{
    return static_cast<std::uint32_t>(attribute);
}

// Present values only, on the element itself.
bool ReadInt(const CElement& element, int attribute, std::int32_t& out)
{
    return element.Get(Key(attribute), out, GRAPH_NONE, CElement::DUMMY_ELEMENTID);
}

std::int32_t IntOr(const CElement& element, int attribute, std::int32_t absent)
{
    // Starts as the fallback, which stands if the read finds no value.
    std::int32_t value = absent;
    ReadInt(element, attribute, value);
    return value;
}

bool Present(const CElement& element, int attribute)
{
    return element.Has(Key(attribute), GRAPH_NONE, CElement::DUMMY_ELEMENTID);
}

void Store(CElement& element, int attribute, std::int32_t value)
{
    element.Set(Key(attribute), value);
}

void Drop(CElement& element, int attribute)
{
    element.Remove(Key(attribute), GRAPH_NONE);
}

// The window attributes belong to assets; other elements have none.
bool HasWindow(const CElement& element)
{
    return element.GetTypeInfo()->IsKindOf(TYPEID_ASSET);
}

} // namespace

CTimePolicy CTimePolicy::FromPlayMode(std::int32_t playMode, std::int32_t loopTime)
{
    switch (playMode)
    {
    case 1:
        return CTimePolicy(loopTime, FOREVER, false);
    case 2:
        return CTimePolicy(loopTime, FOREVER, true);
    case 3:
        // Two cycles with ping-pong make one trip forward and one back, after which the clock
        // rests at 0.
        return CTimePolicy(loopTime, 2, true);
    default:
        return CTimePolicy(loopTime, 1, false);
    }
}

void CTimePolicy::ComputeTime(const long& parentTime)
{
    // 64-bit intermediate values: a time near the end of the 32-bit range
    // plus an offset must not overflow.
    const std::int64_t t = static_cast<std::int32_t>(parentTime);
    if (m_bTimeRequested)
    {
        // Turns a requested local time into an offset from the parent time. A request for 500 at
        // parent time 2000 gives -1500, so this update yields 500 and one at 2100 yields 600,
        // before any looping.
        m_lOffset = static_cast<std::int32_t>(m_lOffset - t);
        m_bTimeRequested = false;
    }
    std::int64_t local = t + m_lOffset;
    // The clock has not reached its start yet and waits at 0.
    if (local < 0)
    {
        m_lLocalTime = 0;
        return;
    }
    // FOREVER is 0, so an endless clock has no end to be held at; a loop time of 0 has no cycles
    // to count.
    const bool bounded = m_lLoopCount != 0 && m_lLoopTime != 0;
    const std::int64_t end = static_cast<std::int64_t>(m_lLoopCount) * m_lLoopTime;
    if (bounded && local > end)
    {
        local = end;
    }
    // Has to come before the divisions below; without a cycle length the time runs on unfolded.
    if (m_lLoopTime == 0)
    {
        m_lLocalTime = static_cast<long>(static_cast<std::int32_t>(local));
        return;
    }
    // A clock played once with loop time 1000 stops at 1000. The remainder below would give 0 and
    // make it jump back to its start.
    if (!m_bPingPong && bounded && local == end)
    {
        m_lLocalTime = m_lLoopTime;
        return;
    }
    if (m_lLoopTime < 0)
    {
        // A negative cycle length from a file has no meaning; the clock
        // then runs on without cycles rather than folding by it.
        m_lLocalTime = static_cast<long>(static_cast<std::int32_t>(local));
        return;
    }
    // Odd cycles run backwards. With loop time 1000, a time of 1300 lies in cycle 1 and gives 1000
    // - 300 = 700, while 2300 lies in cycle 2 and gives 300.
    if (m_bPingPong && (local / m_lLoopTime) % 2 == 1)
    {
        m_lLocalTime = m_lLoopTime - static_cast<long>(local % m_lLoopTime);
        return;
    }
    m_lLocalTime = static_cast<long>(local % m_lLoopTime);
}

bool InternalIsTimeIndependent(const CElement& element)
{
    return element.GetTypeInfo()->IsKindOf(TYPEID_COMPONENT | TYPEID_SCENE);
}

bool CTimeFacade::IsTimeIndependent(const CElement& element)
{
    return InternalIsTimeIndependent(element);
}

bool CTimeFacade::IsPaused(const CElement& element)
{
    return Present(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID);
}

bool CTimeFacade::Update(CElement& element, const long& parentTime, const long& globalTime, long& localTime)
{
    localTime = parentTime;
    if (InternalIsTimeIndependent(element))
    {
        // An element's own clock follows the global time, not its parent's, while the window test
        // below uses the parent's time. The clock runs first, so a reset that IsActive requests on
        // entering the window shows at the next update.
        localTime = TransformTime(element, globalTime);
        Store(element, ATTRIB_TIMECONTEXT_TIME_ID, static_cast<std::int32_t>(localTime));
    }
    return IsActive(element, parentTime);
}

long CTimeFacade::TransformTime(CElement& element, const long& globalTime)
{
    long t = globalTime;
    std::int32_t offset = 0;
    // The asset's time offset seeds the clock once. After that the stored offset counts, and later
    // changes to the asset attribute no longer shift the clock.
    if (!ReadInt(element, ATTRIB_TIMECONTEXT_OFFSET_ID, offset))
    {
        offset = IntOr(element, ATTRIB_ASSET_TIMEOFFSET_ID, 0);
        Store(element, ATTRIB_TIMECONTEXT_OFFSET_ID, offset);
    }
    const std::int32_t initialPlayState = IntOr(element, ATTRIB_TIMECONTEXT_INITIALPLAYSTATE_ID, 0);
    std::int32_t pauseTime = 0;
    const bool paused = ReadInt(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID, pauseTime);
    // An element that is to start paused gets a pause at 0 on its first update. The initial state
    // is cleared along with it; otherwise the next update after Play had removed the pause would
    // pause the element again.
    if (!paused && initialPlayState == 1)
    {
        t = 0;
        Store(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID, 0);
        Store(element, ATTRIB_TIMECONTEXT_INITIALPLAYSTATE_ID, 0);
    }
    CTimePolicy policy = CTimePolicy::FromPlayMode(IntOr(element, ATTRIB_TIMECONTEXT_PLAYMODE_ID, 1),
                                                   IntOr(element, ATTRIB_TIMECONTEXT_LOOPTIME_ID, 0));
    policy.SetOffset(offset);
    if (paused)
    {
        // Asking for the same time at each update keeps the clock still while the global time
        // moves on. The offset this produces is not stored.
        policy.SetTime(pauseTime);
    }
    std::int32_t resetTime = 0;
    const bool reset = ReadInt(element, ATTRIB_TIMECONTEXT_RESETTIME_ID, resetTime);
    if (reset)
    {
        // Comes after the pause so that a pending reset wins over it. The attribute is dropped at
        // once, or the clock would be set back at each update.
        policy.SetTime(resetTime);
        Drop(element, ATTRIB_TIMECONTEXT_RESETTIME_ID);
    }
    const long result = policy.UpdateTime(t);
    // Has to follow UpdateTime: until then the policy's offset still holds the requested time, not
    // the difference from the global time that later updates need.
    if (reset)
    {
        Store(element, ATTRIB_TIMECONTEXT_OFFSET_ID, policy.GetOffset());
    }
    return result;
}

bool CTimeFacade::IsActive(CElement& element, const long& parentTime)
{
    if (!element.Boolean(Key(ATTRIB_ELEMENT_ACTIVE_ID), true, GRAPH_NONE))
    {
        return false;
    }
    if (!HasWindow(element))
    {
        return true;
    }
    bool in = true;
    std::int32_t start = 0;
    if (ReadInt(element, ATTRIB_ASSET_TIMEOFFSET_ID, start) && parentTime < start)
    {
        in = false;
    }
    std::int32_t duration = 0;
    // Both ends belong to the window: with start 1000 and duration 500, times 1000 to 1500 are
    // inside and 1501 is outside. Without a duration the window has no end. The sum is made in 64
    // bits so that it cannot overflow.
    if (in && ReadInt(element, ATTRIB_ASSET_DURATION_ID, duration) &&
        static_cast<std::int64_t>(parentTime) > static_cast<std::int64_t>(start) + duration)
    {
        in = false;
    }
    // A missing attribute counts as active, so an element first seen inside its window causes no
    // change and no reset. The steps below run only when the state flips.
    if (in == element.Boolean(Key(ATTRIB_ASSET_TIMEACTIVE_ID), true, GRAPH_NONE))
    {
        return in;
    }
    if (in)
    {
        Drop(element, ATTRIB_ASSET_TIMEACTIVE_ID);
        ResetTime(element, parentTime);
    }
    else
    {
        element.Set(Key(ATTRIB_ASSET_TIMEACTIVE_ID), false);
    }
    // The time-active attribute is not among the pairs in s_NodeAttributes, so the triggers
    // registered from that table do not react to it and this call is made directly.
    ClearGActive(element);
    return in;
}

void CTimeFacade::Play(CElement& element)
{
    std::int32_t pauseTime = 0;
    if (InternalIsTimeIndependent(element) && ReadInt(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID, pauseTime))
    {
        Drop(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID);
        // The pause time becomes a reset request, so a clock paused at 700 goes on from 700
        // however long the pause lasted. A clock that is not paused is left alone.
        Store(element, ATTRIB_TIMECONTEXT_RESETTIME_ID, pauseTime);
    }
}

void CTimeFacade::Pause(CElement& element)
{
    if (!InternalIsTimeIndependent(element) || Present(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID))
    {
        return;
    }
    std::int32_t at = 0;
    // A jump not yet taken up by an update wins over the last computed time: going to 500 and then
    // pausing before the next update pauses at 500. Dropping the request keeps it from overriding
    // the pause.
    if (ReadInt(element, ATTRIB_TIMECONTEXT_RESETTIME_ID, at))
    {
        Drop(element, ATTRIB_TIMECONTEXT_RESETTIME_ID);
    }
    else
    {
        // A clock never updated has no time yet: it pauses at 0.
        at = IntOr(element, ATTRIB_TIMECONTEXT_TIME_ID, 0);
    }
    Store(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID, at);
}

void CTimeFacade::GotoTime(CElement& element, const long& time)
{
    if (InternalIsTimeIndependent(element))
    {
        const bool paused = Present(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID);
        // A paused clock has its pause point moved and stays paused; a running one gets a reset
        // request and runs on from there.
        Store(element, paused ? ATTRIB_TIMECONTEXT_PAUSETIME_ID : ATTRIB_TIMECONTEXT_RESETTIME_ID,
              static_cast<std::int32_t>(time));
    }
}

void CTimeFacade::ResetTime(CElement& element, const long&)
{
    if (InternalIsTimeIndependent(element))
    {
        Store(element, ATTRIB_TIMECONTEXT_RESETTIME_ID, 0);
        Drop(element, ATTRIB_TIMECONTEXT_PAUSETIME_ID);
    }
}

void CTimeFacade::SetActiveToDefault(CElement& element)
{
    // An existing value is kept, including a false that IsActive stored for an element outside its
    // window.
    if (HasWindow(element) && !Present(element, ATTRIB_ASSET_TIMEACTIVE_ID))
    {
        element.Set(Key(ATTRIB_ASSET_TIMEACTIVE_ID), true);
    }
}

} // namespace Vuzor
