#pragma once
// Between the graphics state both backends share and the backend that takes
// the primitives: what the shared part hands over, and what it keeps for the
// sim backend's controls. Included by the backends only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/Graphics/plGraphics_State.h"

namespace pl
{

// One vertex as the processor fetched it. x, y, z, s and t are the position's
// and first texture coordinate's values as sent (integers, before the
// format's fraction); the rest is what the rasteriser works from, with
// indexed attributes read from their arrays and the fraction applied.
struct GxVertex
{
    std::int32_t x = 0, y = 0, z = 0;
    std::int32_t s = 0, t = 0;
    float position[3] = {};
    float normal[3] = {};
    float binormal[3] = {};
    float tangent[3] = {};
    GxColor color[2] = {{255, 255, 255, 255}, {255, 255, 255, 255}};
    float texCoord[GX_TEXCOORDS][2] = {};
    // The position-normal matrix slot and each texture coordinate's matrix:
    // the current ones unless the vertex sends its own.
    std::uint8_t posMatrix = 0;
    std::uint8_t texMatrix[GX_TEXCOORDS] = {};
};

// One primitive, with the state it was drawn in.
struct GxDraw
{
    std::uint32_t primitive = 0;
    std::uint32_t vtxFormat = 0;
    std::vector<GxVertex> vertices;
    GxState state;
};

// One argument of a recorded call.
struct GxCallArg
{
    enum Kind : std::uint8_t
    {
        INTEGER,
        REAL,
        POINTER,
    };
    Kind kind = INTEGER;
    std::int64_t integer = 0;
    double real = 0.0;
    const void* pointer = nullptr;

    GxCallArg() = default;
    GxCallArg(bool v) : integer(v ? 1 : 0) {}
    GxCallArg(std::int32_t v) : integer(v) {}
    GxCallArg(std::uint32_t v) : integer(v) {}
    GxCallArg(float v) : kind(REAL), real(v) {}
    GxCallArg(double v) : kind(REAL), real(v) {}
    GxCallArg(const void* v) : kind(POINTER), pointer(v) {}
};

// A call as the backend receives it: its name as the library spells it and
// its arguments (matrices and arrays spread out value by value).
struct GxCall
{
    static constexpr std::uint32_t MAX_ARGS = 20;
    const char* name = "";
    std::uint32_t count = 0;
    GxCallArg args[MAX_ARGS];
};

// The vertex fetch (plGraphics_RasterFetch.cpp): a new vertex with the
// current matrices, and one datum of attr put into it. part is which of the
// normal, binormal and tangent a normal datum is (0 to 2). Direct values are
// numbers of type as sent; an indexed datum (indexed true, values[0] the
// index) is read from the attribute's array, in the host's byte order as
// the renderers fill them (a packed RGBA8 colour is a 32-bit word with red
// in the high byte); an index into an array that is not set reads zeros.
GxVertex gxNewVertex(const GxState& state);
void gxFetchDatum(GxVertex& vertex, const GxState& state, std::uint32_t vtxFormat, std::uint32_t attr,
                  std::uint32_t part, bool indexed, const double* values, std::uint32_t count,
                  std::uint32_t type);

// The rasteriser (plGraphics_Raster.cpp): draws a primitive into the embedded
// frame buffer (gxEfb). Drawing may be deferred; gxEfb() finishes it first.
void gxRasterDraw(const GxDraw& draw);
// A draw the processor is held from, which gxRasterDraw is to take later in
// the order of these calls: its vertices may be transformed and lit in the
// background meanwhile. The draw stays as it is until then, or until
// gxRasterForgetAhead, which must come before held draws are dropped.
void gxRasterAhead(const GxDraw& draw);
void gxRasterForgetAhead();
// Worker threads the rasteriser uses (0: the host's setting, else as many as
// the cores the process may run on, at most 8; hostRasterThreads). The bytes
// drawn do not depend on it.
void gxRasterSetThreads(std::uint32_t threads);

// Display copies held back, for a host that shows no window: a copy then
// keeps the frame buffer's colours and the state it was issued with, and
// turns them into the video's pixels only when gxResolveDisplayCopy is
// called for its buffer, before the video reads it; a run that nobody
// watches converts only the frames whose pictures it keeps. The pixels are
// the same either way. Off (each copy converted at once) until turned on;
// turning it off drops what is held. Only the graphics processor may write
// a held buffer: bytes written into it by the program itself would be
// replaced by the held copy when it is resolved.
void gxHoldDisplayCopies(bool on);
void gxResolveDisplayCopy(const void* xfb);

// Each backend: takes a primitive that gxEnd closed.
void gxBackendDraw(GxDraw&& draw);
// What a backend calls to draw a primitive: drawn when the processor gets to
// it, in order with the copies around it (a copy held at a break point does
// not see what was drawn after it). A draw the processor takes at once is
// drawn from draw itself, which keeps its vertices; one it is held from is
// taken (draw's vertices are then moved from).
void gxQueueRasterDraw(GxDraw&& draw);
// Each backend: takes every call, in order.
void gxBackendCall(const GxCall& call);
// Each backend: whether it keeps what gxBackendCall takes. A backend that
// does not is not handed the vertex calls, the most frequent of all.
bool gxBackendKeepsCalls();

// Between the shared sources: the state record to write, a call that stays
// on the processor's side (recorded only) and a command (recorded, then
// queued in the FIFO, taking bytes of it; what it does at the processor
// runs when the processor gets to it), and a call the library would not take.
GxState& gxWritableState();
GxCall gxMakeCall(const char* name, std::initializer_list<GxCallArg> args);
// Appends values (a matrix, row by row) to a call's arguments.
void gxAppendArgs(GxCall& call, const float* values, std::uint32_t count);
void gxRecordCall(const GxCall& call);
void gxIssueCall(const GxCall& call, std::uint32_t bytes, std::function<void()> atProcessor = {});
void gxRecord(const char* name, std::initializer_list<GxCallArg> args);
void gxCommand(const char* name, std::initializer_list<GxCallArg> args, std::uint32_t bytes = 5,
               std::function<void()> atProcessor = {});
void gxCountError();
// The bytes of one immediate vertex datum: into the open display list, or
// into the FIFO.
void gxEmitBytes(const std::uint8_t* bytes, std::uint32_t count);
// The FIFO and processor, back to power-on (part of gxSharedReset).
void gxFifoReset();

// The processor held still (true) or running again; commands queued and not
// yet run; the break-point callback.
void gxSharedStallProcessor(bool stalled);
std::uint32_t gxSharedQueuedCommands();
// Vertices the records of drawn primitives kept room for, for the next ones.
std::size_t gxSharedSpareVertexRoom();
GxBreakPointCallback gxSharedBreakPointCallback();

// Shared part: calls the library would not take (see plGraphics_Sim.h), and
// back to the power-on state with no primitive open.
std::uint32_t gxSharedErrorCount();
void gxSharedReset();

} // namespace pl
