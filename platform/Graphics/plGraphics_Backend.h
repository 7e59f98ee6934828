#pragma once
// Between the graphics state both backends share and the backend that takes
// the primitives: what the shared part hands over, and what it keeps for the
// sim backend's controls. Included by the backends only.
#include <cstdint>
#include <vector>

#include "platform/Graphics/plGraphics_State.h"

namespace pl
{

struct GxVertex
{
    std::int32_t x = 0, y = 0, z = 0;
    std::int32_t s = 0, t = 0;
};

// One primitive, with the state it was drawn in.
struct GxDraw
{
    std::uint32_t primitive = 0;
    std::uint32_t vtxFormat = 0;
    std::vector<GxVertex> vertices;
    GxState state;
};

// Each backend: takes a primitive that gxEnd closed.
void gxBackendDraw(GxDraw&& draw);

// Shared part: calls the library would not take (see plGraphics_Sim.h), and
// back to the power-on state with no primitive open.
std::uint32_t gxSharedErrorCount();
void gxSharedReset();

} // namespace pl
