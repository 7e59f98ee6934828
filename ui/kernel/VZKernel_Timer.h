#pragma once
// A stopwatch on the scene graph's clock (seconds as a float). While it
// runs it holds its start time, while stopped the seconds it measured.
#include <cstdint>

namespace Vuzor
{

class CTimerBase
{
public:
    virtual ~CTimerBase() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void Reset() = 0;
    virtual std::int32_t GetTime() = 0;
    virtual std::uint64_t ElapsedMicroSecs() = 0;
};

class CTimer : public CTimerBase
{
public:
    CTimer();
    void Start() override;
    void Stop() override;
    // A running timer restarts from zero; a stopped one reads zero.
    void Reset() override;
    // Milliseconds, truncated.
    std::int32_t GetTime() override;
    std::uint64_t ElapsedMicroSecs() override;

private:
    float Seconds() const;

    bool m_bRunning = false;
    float m_fTime;
};

} // namespace Vuzor
