// The command FIFO and the processor that runs it, display lists, immediate
// vertices and the copies that happen at the processor.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Copy.h"
#include "platform/Graphics/plGraphics_DisplayList.h"
#include "platform/System/plSystem_Interrupts.h"

namespace pl
{

namespace
{
// A display copy held back: the frame buffer's colours in its source
// rectangle as the copy found them and the state it was issued with, for
// one external frame buffer.
struct HeldCopy
{
    const void* xfb = nullptr;
    std::shared_ptr<const GxState> state;
    GxEfb pixels;
};
bool g_holdCopies = false;
// At most one held copy per frame buffer (a game shows two in turn); the
// records are reused, so a held copy costs one copy of the colours.
std::vector<std::unique_ptr<HeldCopy>> g_held;

HeldCopy& heldFor(const void* xfb)
{
    for (auto& h : g_held)
        if (h->xfb == xfb)
            return *h;
    for (auto& h : g_held)
        if (!h->xfb)
            return *h;
    g_held.push_back(std::make_unique<HeldCopy>());
    g_held.back()->pixels.depth.clear(); // the display copy reads colours only
    return *g_held.back();
}
} // namespace

namespace
{
// One entry in the FIFO: where its bytes end (counted from the FIFO's
// start, never wrapped) and what it does at the processor, if anything.
// Commands that do nothing there (vertex data above all, a few bytes each)
// follow one another in runs: an entry for a run stands for as many
// commands as it has pieces, whose sizes the processor keeps in order.
struct FifoEntry
{
    std::uint64_t end = 0;
    std::unique_ptr<std::function<void()>> atProcessor;
    // Or the primitive it draws.
    std::unique_ptr<GxDraw> draw;
    // The commands of a run (0: the entry is one command).
    std::uint32_t pieces = 0;
};

// Records of drawn primitives, for the next ones to be held in: a frame
// holds a few dozen at a time, each with a state record of kilobytes.
// Their vertices' room is kept too (a held frame holds all of it at once
// anyway), and handed to the primitive being built in exchange for its
// own, so that a frame's primitives do not each take fresh room from the
// heap; no more records are kept than a frame needs.
std::vector<std::unique_ptr<GxDraw>> g_spareDraws;
constexpr std::size_t SPARE_DRAWS = 64;

// What waits for the processor, oldest first. A frame held at a break point
// queues thousands of commands: the ring keeps its room for the next frame
// instead of giving it back and taking it again as a queue of blocks would.
template <typename T>
class Ring
{
public:
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    T& front() { return m_slots[m_head]; }
    T& back() { return m_slots[(m_head + m_count - 1) & (m_slots.size() - 1)]; }
    void pop_front(std::size_t n = 1)
    {
        for (std::size_t i = 0; i < n; ++i)
        {
            m_slots[m_head] = T();
            m_head = (m_head + 1) & (m_slots.size() - 1);
        }
        m_count -= n;
    }
    void push_back(T&& item)
    {
        if (m_count == m_slots.size())
            grow();
        m_slots[(m_head + m_count) & (m_slots.size() - 1)] = std::move(item);
        ++m_count;
    }
    void clear()
    {
        pop_front(m_count);
        m_head = 0;
    }

private:
    // Twice the room (a power of two, so that a position wraps with a mask),
    // the items in order from the start.
    void grow()
    {
        std::vector<T> bigger(std::max<std::size_t>(64, 2 * m_slots.size()));
        for (std::size_t i = 0; i < m_count; ++i)
            bigger[i] = std::move(m_slots[(m_head + i) & (m_slots.size() - 1)]);
        m_slots.swap(bigger);
        m_head = 0;
    }

