// Fuzz target: a display list of arbitrary bytes, replayed under a vertex
// descriptor and formats chosen by the input's first four bytes. A list that
// does not decode says what and where; a replayed one leaves no primitive
// open.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Graphics/plGraphics_DisplayList.h"
#include "platform/Graphics/plGraphics_Sim.h"
#include "platform/Graphics/plGraphics_State.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    pl::gxResetState();
    // Two bits of descriptor and three of type for position, normal,
    // colour and the first texture coordinate, on both vertex formats.
    const std::uint32_t attrs[4] = {pl::GX_VA_POS, pl::GX_VA_NRM, pl::GX_VA_CLR0, pl::GX_VA_TEX0};
    for (int i = 0; i < 4; ++i)
    {
        pl::gxSetVtxDesc(attrs[i], data[i] & 3u);
        for (std::uint32_t format = 0; format < 2; ++format)
            pl::gxSetVtxAttrFmt(format, attrs[i], (data[i] >> 2) & 1u, (data[i] >> 3) % 6u, data[i] >> 6);
    }
    std::string error;
    const bool ok = pl::gxReplayDisplayList(data + 4, static_cast<std::uint32_t>(size - 4), &error);
    if (ok != error.empty())
        std::abort();
    const std::uint32_t errors = pl::gxGetErrorCount();
    pl::gxBegin(pl::GX_POINTS, 0, 0);
    pl::gxEnd();
    if (pl::gxGetErrorCount() != errors)
        std::abort(); // a primitive was left open
    return 0;
}
