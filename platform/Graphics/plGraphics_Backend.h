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

// Each backend: takes a primitive that gxEnd closed.
void gxBackendDraw(GxDraw&& draw);
// Each backend: takes every call, in order.
void gxBackendCall(const GxCall& call);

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
GxBreakPointCallback gxSharedBreakPointCallback();

// Shared part: calls the library would not take (see plGraphics_Sim.h), and
// back to the power-on state with no primitive open.
std::uint32_t gxSharedErrorCount();
void gxSharedReset();

} // namespace pl