    std::vector<T> m_slots;
    std::size_t m_head = 0, m_count = 0;
};

// The largest command a run takes (a piece's size is a byte).
constexpr std::uint32_t MAX_PIECE = 255;

struct Processor
{
    GxFifoObj fifo;
    Ring<FifoEntry> queued;
    Ring<std::uint8_t> pieceSizes; // the runs' pieces, in order
    std::size_t commands = 0;      // queued, a run's pieces each
    std::uint64_t read = 0;  // bytes the processor has run
    std::uint64_t write = 0; // bytes written
    bool breakPointArmed = false;
    std::uint64_t breakPoint = 0;
    bool breakPointReached = false;
    bool stalled = false; // a test holds the processor
    std::uint16_t drawSync = 0;
    GxBreakPointCallback breakPointCallback = nullptr;
};
Processor g_gp;

struct DisplayList
{
    bool open = false;
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    std::uint32_t used = 0;
    bool overflow = false;
};
DisplayList g_list;

// The primitive being built between gxBegin and gxEnd.
bool g_inPrimitive = false;
GxDraw g_current;
std::uint16_t g_expected = 0;

void breakPointInterrupt(void*)
{
    if (g_gp.breakPointCallback)
        g_gp.breakPointCallback();
}

bool heldAtBreakPoint(std::uint64_t position)
{
    return g_gp.breakPointArmed && position >= g_gp.breakPoint;
}

// Runs what it can; answers whether it ran anything.
bool runProcessor()
{
    bool ran = false;
    while (!g_gp.stalled && !g_gp.queued.empty() && !heldAtBreakPoint(g_gp.read))
    {
        ran = true;
        FifoEntry& run = g_gp.queued.front();
        if (run.pieces)
        {
            // A run: each piece that starts before the break point, all of
            // them when the break point lies beyond the run (at its end, a
            // last piece of no bytes starts there).
            if (!g_gp.breakPointArmed || g_gp.breakPoint > run.end)
            {
                g_gp.read = run.end;
                g_gp.pieceSizes.pop_front(run.pieces);
                g_gp.commands -= run.pieces;
                g_gp.queued.pop_front();
                continue;
            }
            while (run.pieces && !heldAtBreakPoint(g_gp.read))
            {
                g_gp.read += g_gp.pieceSizes.front();
                g_gp.pieceSizes.pop_front();
                --run.pieces;
                --g_gp.commands;
            }
            if (!run.pieces)
                g_gp.queued.pop_front();
            continue;
        }
        FifoEntry entry = std::move(run);
        g_gp.queued.pop_front();
        --g_gp.commands;
        g_gp.read = entry.end;
        if (entry.atProcessor)
            (*entry.atProcessor)();
        if (entry.draw)
        {
            gxRasterDraw(*entry.draw);
            if (g_spareDraws.size() < SPARE_DRAWS)
            {
                entry.draw->vertices.clear();
                g_spareDraws.push_back(std::move(entry.draw));
            }
        }
    }
    if (!g_gp.stalled && heldAtBreakPoint(g_gp.read) && !g_gp.breakPointReached)
    {
        g_gp.breakPointReached = true;
        raiseInterrupt(&breakPointInterrupt, nullptr);
    }
    return ran;
}

bool processorStep()
{
    return runProcessor();
}

bool processorIdle(void*)
{
    return g_gp.queued.empty();
}

void* fifoPointer(std::uint64_t position)
{
    if (!g_gp.fifo.base || g_gp.fifo.size == 0)
        return nullptr;
    return static_cast<std::uint8_t*>(g_gp.fifo.base) + position % g_gp.fifo.size;
}

bool roomFor(void* bytes)
{
    return g_gp.write + *static_cast<std::uint32_t*>(bytes) - g_gp.read <= g_gp.fifo.size;
}

// A full FIFO stalls the writer until the processor makes room, which may
// take the interrupts that release a break point. When nothing can
// (interrupts are masked, or a test holds the processor) the command is
// kept all the same and the overrun counted.
void waitForRoom(std::uint32_t bytes)
{
    if (g_gp.fifo.size && !roomFor(&bytes) &&
        (g_gp.stalled || !areInterruptsEnabled() || !waitForInterrupts(&roomFor, &bytes)))
        gxCountError();
}

// A command of bytes that do nothing at the processor. (Vertex data comes
// this way, a few bytes at a time.)
void queueBytes(std::uint32_t bytes)
{
    // The processor has run everything before them and has no break point
    // to reach: run at once.
    if (g_gp.queued.empty() && !g_gp.stalled && !g_gp.breakPointArmed && (!g_gp.fifo.size || roomFor(&bytes)))
    {
        g_gp.write += bytes;
        g_gp.read = g_gp.write;
        return;
    }
    waitForRoom(bytes);
    g_gp.write += bytes;
    ++g_gp.commands;
    if (bytes > MAX_PIECE)
        g_gp.queued.push_back({g_gp.write, nullptr, nullptr, 0});
    else
    {
        if (!g_gp.queued.empty() && g_gp.queued.back().pieces)
        {
            FifoEntry& run = g_gp.queued.back();
            run.end = g_gp.write;
            ++run.pieces;
        }
        else
            g_gp.queued.push_back({g_gp.write, nullptr, nullptr, 1});
        g_gp.pieceSizes.push_back(static_cast<std::uint8_t>(bytes));
    }
    // A processor stalled, or held at a break point it has reached, takes
    // nothing more (a frame's vertex data queues this way, a value at a
    // time): it need not be asked.
    if (g_gp.stalled || (heldAtBreakPoint(g_gp.read) && g_gp.breakPointReached))
        return;
    runProcessor();
}

void queue(std::uint32_t bytes, std::function<void()> atProcessor, std::unique_ptr<GxDraw> draw = nullptr)
{
    if (!atProcessor && !draw)
    {
        queueBytes(bytes);
        return;
    }
    waitForRoom(bytes);
    g_gp.write += bytes;
    ++g_gp.commands;
    g_gp.queued.push_back(
        {g_gp.write, atProcessor ? std::make_unique<std::function<void()>>(std::move(atProcessor)) : nullptr,
         std::move(draw)});
    runProcessor();
}

void putBytes(const std::uint8_t* bytes, std::uint32_t count)
{
    if (g_list.open)
    {
        if (g_list.overflow || count > g_list.size - g_list.used)
        {
            g_list.overflow = true;
            return;
        }
        std::memcpy(g_list.data + g_list.used, bytes, count);
        g_list.used += count;
        return;
    }
    queueBytes(count);
}

void putBigEndian(std::uint64_t value, std::uint32_t bytes)
{
    std::uint8_t b[8];
    for (std::uint32_t i = 0; i < bytes; ++i)
        b[i] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - i)));
    putBytes(b, bytes);
}

// Bytes one value of a component type takes.
std::uint32_t typeBytes(std::uint32_t attr, std::uint32_t type)
{
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
    {
        static const std::uint32_t colour[6] = {2, 3, 4, 2, 3, 4};
        return type < 6 ? colour[type] : 0;
    }
    static const std::uint32_t bytes[5] = {1, 1, 2, 2, 4};
    return type < 5 ? bytes[type] : 0;
}

// How one call of a directly sent attribute looks under a format: values a
// call, calls a vertex.
struct DirectForm
{
    std::uint32_t values = 0;
    std::uint32_t calls = 1;
};

