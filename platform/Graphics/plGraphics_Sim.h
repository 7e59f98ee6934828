#pragma once
// The sim backend's graphics recorder: primitives drawn between gxBegin and
// gxEnd are recorded together with the state in force, so tests can see
// what was drawn and that the state was put back afterwards.
#include <cstdint>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"

namespace pl
{

// Primitives drawn since the last reset (a primitive is recorded when gxEnd
// closes it). Vertices beyond the count gxBegin announced are dropped and
// counted as errors, as are gxEnd without gxBegin and short primitives.
const std::vector<GxDraw>& gxGetDraws();
std::uint32_t gxGetErrorCount();
void gxClearDraws();
// The power-on state, no draws, no errors.
void gxResetState();

GxBreakPointCallback gxGetBreakPointCallback();

} // namespace pl
