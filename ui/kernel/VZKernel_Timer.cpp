/*
 * Measures time with a single stored float, which Start, Stop and Reset switch between a clock
 * reading and a length in seconds.
 */
#include "ui/kernel/VZKernel_Timer.h"

#include "scenegraph/system/NiSystem_Time.h"

namespace Vuzor
{

CTimer::CTimer() : m_fTime(NiGetCurrentTimeInSec()) {}

void CTimer::Start()
{
    if (!m_bRunning)
    {
        // Overwrites the last result, so a restarted timer does not resume it.
        m_fTime = NiGetCurrentTimeInSec();
        m_bRunning = true;
    }
}

void CTimer::Stop()
{
    if (m_bRunning)
    {
        m_fTime = NiGetCurrentTimeInSec() - m_fTime;
        m_bRunning = false;
    }
}

void CTimer::Reset()
{
    m_fTime = m_bRunning ? NiGetCurrentTimeInSec() : 0.0f;
}

float CTimer::Seconds() const
{
    return m_bRunning ? NiGetCurrentTimeInSec() - m_fTime : m_fTime;
}

std::int32_t CTimer::GetTime()
{
    return static_cast<std::int32_t>(1000.0f * Seconds());
}

std::uint64_t CTimer::ElapsedMicroSecs()
{
    const float s = Seconds();
    // Converting a negative float to an unsigned integer is undefined, hence the zero.
    return s > 0.0f ? static_cast<std::uint64_t>(1000000.0f * s) : 0u;
}

} // namespace Vuzor