DirectForm directForm(std::uint32_t attr, const GxVtxAttrFormat& f)
{
    if (attr < GX_VA_POS)
        return {1, 1};
    switch (attr)
    {
    case GX_VA_POS:
        return {f.count == GX_POS_XY ? 2u : 3u, 1};
    case GX_VA_NRM:
    case GX_VA_NBT:
        return {3, f.count == GX_NRM_XYZ ? 1u : 3u};
    case GX_VA_CLR0:
    case GX_VA_CLR1:
        // Colours go as one packed value (16-bit forms) or as bytes.
        return {f.type == GX_RGB565 || f.type == GX_RGBA4 ? 1u : typeBytes(attr, f.type), 1};
    default:
        return {f.count == GX_TEX_S ? 1u : 2u, 1};
    }
}

// The attributes in the order a vertex carries them. The normal is either
// plain or the normal-binormal-tangent set.
const std::uint32_t VERTEX_ORDER[] = {0,  1,         2,         3,         4,          5,          6,  7,
                                      8,  GX_VA_POS, GX_VA_NRM, GX_VA_NBT, GX_VA_CLR0, GX_VA_CLR1, 13, 14,
                                      15, 16,        17,        18,        19,         20};

const char* attrName(std::uint32_t attr)
{
    if (attr < GX_VA_POS)
        return "GXMatrixIndex";
    if (attr == GX_VA_POS)
        return "GXPosition";
    if (attr == GX_VA_NRM || attr == GX_VA_NBT)
        return "GXNormal";
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
        return "GXColor";
    return "GXTexCoord";
}

// The suffixes of the vertex calls' names, by the form of their values.
constexpr const char* const SUFFIXES[] = {"u8", "s8", "u16", "s16", "f32", "x8", "x16"};
constexpr std::uint32_t FORM_X8 = 5, FORM_X16 = 6, NO_FORM = 7;

// The call names, one per attribute kind, value count and form (an index
// into SUFFIXES, or NO_FORM), made once each: immediate vertices are the
// most frequent calls.
const char* vertexCallName(std::uint32_t attr, std::uint32_t count, std::uint32_t form)
{
    static std::string names[5][10][7];
    const std::uint32_t kind = attr < GX_VA_POS                           ? 0
                               : attr == GX_VA_POS                        ? 1
                               : attr == GX_VA_NRM || attr == GX_VA_NBT   ? 2
                               : attr == GX_VA_CLR0 || attr == GX_VA_CLR1 ? 3
                                                                          : 4;
    if (kind == 0)
        return "GXMatrixIndex1x8"; // a matrix index is always one direct byte
    if (form >= NO_FORM || count >= 10)
        return attrName(attr);
    std::string& name = names[kind][count][form];
    if (name.empty())
        name = std::string(attrName(attr)) + std::to_string(count) + SUFFIXES[form];
    return name.c_str();
}

// A value as the integer the draw record keeps: saturated, NaN as 0 (a
// float position may hold anything a list's bytes spell).
std::int32_t toInt32(double v)
{
    if (!(v == v))
        return 0;
    if (v <= -2147483648.0)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(v);
}

GxVertex* currentVertex()
{
    return g_current.vertices.empty() ? nullptr : &g_current.vertices.back();
}

// What the vertex being sent has had so far: its matrix indices come
// before its position, its normals, colours and texture coordinates after.
struct VertexProgress
{
    bool started = false; // matrix indices arrived for the next vertex
    GxVertex next;
    std::uint32_t matrices = 0, normals = 0, colours = 0, texCoords = 0;
};
VertexProgress g_progress;

// The attribute the ordinal-th datum of a kind is for: the ordinal-th of
// first..last the descriptor sends, or (for calls made without a
// descriptor) the one named.
std::uint32_t nthSent(const GxState& s, std::uint32_t first, std::uint32_t last, std::uint32_t ordinal,
                      std::uint32_t named)
{
    std::uint32_t seen = 0;
    for (std::uint32_t a = first; a <= last; ++a)
        if (s.vtxDesc[a] != GX_NONE && seen++ == ordinal)
            return a;
    return named;
}

// Checks a datum against the descriptor and format of the open primitive
// and keeps it in the vertex it belongs to.
void acceptDatum(std::uint32_t attr, bool indexed, std::uint32_t count, std::uint32_t type,
                 const double* values)
{
    if (!g_inPrimitive || attr >= GX_VA_COUNT)
    {
        gxCountError();
        return;
    }
    const GxState& s = gxWritableState();
    // Immediate calls name the first attribute of their kind: the datum is
    // for the next one the descriptor sends.
    std::uint32_t part = 0;
    if (attr < GX_VA_POS)
        attr = nthSent(s, GX_VA_PNMTXIDX, GX_VA_TEX0MTXIDX + 7, g_progress.matrices, attr);
    else if (attr == GX_VA_NRM || attr == GX_VA_NBT)
    {
        // Normals are sent the same way whether the descriptor asks for the
        // normal alone or for the normal-binormal-tangent set.
        attr = s.vtxDesc[GX_VA_NRM] != GX_NONE ? GX_VA_NRM : GX_VA_NBT;
        part = g_progress.normals;
    }
    else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
        attr = nthSent(s, GX_VA_CLR0, GX_VA_CLR1, g_progress.colours, attr);
    else if (attr >= GX_VA_TEX0 && attr < GX_VA_TEX0 + GX_TEXCOORDS)
        attr = nthSent(s, GX_VA_TEX0, GX_VA_TEX0 + 7, g_progress.texCoords, attr);
    const std::uint32_t desc = s.vtxDesc[attr];
    const GxVtxAttrFormat& f = s.vtxFormat[g_current.vtxFormat % GX_VTXFMT_COUNT][attr];
    // A list's bytes must decode back into the same calls.
    if (g_list.open &&
        (indexed ? desc != type
                 : (desc != GX_DIRECT || count != directForm(attr, f).values || type != f.type)))
        gxCountError();
    GxVertex* v = nullptr;
    if (attr < GX_VA_POS)
    {
        if (!g_progress.started)
        {
            g_progress.next = gxNewVertex(s);
            g_progress.started = true;
            g_progress.matrices = 0;
        }
        ++g_progress.matrices;
        v = &g_progress.next;
    }
    else if (attr == GX_VA_POS)
    {
        const GxVertex fresh = g_progress.started ? g_progress.next : gxNewVertex(s);
        g_progress = VertexProgress();
        if (g_current.vertices.size() >= g_expected)
        {
            gxCountError();
            return;
        }
        g_current.vertices.push_back(fresh);
        v = &g_current.vertices.back();
        v->x = toInt32(values[0]);
        v->y = count > 1 ? toInt32(values[1]) : 0;
        v->z = count > 2 ? toInt32(values[2]) : 0;
    }
    else
    {
        v = currentVertex();
        if (!v)
        {
            gxCountError(); // an attribute before the vertex's position
            return;
        }
        if (attr == GX_VA_NRM || attr == GX_VA_NBT)
            ++g_progress.normals;
        else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
            ++g_progress.colours;
        else
            ++g_progress.texCoords;
        if (attr == GX_VA_TEX0)
        {
            v->s = toInt32(values[0]);
            v->t = count > 1 ? toInt32(values[1]) : 0;
        }
    }
    // A primitive recorded into a list is drawn when the list is called,
    // with the arrays set then.
    if (!g_list.open)
        gxFetchDatum(*v, s, g_current.vtxFormat % GX_VTXFMT_COUNT, attr, part, indexed, values, count, type);
}

