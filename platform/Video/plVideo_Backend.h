#pragma once
// What the shared video interface asks of the backend at each retrace.
// Included by the backends only.
#include <cstdint>

namespace pl
{

// Before the retrace: wait for it, where the backend has a clock to follow.
void viBackendBeforeRetrace();
// After it: what the television now shows (xfb null before the first frame
// buffer), and the retrace's number.
void viBackendAfterRetrace(std::uint32_t retraceCount, const void* xfb, bool black);

} // namespace pl
