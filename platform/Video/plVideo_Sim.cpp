#include "platform/Video/plVideo_Sim.h"

#include "platform/Video/plVideo_Backend.h"

namespace pl
{

// Tests ask for retraces when they want them, and read what is shown through
// viIsScreenBlack and viGetShownFrameBuffer.
void viBackendBeforeRetrace() {}
void viBackendAfterRetrace(std::uint32_t, const void*, bool) {}

} // namespace pl