// The form of a direct datum's values in a call's name: colours name their
// component size, the others their type.
std::uint32_t typeForm(std::uint32_t attr, std::uint32_t type)
{
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
        return type == GX_RGB565 || type == GX_RGBA4 ? 2 : 0;
    return type < 5 ? type : NO_FORM;
}
} // namespace

// ---------------------------------------------------------------------------
// Set-up and synchronisation.

GxFifoObj* gxInit(void* base, std::uint32_t size)
{
    gxRecord("GXInit", {base, size});
    const GxBreakPointCallback callback = g_gp.breakPointCallback;
    gxSharedReset();
    g_gp.breakPointCallback = callback;
    g_gp.fifo = {base, size};
    addInterruptSource(&processorStep);
    return &g_gp.fifo;
}

GxFifoObj* gxGetCPUFifo()
{
    gxRecord("GXGetCPUFifo", {});
    return &g_gp.fifo;
}

void gxGetFifoPtrs(const GxFifoObj* fifo, void** readPointer, void** writePointer)
{
    gxRecord("GXGetFifoPtrs", {fifo});
    *readPointer = fifoPointer(g_gp.read);
    *writePointer = fifoPointer(g_gp.write);
}

void gxFlush()
{
    gxCommand("GXFlush", {}, 0);
    pollInterrupts();
}

void gxDrawDone()
{
    gxCommand("GXDrawDone", {}, 5);
    if (!waitForInterrupts(&processorIdle, nullptr))
        gxCountError(); // nothing released the processor
}

void gxAbortFrame()
{
    gxRecord("GXAbortFrame", {});
    gxRasterForgetAhead();
    g_gp.queued.clear();
    g_gp.pieceSizes.clear();
    g_gp.commands = 0;
    g_gp.read = g_gp.write;
    g_gp.breakPointArmed = false;
    g_gp.breakPointReached = false;
}

void gxSetDrawSync(std::uint16_t token)
{
    gxCommand("GXSetDrawSync", {token}, 10, [token] { g_gp.drawSync = token; });
}

std::uint16_t gxReadDrawSync()
{
    gxRecord("GXReadDrawSync", {});
    return g_gp.drawSync;
}

void gxEnableBreakPt(void* writePointer)
{
    gxRecord("GXEnableBreakPt", {writePointer});
    const std::uint8_t* p = static_cast<const std::uint8_t*>(writePointer);
    const std::uint8_t* base = static_cast<const std::uint8_t*>(g_gp.fifo.base);
    if (!base || !p || p < base || p > base + g_gp.fifo.size)
    {
        gxCountError();
        return;
    }
    // The latest position at or before the write position that the pointer
    // names; one already run means the next time round the ring.
    const std::uint64_t size = g_gp.fifo.size;
    const std::uint64_t offset = static_cast<std::uint64_t>(p - base) % size;
    std::uint64_t position = g_gp.write - (g_gp.write % size + size - offset) % size;
    if (position < g_gp.read)
        position += size;
    g_gp.breakPointArmed = true;
    g_gp.breakPoint = position;
    g_gp.breakPointReached = false;
    runProcessor();
}

void gxDisableBreakPt()
{
    gxRecord("GXDisableBreakPt", {});
    g_gp.breakPointArmed = false;
    g_gp.breakPointReached = false;
    runProcessor();
}

GxBreakPointCallback gxSetBreakPointCallback(GxBreakPointCallback callback)
{
    gxRecord("GXSetBreakPtCallback", {reinterpret_cast<const void*>(callback)});
    const GxBreakPointCallback previous = g_gp.breakPointCallback;
    g_gp.breakPointCallback = callback;
    return previous;
}

GxBreakPointCallback gxSharedBreakPointCallback()
{
    return g_gp.breakPointCallback;
}

void gxResetWriteGatherPipe()
{
    gxRecord("GXResetWriteGatherPipe", {});
}

void gxWriteU8(std::uint8_t value)
{
    gxRecord("GXWGFifo.u8", {value});
    putBigEndian(value, 1);
}

void gxWriteU16(std::uint16_t value)
{
    gxRecord("GXWGFifo.u16", {value});
    putBigEndian(value, 2);
}

