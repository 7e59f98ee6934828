#pragma once
// The engine's clock.
//
// Times are held in counter units: 1/1024 of a tick of the console's time
// base (which runs at a quarter of the bus clock). Conversions keep whole
// ticks, so every span made by toCounter is a multiple of 1024.
//
// The static part is the frame clock: the counter runs from zero at
// initialise(), frameStart() marks the start of each frame and isFrameUp()
// says when the nominal frame time, less a safety margin, has passed.
// A kTimer object is a deadline: prime it with a span, then test timeUp().
#include <cstdint>

class kTimer
{
public:
    // The nominal frame and its safety margin set by initialise().
    static constexpr double DEFAULT_FRAME_SECONDS = 1.0 / 60.0;
    static constexpr double DEFAULT_MARGIN_SECONDS = 0.001;

    // The console's time base now, in ticks.
    static std::uint64_t getSystemTimer();
    // Ticks of the time base per second.
    static std::uint64_t getTimeBaseFrequency();
    // Counter units since initialise().
    static std::uint64_t getCounter();
    // seconds as whole time-base ticks (fraction dropped), times 1024. A
    // negative or not-a-number span is 0; a span too long for the counter
    // is the largest whole-tick span it can hold.
    static std::uint64_t toCounter(double seconds);
    // The whole ticks of counter (low 10 bits dropped), in seconds.
    static double toTime(std::uint64_t counter);

    // Starts the counter at zero, sets the default frame time and starts a
    // frame.
    static void initialise();
    static void setFrameTime(double frameSeconds, double marginSeconds);
    static void frameStart();
    // True once the frame time less the margin has passed since frameStart().
    static bool isFrameUp();
    // The timer owns nothing.
    static void destroy() {}

    static std::uint64_t getFrameTime() { return s_frameTime; }
    static std::uint64_t getUpBuffer() { return s_upBuffer; }
    static std::uint64_t getFrameStartCounter() { return s_frameStart; }

    kTimer() = default;

    // deadline = now + span (counter units).
    void prime(std::uint64_t span);
    bool timeUp() const;
    // deadline - now; wraps to a huge value once the deadline has passed, so
    // test timeUp() first.
    std::uint64_t remaining() const;
    std::uint64_t getDeadline() const { return m_deadline; }

private:
    static std::uint64_t s_startCounter;
    static std::uint64_t s_frameTime;
    static std::uint64_t s_upBuffer;
    static std::uint64_t s_frameStart;

    std::uint64_t m_deadline = 0;
};
