#pragma once
// The sim backend's graphics recorder: every call in order, as text, and the
// primitives drawn between gxBegin and gxEnd together with the state in
// force, so tests can see what was drawn and that the state was put back
// afterwards; and a hold on the processor.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"

namespace pl
{

// Primitives drawn since the last reset (a primitive is recorded when gxEnd
// closes it). Vertices beyond the count gxBegin announced are dropped and
// counted as errors, as are gxEnd without gxBegin and short primitives.
const std::vector<GxDraw>& gxGetDraws();
// Whether recorded primitives are also drawn into the embedded frame buffer
// (gxEfb); off at start, so that tests which only look at the calls do not
// pay for the pixels. gxResetState leaves it as it is.
void gxSimRasterise(bool on);
std::uint32_t gxGetErrorCount();
void gxClearDraws();

// Whether every call is kept in the call log (on at start). A test that
// plays the game for thousands of frames and reads no call log turns it
// off: formatting each call of each frame costs more than playing it.
// gxResetState leaves it as it is.
void gxSimKeepCallLog(bool on);

// Every call since the last reset or clear, as "GXSetZMode(1, 3, 0)": the
// library's name, then the arguments: integers in decimal, reals as the
// shortest form printf's %g gives, pointers as "0x" and hex digits or
// "null"; matrices value by value, row by row.
const std::vector<std::string>& gxGetCallLog();
void gxClearCallLog();
// The text one call is logged as.
std::string gxFormatCall(const GxCall& call);

// The power-on state, no draws, no errors, empty log, the processor running.
void gxResetState();

// Holds the processor still: commands queue up in the FIFO until released.
void gxSimStallProcessor(bool stalled);
// Commands queued and not yet run.
std::uint32_t gxSimQueuedCommands();
// Vertices the records of primitives the processor has drawn keep room for,
// which the primitives built next take instead of fresh room.
std::size_t gxSimSpareVertexRoom();

GxBreakPointCallback gxGetBreakPointCallback();

} // namespace pl