void gxWriteU32(std::uint32_t value)
{
    gxRecord("GXWGFifo.u32", {value});
    putBigEndian(value, 4);
}

void gxWriteF32(float value)
{
    gxRecord("GXWGFifo.f32", {value});
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putBigEndian(bits, 4);
}

void gxEmitBytes(const std::uint8_t* bytes, std::uint32_t count)
{
    putBytes(bytes, count);
}

void gxIssueCall(const GxCall& call, std::uint32_t bytes, std::function<void()> atProcessor)
{
    gxRecordCall(call);
    queue(bytes, std::move(atProcessor));
}

void gxQueueRasterDraw(GxDraw&& draw)
{
    // A processor with nothing before the draw and free to run draws it at
    // once, as queueing it would: the draw is left with the caller, whose
    // room the next primitive reuses.
    if (g_gp.queued.empty() && !g_gp.stalled && !heldAtBreakPoint(g_gp.read))
    {
        gxRasterDraw(draw);
        return;
    }
    std::unique_ptr<GxDraw> held;
    if (g_spareDraws.empty())
        held = std::make_unique<GxDraw>();
    else
    {
        held = std::move(g_spareDraws.back());
        g_spareDraws.pop_back();
    }
    held->primitive = draw.primitive;
    held->vtxFormat = draw.vtxFormat;
    held->vertices.swap(draw.vertices);
    held->state = draw.state;
    const GxDraw* const record = held.get();
    queue(0, {}, std::move(held));
    // Still waiting for the processor: its geometry can be worked out in
    // the meantime.
    if (!g_gp.queued.empty() && g_gp.queued.back().draw.get() == record)
        gxRasterAhead(*record);
}

void gxFifoReset()
{
    const GxBreakPointCallback callback = g_gp.breakPointCallback;
    gxRasterForgetAhead();
    g_gp = Processor();
    g_gp.breakPointCallback = callback;
    g_list = DisplayList();
    g_inPrimitive = false;
    g_expected = 0;
    g_current = GxDraw();
    g_spareDraws.clear();
    removeInterruptSource(&processorStep);
    for (auto& h : g_held)
    {
        h->xfb = nullptr;
        h->state.reset();
    }
}

void gxSharedStallProcessor(bool stalled)
{
    g_gp.stalled = stalled;
    if (!stalled)
        runProcessor();
}

std::uint32_t gxSharedQueuedCommands()
{
    return static_cast<std::uint32_t>(g_gp.commands);
}

std::size_t gxSharedSpareVertexRoom()
{
    std::size_t room = 0;
    for (const auto& draw : g_spareDraws)
        room += draw->vertices.capacity();
    return room;
}

// ---------------------------------------------------------------------------
// Copies.


void gxHoldDisplayCopies(bool on)
{
    g_holdCopies = on;
    if (!on)
        g_held.clear();
}

void gxResolveDisplayCopy(const void* xfb)
{
    for (auto& h : g_held)
        if (xfb && h->xfb == xfb)
        {
            h->xfb = nullptr;
            gxCopyEfbToXfb(*h->state, h->pixels, static_cast<std::uint8_t*>(const_cast<void*>(xfb)), false);
            h->state.reset();
        }
}

// Each copy runs on the state it was issued with, against the frame buffer
// as the commands before it have left it.
void gxCopyDisp(void* xfb, bool clear)
{
    auto state = std::make_shared<const GxState>(gxWritableState());
    gxCommand("GXCopyDisp", {xfb, clear}, 10,
              [state, xfb, clear]
              {
                  if (g_holdCopies && xfb)
                  {
                      // Held: the colours of the copy's rectangle are kept
                      // as they are now and converted when the video reads
                      // this buffer.
                      GxEfb& efb = gxEfb();
                      HeldCopy& held = heldFor(xfb);
                      held.xfb = xfb;
                      held.state = state;
                      gxHoldEfbForXfb(*state, efb, held.pixels, clear);
                      return;
                  }
                  gxCopyEfbToXfb(*state, gxEfb(), static_cast<std::uint8_t*>(xfb), clear);
              });
}

void gxCopyTex(void* dest, bool clear)
{
    auto state = std::make_shared<const GxState>(gxWritableState());
    gxCommand("GXCopyTex", {dest, clear}, 10,
              [state, dest, clear] { gxCopyEfbToTexture(*state, gxEfb(), dest, clear); });
}

// ---------------------------------------------------------------------------
// Display lists.

void gxBeginDisplayList(void* list, std::uint32_t size)
{
    gxRecord("GXBeginDisplayList", {list, size});
    if (g_list.open || !list)
        gxCountError();
    g_list = {list != nullptr, static_cast<std::uint8_t*>(list), list ? size : 0, 0, false};
}

std::uint32_t gxEndDisplayList()
{
    gxRecord("GXEndDisplayList", {});
    if (!g_list.open)
    {
        gxCountError();
        return 0;
    }
    // No-operations up to the next 32 bytes.
    while (!g_list.overflow && g_list.used % 32 != 0)
        putBigEndian(0, 1);
    const std::uint32_t used = g_list.overflow ? 0 : g_list.used;
    g_list = DisplayList();
    return used;
}

void gxCallDisplayList(const void* list, std::uint32_t bytes)
{
    if (g_list.open)
    {
        // A display list cannot hold a call to another.
        gxRecord("GXCallDisplayList", {list, bytes});
        gxCountError();
        return;
    }
    gxCommand("GXCallDisplayList", {list, bytes}, 9);
    if (!list || !gxReplayDisplayList(static_cast<const std::uint8_t*>(list), bytes, nullptr))
        gxCountError();
}

// ---------------------------------------------------------------------------
// Primitives and vertices.

