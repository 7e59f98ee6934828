#pragma once
// Time in a presentation: integer milliseconds. Every element may carry a
// window in its parent's time ("timeoffset", "duration"); scenes and
// components (and their subtypes) also run a clock of their own, driven by
// the global time and shaped by their play attributes. Everything lives in
// the element's attributes, so scripts, events and the loader see the same
// values and attribute triggers fire on every change.
#include <cstdint>

#include "ui/kernel/VZKernel_Element.h"

namespace Vuzor
{

// Turns a parent time into a local time for one update.
class CTimePolicy
{
public:
    static constexpr std::int32_t FOREVER = 0;

    CTimePolicy(const long& loopTime, long loopCount, bool pingPong)
        : m_lLoopTime(static_cast<std::int32_t>(loopTime)),
          m_lLoopCount(static_cast<std::int32_t>(loopCount)), m_bPingPong(pingPong)
    {
    }
    // The policy of a "playmode" value (any unknown value plays once).
    static CTimePolicy FromPlayMode(std::int32_t playMode, std::int32_t loopTime);

    void SetTime(const long& time)
    {
        m_lOffset = static_cast<std::int32_t>(time);
        m_bTimeRequested = true;
    }
    const long& UpdateTime(const long& parentTime)
    {
        ComputeTime(parentTime);
        return m_lLocalTime;
    }
    void ComputeTime(const long& parentTime);

    void SetOffset(std::int32_t offset) { m_lOffset = offset; }
    std::int32_t GetOffset() const { return m_lOffset; }

private:
    std::int32_t m_lLoopTime;
    std::int32_t m_lLoopCount;
    bool m_bPingPong;
    std::int32_t m_lOffset = 0;
    bool m_bTimeRequested = false;
    long m_lLocalTime = 0;
};

class CTimeFacade
{
public:
    // Forwards the parent time, or the element's own clock, to localTime;
    // false when the element is outside its window (its children are then
    // not visited).
    static bool Update(CElement& element, const long& parentTime, const long& globalTime, long& localTime);
    static long TransformTime(CElement& element, const long& globalTime);
    static bool IsActive(CElement& element, const long& parentTime);

    static void Play(CElement& element);
    static void Pause(CElement& element);
    static void GotoTime(CElement& element, const long& time);
    // The clock restarts at 0 and runs; time does not enter the result.
    static void ResetTime(CElement& element, const long& time);
    static void SetActiveToDefault(CElement& element);
    static bool IsTimeIndependent(const CElement& element);
    static bool IsPaused(const CElement& element);
};

bool InternalIsTimeIndependent(const CElement& element);

} // namespace Vuzor
