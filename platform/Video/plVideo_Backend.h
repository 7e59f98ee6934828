#pragma once
// The video interface's registers, shared between the interface and the sim
// backend's view of them, and what the shared interface asks of the backend
// at each retrace. Included by the backends only.
#include <cstdint>

#include "platform/Video/plVideo_Interface.h"

namespace pl
{

struct ViRegisters
{
    bool black = false;
    const void* xfb = nullptr;
};

struct ViState
{
    ViRegisters shadow;    // what was set
    ViRegisters committed; // what was flushed, shown from the next retrace
    ViRegisters shown;     // what the television shows
    std::uint32_t retraces = 0;
    ViRetraceCallback pre = nullptr;
    ViRetraceCallback post = nullptr;
    std::int32_t tvFormat = VI_TVFORMAT_NTSC;
    GxRenderMode mode;
    std::uint32_t dtvStatus = 0;
    std::uint32_t timingTest = 0;
    // The virtual clock, in time-base ticks since the first retrace's
    // period began.
    std::uint64_t clock = 0;
};
ViState& viState();

// One retrace: the field changes, with the callbacks around it.
void viRetrace();
// The virtual clock's period, in time-base ticks.
std::uint64_t viRetracePeriod();

// Before the retrace: wait for it, where the backend has a clock to follow.
void viBackendBeforeRetrace();
// After it: what the television now shows (xfb null before the first frame
// buffer), and the retrace's number.
void viBackendAfterRetrace(std::uint32_t retraceCount, const void* xfb, bool black);

} // namespace pl