void gxBegin(std::uint32_t primitive, std::uint32_t vtxFormat, std::uint16_t vertexCount)
{
    gxRecord("GXBegin", {primitive, vtxFormat, vertexCount});
    if (g_inPrimitive || vtxFormat >= GX_VTXFMT_COUNT || (primitive & 7u) != 0 || primitive < 0x80 ||
        primitive > GX_POINTS)
        gxCountError();
    putBigEndian((primitive & 0xF8u) | (vtxFormat & 7u), 1);
    putBigEndian(vertexCount, 2);
    g_inPrimitive = true;
    g_expected = vertexCount;
    g_progress = VertexProgress();
    // The last primitive's vertex room is kept (a draw the processor ran at
    // once leaves it here).
    g_current.primitive = primitive;
    g_current.vtxFormat = vtxFormat;
    g_current.vertices.clear();
    g_current.vertices.reserve(vertexCount);
    g_current.state = gxWritableState();
}

void gxEnd()
{
    gxRecord("GXEnd", {});
    if (!g_inPrimitive)
    {
        gxCountError();
        return;
    }
    if (g_current.vertices.size() != g_expected)
        gxCountError();
    g_inPrimitive = false;
    // Recorded into a list, it is drawn when the list is called.
    if (!g_list.open)
        gxBackendDraw(std::move(g_current));
    g_current.vertices.clear();
}

void gxVertexValues(std::uint32_t attr, const double* values, std::uint32_t count, std::uint32_t type)
{
    if (gxBackendKeepsCalls())
    {
        GxCall call = gxMakeCall(vertexCallName(attr, count, typeForm(attr, type)), {});
        for (std::uint32_t i = 0; i < count && i < GxCall::MAX_ARGS; ++i)
            call.args[call.count++] = type == GX_F32 && attr != GX_VA_CLR0 && attr != GX_VA_CLR1
                                          ? GxCallArg(values[i])
                                          : GxCallArg(toInt32(values[i]));
        gxRecordCall(call);
    }
    acceptDatum(attr, false, count, type, values);
    // A colour's bytes, or one 16-bit packed colour, or each value in its type.
    const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
    const std::uint32_t bytes = colour ? (count == 1 ? 2u : 1u) : typeBytes(attr, type);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!colour && type == GX_F32)
        {
            const float f = static_cast<float>(values[i]);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            putBigEndian(bits, 4);
        }
        else
            putBigEndian(static_cast<std::uint32_t>(toInt32(values[i])), bytes);
    }
}

void gxVertexIndex(std::uint32_t attr, std::uint32_t index, std::uint32_t indexType)
{
    if (gxBackendKeepsCalls())
        gxRecord(vertexCallName(attr, 1, indexType == GX_INDEX8 ? FORM_X8 : FORM_X16), {index});
    const double value = index;
    acceptDatum(attr, true, 1, indexType, &value);
    putBigEndian(index, indexType == GX_INDEX8 ? 1 : 2);
}

namespace
{
void values3(std::uint32_t attr, double a, double b, double c, std::uint32_t type)
{
    const double v[3] = {a, b, c};
    gxVertexValues(attr, v, 3, type);
}

void values2(std::uint32_t attr, double a, double b, std::uint32_t type)
{
    const double v[2] = {a, b};
    gxVertexValues(attr, v, 2, type);
}
} // namespace

void gxMatrixIndex1x8(std::uint8_t index)
{
    const double v = index;
    gxVertexValues(GX_VA_PNMTXIDX, &v, 1, GX_U8);
}
void gxPosition3f32(float x, float y, float z)
{
    values3(GX_VA_POS, x, y, z, GX_F32);
}
void gxPosition3s16(std::int16_t x, std::int16_t y, std::int16_t z)
{
    values3(GX_VA_POS, x, y, z, GX_S16);
}
void gxPosition3u16(std::uint16_t x, std::uint16_t y, std::uint16_t z)
{
    values3(GX_VA_POS, x, y, z, GX_U16);
}
void gxPosition2f32(float x, float y)
{
    values2(GX_VA_POS, x, y, GX_F32);
}
void gxPosition2s16(std::int16_t x, std::int16_t y)
{
    values2(GX_VA_POS, x, y, GX_S16);
}
void gxPosition1x16(std::uint16_t index)
{
    gxVertexIndex(GX_VA_POS, index, GX_INDEX16);
}
void gxPosition1x8(std::uint8_t index)
{
    gxVertexIndex(GX_VA_POS, index, GX_INDEX8);
}
void gxNormal3f32(float x, float y, float z)
{
    values3(GX_VA_NRM, x, y, z, GX_F32);
}
void gxNormal3s16(std::int16_t x, std::int16_t y, std::int16_t z)
{
    values3(GX_VA_NRM, x, y, z, GX_S16);
}
void gxNormal1x16(std::uint16_t index)
{
    gxVertexIndex(GX_VA_NRM, index, GX_INDEX16);
}
void gxNormal1x8(std::uint8_t index)
{
    gxVertexIndex(GX_VA_NRM, index, GX_INDEX8);
}
void gxColor4u8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
{
    const double v[4] = {double(r), double(g), double(b), double(a)};
    gxVertexValues(GX_VA_CLR0, v, 4, GX_RGBA8);
}
void gxColor1u32(std::uint32_t rgba)
{
    gxColor4u8(static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
               static_cast<std::uint8_t>(rgba >> 8), static_cast<std::uint8_t>(rgba));
}
void gxColor1x16(std::uint16_t index)
{
    gxVertexIndex(GX_VA_CLR0, index, GX_INDEX16);
}
void gxColor1x8(std::uint8_t index)
{
    gxVertexIndex(GX_VA_CLR0, index, GX_INDEX8);
}
void gxTexCoord2f32(float s, float t)
{
    values2(GX_VA_TEX0, s, t, GX_F32);
}
void gxTexCoord2s16(std::int16_t s, std::int16_t t)
{
    values2(GX_VA_TEX0, s, t, GX_S16);
}
void gxTexCoord1x16(std::uint16_t index)
{
    gxVertexIndex(GX_VA_TEX0, index, GX_INDEX16);
}
void gxTexCoord1x8(std::uint8_t index)
{
    gxVertexIndex(GX_VA_TEX0, index, GX_INDEX8);
}

// ---------------------------------------------------------------------------
// The decoder.

namespace
{
struct Reader
{
    const std::uint8_t* data;
    std::uint32_t size;
    std::uint32_t at = 0;

    bool has(std::uint32_t n) const { return n <= size - at; }
    std::uint64_t take(std::uint32_t n)
    {
        std::uint64_t v = 0;
        for (std::uint32_t i = 0; i < n; ++i)
            v = v << 8 | data[at++];
        return v;
    }
};

double signExtend(std::uint64_t v, std::uint32_t bytes)
{
    const std::uint32_t bits = 8 * bytes;
    const std::int64_t s = static_cast<std::int64_t>(v << (64 - bits)) >> (64 - bits);
    return static_cast<double>(s);
}

// One call a vertex is sent as: an index (desc GX_INDEX8 or GX_INDEX16, one
// value) or direct values of a type, each taking bytes.
struct Datum
{
    std::uint32_t attr, desc, values, bytes, type;
};

// The calls one vertex of a format is sent as under the descriptor, in
// order; none (and not laid out) for a format that cannot be.
struct VertexLayout
{
    static constexpr std::size_t MAX_DATA = 3 * std::size(VERTEX_ORDER); // at most three calls an attribute
    Datum data[MAX_DATA];
    std::uint32_t count = 0;
    std::uint32_t bytes = 0; // a vertex's bytes (0 for a format that cannot be laid out)

    VertexLayout(const GxState& s, std::uint32_t format)
    {
        for (std::uint32_t attr : VERTEX_ORDER)
        {
            const std::uint32_t desc = s.vtxDesc[attr];
            const GxVtxAttrFormat& f = s.vtxFormat[format][attr];
            if (desc == GX_INDEX8 || desc == GX_INDEX16)
            {
                const std::uint32_t calls = attr == GX_VA_NBT && f.count == GX_NRM_NBT3 ? 3 : 1;
                for (std::uint32_t c = 0; c < calls; ++c)
                    add({attr, desc, 1, desc == GX_INDEX8 ? 1u : 2u, desc});
            }
            else if (desc == GX_DIRECT)
            {
                const DirectForm form = directForm(attr, f);
                const bool colour = attr == GX_VA_CLR0 || attr == GX_VA_CLR1;
                const std::uint32_t each = colour ? (form.values == 1 ? 2u : 1u) : typeBytes(attr, f.type);
                if (each == 0)
                {
                    count = bytes = 0;
                    return;
                }
                for (std::uint32_t c = 0; c < form.calls; ++c)
                    add({attr, desc, form.values, each, f.type});
            }
        }
    }

private:
    void add(const Datum& d)
    {
        if (count < std::size(data))
        {
            data[count++] = d;
            bytes += d.values * d.bytes;
        }
    }
};

// The values of a direct datum (or the index of an indexed one) as the
// calls take them.
void readDatum(Reader& r, const Datum& d, double* values)
{
    const bool colour = d.attr == GX_VA_CLR0 || d.attr == GX_VA_CLR1;
    for (std::uint32_t i = 0; i < d.values; ++i)
    {
        const std::uint64_t raw = r.take(d.bytes);
        if (d.desc != GX_DIRECT)
            values[i] = static_cast<double>(static_cast<std::uint32_t>(raw));
        else if (!colour && d.type == GX_F32)
        {
            const std::uint32_t bits = static_cast<std::uint32_t>(raw);
            float value;
            std::memcpy(&value, &bits, 4);
            values[i] = value;
        }
        else if (!colour && (d.type == GX_S8 || d.type == GX_S16))
            values[i] = signExtend(raw, d.bytes);
        else
            values[i] = static_cast<double>(raw);
    }
}

void replayVertex(Reader& r, const VertexLayout& layout)
{
    for (std::uint32_t k = 0; k < layout.count; ++k)
    {
        const Datum& d = layout.data[k];
        double v[4];
        readDatum(r, d, v);
        if (d.desc != GX_DIRECT)
            gxVertexIndex(d.attr, static_cast<std::uint32_t>(v[0]), d.desc);
        else
            gxVertexValues(d.attr, v, d.values, d.type);
    }
}

// What replaying a datum of a laid-out vertex does: the attribute
// acceptDatum takes it for and, for a normal, which of the vectors.
struct ResolvedDatum
{
    std::uint32_t attr = 0, part = 0;
};

// A list's primitive decoded straight into the primitive being built, for a
// backend that keeps no record of the calls: what replayVertex's calls would
// do (each datum fetched into its vertex, then its bytes put into the FIFO,
// value by value), without making the calls. Answers false, having done
// nothing, for a layout whose vertices do not each send one position (the
// calls then count what is wrong), and when the FIFO has no room for the
// whole primitive: the calls then wait for room, and what runs meanwhile
// may change the state the vertices are fetched with.
bool replayPrimitive(Reader& r, const VertexLayout& layout, std::uint32_t primitive, std::uint32_t format,
                     std::uint16_t count)
{
    std::uint32_t bytes = 3 + layout.bytes * count; // the command, its count and the vertices
    if (g_gp.fifo.size && !roomFor(&bytes))
        return false;
    const GxState& s = gxWritableState();
    ResolvedDatum resolved[VertexLayout::MAX_DATA];
    std::uint32_t positions = 0, matrices = 0, normals = 0, colours = 0, texCoords = 0;
    for (std::uint32_t k = 0; k < layout.count; ++k)
    {
        const std::uint32_t attr = layout.data[k].attr;
        ResolvedDatum& d = resolved[k];
        if (attr < GX_VA_POS)
            d.attr = nthSent(s, GX_VA_PNMTXIDX, GX_VA_TEX0MTXIDX + 7, matrices++, attr);
        else if (attr == GX_VA_POS)
        {
            d.attr = attr;
            ++positions;
        }
        else if (attr == GX_VA_NRM || attr == GX_VA_NBT)
        {
            d.attr = s.vtxDesc[GX_VA_NRM] != GX_NONE ? GX_VA_NRM : GX_VA_NBT;
            d.part = normals++;
        }
        else if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
            d.attr = nthSent(s, GX_VA_CLR0, GX_VA_CLR1, colours++, attr);
        else
            d.attr = nthSent(s, GX_VA_TEX0, GX_VA_TEX0 + 7, texCoords++, attr);
    }
    if (positions != 1)
        return false;
    gxBegin(primitive, format, count);
    // Nothing changes the state within the primitive (no wait for room lets
    // the interrupts in): every vertex starts with the same matrices.
    const GxVertex fresh = gxNewVertex(s);
    const std::uint32_t vtxFormat = g_current.vtxFormat % GX_VTXFMT_COUNT;
    std::vector<GxVertex>& vertices = g_current.vertices;
    for (std::uint32_t v = 0; v < count; ++v)
    {
        GxVertex next = fresh;
        for (std::uint32_t k = 0; k < layout.count; ++k)
        {
            const Datum& d = layout.data[k];
            const std::uint32_t attr = resolved[k].attr;
            const bool indexed = d.desc != GX_DIRECT;
            double values[4];
            readDatum(r, d, values);
            GxVertex* target = &next;
            if (attr == GX_VA_POS)
            {
                vertices.push_back(next);
                target = &vertices.back();
                target->x = toInt32(values[0]);
                target->y = d.values > 1 ? toInt32(values[1]) : 0;
                target->z = d.values > 2 ? toInt32(values[2]) : 0;
            }
            else if (attr > GX_VA_POS)
            {
                target = &vertices.back();
                if (attr == GX_VA_TEX0)
                {
                    target->s = toInt32(values[0]);
                    target->t = d.values > 1 ? toInt32(values[1]) : 0;
                }
            }
            gxFetchDatum(*target, s, vtxFormat, attr, resolved[k].part, indexed, values, d.values,
                         indexed ? d.desc : d.type);
            for (std::uint32_t i = 0; i < d.values; ++i)
                queueBytes(d.bytes);
        }
    }
    gxEnd();
    return true;
}
} // namespace

bool gxReplayDisplayList(const std::uint8_t* data, std::uint32_t size, std::string* error)
{
    Reader r{data, size};
    auto fail = [&](const char* what)
    {
        if (error)
            *error = std::string(what) + " at byte " + std::to_string(r.at);
        return false;
    };
    while (r.at < size)
    {
        const std::uint32_t start = r.at;
        const std::uint8_t op = data[r.at++];
        if (op == 0x00)
            continue; // padding
        if (op == 0x48)
        {
            gxInvalidateVtxCache();
            continue;
        }
        if (op == 0x08) // a command-processor register: number and value
        {
            if (!r.has(5))
                return r.at = start, fail("a register command cut short");
            gxWriteU8(op);
            gxWriteU8(static_cast<std::uint8_t>(r.take(1)));
            gxWriteU32(static_cast<std::uint32_t>(r.take(4)));
            continue;
        }
        if (op == 0x61 || op == 0x20 || op == 0x28 || op == 0x30 || op == 0x38) // one word
        {
            if (!r.has(4))
                return r.at = start, fail("a register command cut short");
            gxWriteU8(op);
            gxWriteU32(static_cast<std::uint32_t>(r.take(4)));
            continue;
        }
        if (op == 0x10) // transform-unit registers: header, then its words
        {
            if (!r.has(4))
                return r.at = start, fail("a register command cut short");
            const std::uint32_t header = static_cast<std::uint32_t>(r.take(4));
            const std::uint32_t words = ((header >> 16) & 0xFu) + 1;
            if (!r.has(4 * words))
                return r.at = start, fail("a register command cut short");
            gxWriteU8(op);
            gxWriteU32(header);
            for (std::uint32_t i = 0; i < words; ++i)
                gxWriteU32(static_cast<std::uint32_t>(r.take(4)));
            continue;
        }
        if (op >= 0x80 && op < 0xC0)
        {
            if (!r.has(2))
                return r.at = start, fail("a primitive cut short");
            const std::uint32_t format = op & 7u;
            const std::uint16_t count = static_cast<std::uint16_t>(r.take(2));
            const VertexLayout layout(gxWritableState(), format);
            const std::uint32_t each = layout.bytes;
            if (count > 0 && each == 0)
                return r.at = start, fail("a vertex format that cannot be laid out");
            if (!r.has(each * count))
                return r.at = start, fail("a primitive cut short");
            if (!gxBackendKeepsCalls() && !g_list.open && replayPrimitive(r, layout, op & 0xF8u, format, count))
                continue;
            gxBegin(op & 0xF8u, format, count);
            for (std::uint32_t v = 0; v < count; ++v)
                replayVertex(r, layout);
            gxEnd();
            continue;
        }
        r.at = start;
        return fail(op == 0x40 ? "a call of another display list" : "an unknown command");
    }
    return true;
}

} // namespace pl
