// The rasteriser's geometry: vertices transformed by their position-normal
// matrices and the projection, lit into colour channels 0 and 1, given
// their generated texture coordinates, clipped, mapped by the viewport and
// scan converted; each covered pixel inside the scissor is depth tested
// (before or after the pixel stage, as gxSetZCompLoc asks), shaded by the
// pixel stage, blended and written into the embedded frame buffer.
//
// Conventions, as the graphics processor has them: the projection takes
// depth to -w (near) .. 0 (far); the viewport maps it to near..far of the
// 24-bit range. A triangle is front-facing when its vertices go clockwise
// on the screen. Pixels are sampled at their centres, with vertex positions
// snapped to sixteenths of a pixel; a pixel centre on an edge belongs to the
// triangle on the edge's right or below it (top and left edges). Lines are
// widened across their major axis to the line width; quads are split into
// the triangles 0 1 2 and 0 2 3. Every attribute is interpolated with the
// perspective divide; texture coordinates are divided by q per pixel.
// Emboss texture coordinates add the light direction's components along
// the tangent (to s) and the binormal (to t).
//
// Spans: a draw whose pixel stage is one lerp stage (GxLerpStage) is shaded
// here, pixel by pixel, from the attributes that stage reads (a mipmap read
// through the sampler at each pixel's level); a draw of
// stages that only add or subtract, reading single decoded levels
// (GxStageReads), has its texels and colours read here for runs of pixels
// and summed by the pixel stage; the others hand batches of fragments to
// the pixel stage. A vertex a draw names again with the same bytes is
// transformed and lit once.
//
// Threads: primitives are queued and drawn when the queue fills or the
// frame buffer is looked at (gxEfb). Each worker owns bands of eight frame
// buffer rows and draws every queued triangle, in order, into its rows;
// attributes are worked out at each pixel from its coordinates alone, so
// the bytes are the same for any number of threads. A draw the processor is
// held from (a frame's draws wait for the retrace behind a break point) has
// its vertices transformed and lit by the other workers meanwhile
// (gxRasterAhead); gxRasterDraw then takes them as they are.
//
// Map of the file, in order:
//  - vertices, triangles, a draw's context, the queue, the records of held
//    draws transformed ahead;
//  - workers;
//  - pixels: blending, the depth test and writes, rows of pixels, the
//    four-lane span drawers of lerp stages and of stage reads, bands and
//    flushing;
//  - transform and lighting: lights, channels, texture coordinate
//    generation, distinct vertices, the jobs transforming held draws ahead;
//  - clipping and set-up, then the entry points (gxRasterParallel,
//    gxRasterDraw).
//
// Limitations:
// [ ] pixel-format precision (RGB565, RGBA6), dithering and anti-aliasing: the frame
//     buffer keeps 8 bits a component
// [ ] points larger than one pixel, lines' texture-coordinate offsets: the rasteriser
// [ ] position matrices at indices below 30 in texture coordinate generation: the texture
//     matrices loaded there are read
// [ ] field rendering: ignored
// [ ] primitives with a clip-space coordinate not finite or beyond 1e30: dropped
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <pthread.h>
#include <span>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <vector>

#include "platform/Graphics/plGraphics_Backend.h"
#include "platform/Graphics/plGraphics_Raster.h"
#include "platform/Host/plHost_Options.h"

namespace pl
{

namespace
{
constexpr std::int64_t SUB = 16;                                // sub-pixel steps a pixel
constexpr std::uint32_t COLOR_ATTRS = 8;                        // two channels, red green blue alpha
constexpr std::uint32_t ATTRS = COLOR_ATTRS + 3 * GX_TEXCOORDS; // then s t q for each coordinate
constexpr std::int32_t ROW_BLOCK = 8;                           // rows a worker owns in a row
constexpr float GUARD = 2048.0f; // pixels beyond the frame buffer kept unclipped
constexpr double DEPTH_MAX = 16777215.0;
constexpr std::size_t FLUSH_TRIANGLES = 4096;
constexpr std::size_t FLUSH_DRAWS = 256;
// Pixels of triangles' bounding boxes (each twice the triangle, about)
// below which a flush is drawn on the drawing thread alone.
constexpr std::uint64_t SMALL_FLUSH_AREA = 16384;
// Triangles waiting before some are drawn in the background, and at most
// the bounding-box pixels given at once.
constexpr std::size_t HANDOFF_TRIANGLES = 128;
constexpr std::uint64_t HANDOFF_AREA = 65536;

// A vertex after transform and lighting, in clip space.
struct ClipVertex
{
    float p[4]; // x y z w
    float a[ATTRS];
};

// A vertex on the screen: pixels, 24-bit depth, 1/w and the attributes
// divided by w.
struct ScreenVertex
{
    double x, y, z;
    float invW;
    float a[ATTRS];
};

struct Triangle;
struct Batch;
// Draws the pixels of a triangle's row: (triangle, frame buffer, batch, frame
// buffer row, screen row, first and last pixel).
using DrawSpan = void (*)(const Triangle&, GxEfb&, Batch&, std::int32_t, std::int32_t, std::int32_t,
                          std::int32_t);
// The pixels of one row of a triangle: frame buffer row, screen row, first
// and last pixel.
struct RowSpan
{
    std::int32_t row, y, left, right;
};
// Draws the pixels of several rows of a triangle, in order.
using DrawRows = void (*)(const Triangle&, GxEfb&, const RowSpan*, std::uint32_t);

// What one draw's triangles need of its state at the pixels.
struct Context
{
    std::unique_ptr<GxPixelStage> stage;
    GxCompare zFunction = GX_ALWAYS;
    bool zUpdate = false, colorUpdate = true, alphaUpdate = true;
    GxBlendMode blendMode = GX_BM_NONE;
    GxBlendFactor blendSource = GX_BL_ONE, blendDestination = GX_BL_ZERO;
    GxLogicOp logicOp = GX_LO_NOOP;
    std::uint32_t attrs = 0; // interpolated attributes (colours, then s t q each)
    std::uint32_t channels = 0, texGens = 0;
    std::uint32_t derivatives = 0; // texture coordinates whose changes the pixel stage reads
    // The blend worked out for the draw: the common factor pairs give the
    // same bytes without the per-component factor choice.
    enum : std::uint8_t
    {
        BLEND_REPLACE, // no blend, or ONE and ZERO
        BLEND_ADD,     // ONE and ONE
        BLEND_OTHER
    } blendKind = BLEND_OTHER;
    std::int32_t offsetX = 0, offsetY = 0;
    bool depthTest = false, depthEarly = false;
    // The pixel stage as a lerp stage the spans shade themselves, or null.
    const GxLerpStage* lerp = nullptr;
    // The pixel stage as stages the spans read and have summed, or null
    // (and null when it is a lerp stage).
    const GxStageReads* stages = nullptr;
    // Its alpha test passes every alpha.
    bool alphaAlways = false;
    // Its pixels read nothing the program may change after the draw (the
    // textures they read were decoded): they may be drawn in the background.
    bool detached = false;
    // The span code for the draw (spanDrawer), or for a lerp stage's the
    // code for its rows (rowsDrawer).
    DrawSpan drawSpan = nullptr;
    DrawRows drawRows = nullptr;
};

struct Triangle
{
    const Context* context;
    std::int32_t minX, maxX, minY, maxY; // screen pixels to visit
    std::int64_t edgeA[3], edgeB[3], edgeC[3];
    double depth[3];           // depth = [0] x + [1] y + [2]
    float plane[1 + ATTRS][3]; // 1/w, then each attribute divided by w
};

struct Queue
{
    std::vector<std::unique_ptr<Context>> contexts;
    std::vector<Triangle> triangles;
    std::size_t handed = 0; // triangles given to the workers in the background
    // The triangles the background job draws: a copy, kept here so that
    // the queue's own can grow meanwhile.
    std::vector<Triangle> background;
};

// Held draws whose vertices are transformed ahead (gxRasterAhead), in the
// order the processor takes them, while the game is still making the
// frame's later draws and the workers would otherwise wait for the retrace.
// Their vertices' numbers and their distinct vertices go into two rooms,
// handed out in turn and taken back whole once every record is drawn: a job
// in the background takes no memory, and the rooms stay a fixed size.
constexpr std::uint32_t AHEAD_DRAWS = 256;
constexpr std::uint32_t AHEAD_VERTICES = 65536; // numbers of vertices
constexpr std::uint32_t AHEAD_DISTINCT = 16384; // distinct vertices transformed
constexpr std::uint32_t NO_ROOM = ~0u;

struct AheadDraw
{
    const GxDraw* draw = nullptr;
    std::uint32_t index = 0; // its vertices' numbers' place in the room of numbers
    // Set by the job: the place of its distinct vertices in the room of
    // those, and how many (NO_ROOM: the room was full, it was not done).
    std::uint32_t first = 0, count = 0;
    bool handed = false;   // given to a job in the background
    std::uint64_t job = 0; // that job's ticket
};

struct Ahead
{
    AheadDraw draws[AHEAD_DRAWS];
    // Records made, taken by gxRasterDraw, given to jobs (those between
    // taken and given wait for one).
    std::uint32_t size = 0, taken = 0, handed = 0;
    std::uint32_t numbered = 0;            // of the room of numbers, handed out
    std::atomic<std::uint32_t> placed{0}; // of the room of vertices, taken by the jobs
    std::vector<std::uint32_t> index;
    std::vector<ClipVertex> room;
    // For each worker but the drawing thread, distinctVertices' room.
    std::vector<std::vector<std::uint32_t>> tables, sources;
    std::uint32_t jobFirst = 0, jobEnd = 0, lanes = 1; // the records the running job transforms
};

Ahead& ahead()
{
    static Ahead a;
    return a;
}

GxEfb& frameBuffer()
{
    static GxEfb efb;
    return efb;
}

Queue& queue()
{
    static Queue q;
    return q;
}

// ---------------------------------------------------------------------------
// Workers.

class Workers
{
public:
    ~Workers() { stop(); }

    // The workers in use: the host's setting, else as many as the cores the
    // process may run on (at most 8), until told otherwise.
    std::uint32_t count()
    {
        if (!m_chosen)
            setCount(0);
        return m_count;
    }

    void setCount(std::uint32_t n)
    {
        if (n == 0)
            n = hostRasterThreads();
        m_chosen = true;
        if (n == m_count)
            return;
        n = std::min(n, MAX_WORKERS);
        stop();
        m_quit = false;
        // Plain threads: a std::thread frees its start record on its own
        // thread as it ends, and the game's global allocator serves one
        // thread. These records live here and nothing is freed off the
        // drawing thread.
        std::uint32_t made = 1;
        for (std::uint32_t i = 1; i < n; ++i)
        {
            m_starts[i] = {this, i, m_generation};
            if (pthread_create(&m_threads[i], nullptr, &Workers::start, &m_starts[i]) != 0)
                break;
            made = i + 1;
        }
        m_count = made;
    }

    // Runs job(band) for every band, the caller taking band 0, after the
    // job started in the background (if any) is done.
    void run(const std::function<void(std::uint32_t)>& job)
    {
        if (m_count <= 1)
        {
            job(0);
            return;
        }
        wait();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_job = &job;
            m_pending = m_count - 1;
            ++m_generation;
        }
        m_start.notify_all();
        job(0);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
        m_job = nullptr;
    }

    // Starts job(worker) on the workers other than the caller (1 .. count
    // - 1) and returns the job's ticket (for wait); the job is kept until
    // it is done. Only when there are such workers and none is busy.
    std::uint64_t runInBackground(const std::function<void(std::uint32_t)>& job)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_background = job;
        m_job = &m_background;
        m_pending = m_count - 1;
        ++m_generation;
        m_start.notify_all();
        return m_generation;
    }

    // Whether a job started in the background is still running.
    bool busy()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pending != 0;
    }

    // Until the job started in the background is done.
    void wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_pending == 0; });
    }

    // Until the job of a ticket is done: not for the jobs started after it
    // (which start only once it is done).
    void wait(std::uint64_t ticket)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this, ticket] { return m_generation != ticket || m_pending == 0; });
    }

private:
    static constexpr std::uint32_t MAX_WORKERS = 64;

    struct Start
    {
        Workers* self = nullptr;
        std::uint32_t band = 0;
        std::uint64_t from = 0;
    };

    static void* start(void* argument)
    {
        const Start& s = *static_cast<const Start*>(argument);
        s.self->loop(s.band, s.from);
        return nullptr;
    }

    // Runs each job set after generation seen.
    void loop(std::uint32_t band, std::uint64_t seen)
    {
        for (;;)
        {
            const std::function<void(std::uint32_t)>* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_start.wait(lock, [&] { return m_quit || m_generation != seen; });
                if (m_quit)
                    return;
                seen = m_generation;
                job = m_job;
            }
            (*job)(band);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0)
                m_done.notify_one();
        }
    }

    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_start.notify_all();
        for (std::uint32_t i = 1; i < m_count; ++i)
            pthread_join(m_threads[i], nullptr);
        m_count = 1;
    }

    pthread_t m_threads[MAX_WORKERS] = {};
    Start m_starts[MAX_WORKERS];
    std::mutex m_mutex;
    std::condition_variable m_start, m_done;
    const std::function<void(std::uint32_t)>* m_job = nullptr;
    std::function<void(std::uint32_t)> m_background;
    std::uint64_t m_generation = 0;
    std::uint32_t m_pending = 0;
    std::uint32_t m_count = 1;
    bool m_chosen = false;
    bool m_quit = false;
};

Workers& workers()
{
    // What a background job draws with is made first, so that it is still
    // there while the workers finish and stop as the program ends.
    frameBuffer();
    queue();
    ahead();
    static Workers w;
    return w;
}

// ---------------------------------------------------------------------------
// Pixels.

// A blend factor for one component. As a source factor, GX_BL_SRCCLR and
// GX_BL_INVSRCCLR (2 and 3) stand for the destination's colour.
std::uint32_t blendFactor(std::uint32_t factor, bool source, const GxColor& src, const GxColor& dst,
                          std::uint32_t component)
{
    const std::uint8_t* s = &src.r;
    const std::uint8_t* d = &dst.r;
    switch (factor)
    {
    case GX_BL_ZERO:
        return 0;
    case GX_BL_ONE:
        return 255;
    case GX_BL_SRCCLR:
        return source ? d[component] : s[component];
    case GX_BL_INVSRCCLR:
        return 255u - (source ? d[component] : s[component]);
    case GX_BL_SRCALPHA:
        return src.a;
    case GX_BL_INVSRCALPHA:
        return 255u - src.a;
    case GX_BL_DSTALPHA:
        return dst.a;
    default:
        return 255u - dst.a;
    }
}

std::uint8_t logicOp(std::uint32_t op, std::uint8_t s, std::uint8_t d)
{
    std::uint32_t r = 0;
    switch (op & 15u)
    {
    case 0:
        r = 0;
        break; // clear
    case 1:
        r = s & d;
        break; // and
    case 2:
        r = s & ~d;
        break; // reverse and
    case 3:
        r = s;
        break; // copy
    case 4:
        r = ~s & d;
        break; // inverted and
    case 5:
        r = d;
        break; // no-op
    case 6:
        r = s ^ d;
        break; // xor
    case 7:
        r = s | d;
        break; // or
    case 8:
        r = ~(s | d);
        break; // nor
    case 9:
        r = ~(s ^ d);
        break; // equivalent
    case 10:
        r = ~d;
        break; // invert
    case 11:
        r = s | ~d;
        break; // reverse or
    case 12:
        r = ~s;
        break; // inverted copy
    case 13:
        r = ~s | d;
        break; // inverted or
    case 14:
        r = ~(s & d);
        break; // nand
    default:
        r = 0xFF;
        break; // set
    }
    return static_cast<std::uint8_t>(r);
}

GxColor blend(const Context& s, const GxColor& src, const GxColor& dst)
{
    GxColor out = src;
    std::uint8_t* o = &out.r;
    const std::uint8_t* sp = &src.r;
    const std::uint8_t* dp = &dst.r;
    switch (s.blendMode)
    {
    case GX_BM_BLEND:
        for (std::uint32_t c = 0; c < 4; ++c)
        {
            const std::uint32_t v = sp[c] * blendFactor(s.blendSource, true, src, dst, c) +
                                    dp[c] * blendFactor(s.blendDestination, false, src, dst, c);
            o[c] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255u, (v + 127u) / 255u));
        }
        break;
    case GX_BM_SUBTRACT:
        for (std::uint32_t c = 0; c < 4; ++c)
            o[c] = static_cast<std::uint8_t>(dp[c] > sp[c] ? dp[c] - sp[c] : 0);
        break;
    case GX_BM_LOGIC:
        for (std::uint32_t c = 0; c < 4; ++c)
            o[c] = logicOp(s.logicOp, sp[c], dp[c]);
        break;
    default:
        break;
    }
    return out;
}

std::uint8_t toByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(v + 0.5f);
}

// std::llround for values well inside the 64-bit range, without the call
// into the library: x less its truncation is exact, so the half is judged
// exactly, away from zero as llround rounds it.
std::int64_t roundToInt(double x)
{
    auto r = static_cast<std::int64_t>(x);
    const double fraction = x - static_cast<double>(r);
    if (fraction >= 0.5)
        ++r;
    else if (fraction <= -0.5)
        --r;
    return r;
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The first and last pixels of row y whose centres the triangle covers;
// false when there are none.
bool span(const Triangle& t, std::int32_t y, std::int32_t& left, std::int32_t& right)
{
    const std::int64_t py = y * SUB + SUB / 2, px = t.minX * SUB + SUB / 2;
    std::int64_t lo = 0, hi = t.maxX - t.minX;
    for (int i = 0; i < 3; ++i)
    {
        const std::int64_t e = t.edgeA[i] * px + t.edgeB[i] * py + t.edgeC[i];
        const std::int64_t step = t.edgeA[i] * SUB;
        if (step > 0)
            lo = std::max(lo, -floorDiv(e, step)); // the first k with e + k step >= 0
        else if (step < 0)
            hi = std::min(hi, floorDiv(e, -step));
        else if (e < 0)
            return false;
    }
    if (lo > hi)
        return false;
    left = t.minX + static_cast<std::int32_t>(lo);
    right = t.minX + static_cast<std::int32_t>(hi);
    return true;
}

// A depth on the 24-bit scale, rounded and clamped.
std::uint32_t depthOf(double z)
{
    return !(z > 0.0) ? 0u : z >= DEPTH_MAX ? 0xFFFFFFu : static_cast<std::uint32_t>(z + 0.5);
}

// The depth test and the write of a draw's pixels, with the draw's fields
// they read held here: a pixel's stores are bytes, which to the compiler
// could be any of the context's fields, and it would read those again after
// every pixel. Made on the stack for each span.
struct PixelWrites
{
    explicit PixelWrites(const Context& context)
        : c(context), zFunction(context.zFunction), zUpdate(context.zUpdate),
          colorUpdate(context.colorUpdate), alphaUpdate(context.alphaUpdate), blendKind(context.blendKind)
    {
    }

    // The depth test of z against the stored depth, which it replaces when
    // the test passes and the draw updates depth. Once per pixel: always
    // inlined, as the compiler's own choice kept it a call.
    [[gnu::always_inline]] bool depth(std::uint32_t z, std::uint32_t& stored) const
    {
        if (!gxCompare(zFunction, static_cast<std::int32_t>(z), static_cast<std::int32_t>(stored)))
            return false;
        if (zUpdate)
            stored = z;
        return true;
    }

    // A shaded colour blended with the frame buffer's and written as the
    // draw asks.
    [[gnu::always_inline]] void write(const GxColor& colour, GxColor& dst) const
    {
        GxColor out = colour;
        if (blendKind == Context::BLEND_ADD)
        {
            out.r = static_cast<std::uint8_t>(std::min(255, colour.r + dst.r));
            out.g = static_cast<std::uint8_t>(std::min(255, colour.g + dst.g));
            out.b = static_cast<std::uint8_t>(std::min(255, colour.b + dst.b));
            out.a = static_cast<std::uint8_t>(std::min(255, colour.a + dst.a));
        }
        else if (blendKind == Context::BLEND_OTHER)
            out = blend(c, colour, dst);
        if (colorUpdate && alphaUpdate)
            dst = out;
        else if (colorUpdate)
        {
            dst.r = out.r;
            dst.g = out.g;
            dst.b = out.b;
        }
        else if (alphaUpdate)
            dst.a = out.a;
    }

    const Context& c;
    const GxCompare zFunction;
    const bool zUpdate, colorUpdate, alphaUpdate;
    const decltype(Context::blendKind) blendKind;
};

// Fragments waiting for the pixel stage, and where they go.
struct Batch
{
    static constexpr std::uint32_t SIZE = 32;
    GxFragment fragments[SIZE];
    GxColor colours[SIZE];
    std::uint8_t pass[SIZE];
    std::uint32_t at[SIZE];
    // Colour channels from this one on are zero in every fragment.
    std::uint32_t zeroFrom = 0;

    // Ready for a draw with `channels` colour channels: the others zero.
    void use(std::uint32_t channels)
    {
        for (std::uint32_t ch = channels; ch < zeroFrom; ++ch)
            for (GxFragment& f : fragments)
                f.color[ch] = GxColor();
        zeroFrom = channels;
    }
};

// The pixels of row `row` (y on the screen) from left to right. CHANNELS
// and TEXGENS, when not -1, are the draw's counts fixed at compile time, so
// that the common draws step their attributes without loops. The pixels
// that pass the early tests are shaded a batch at a time.
template <int CHANNELS, int TEXGENS>
void drawSpan(const Triangle& t, GxEfb& efb, Batch& b, std::int32_t row, std::int32_t y, std::int32_t left,
              std::int32_t right)
{
    const Context& c = *t.context;
    const std::uint32_t channels = CHANNELS >= 0 ? static_cast<std::uint32_t>(CHANNELS) : c.channels;
    const std::uint32_t texGens = TEXGENS >= 0 ? static_cast<std::uint32_t>(TEXGENS) : c.texGens;
    // Everything at the span's first centre, then stepped: the
    // span depends on the triangle and the row only.
    const float fx = static_cast<float>(left) + 0.5f, fy = static_cast<float>(y) + 0.5f;
    // Only what the draw uses is stepped: 1/w for the colours,
    // the colours, and s t q of each coordinate.
    const std::uint32_t colorEnd = 1 + 4 * channels;
    const std::uint32_t texBegin = 1 + COLOR_ATTRS, texEnd = texBegin + 3 * texGens;
    float v[1 + ATTRS];
    if (channels)
        for (std::uint32_t i = 0; i < colorEnd; ++i)
            v[i] = t.plane[i][0] * fx + t.plane[i][1] * fy + t.plane[i][2];
    for (std::uint32_t i = texBegin; i < texEnd; ++i)
        v[i] = t.plane[i][0] * fx + t.plane[i][1] * fy + t.plane[i][2];
    double zf = t.depth[0] * (left + 0.5) + t.depth[1] * (y + 0.5) + t.depth[2];
    const auto step = [&]
    {
        if (channels)
            for (std::uint32_t i = 0; i < colorEnd; ++i)
                v[i] += t.plane[i][0];
        for (std::uint32_t i = texBegin; i < texEnd; ++i)
            v[i] += t.plane[i][0];
    };
    // A q that does not change along the row (an affine draw's) is divided
    // once: adding 0 leaves any q past the clamp as it was.
    bool qConstant[GX_TEXCOORDS] = {};
    float qInverse[GX_TEXCOORDS] = {};
    for (std::uint32_t n = 0; n < texGens; ++n)
    {
        const float q = v[texBegin + 3 * n + 2];
        qConstant[n] = t.plane[texBegin + 3 * n + 2][0] == 0.0f && std::fabs(q) >= 1e-20f;
        if (qConstant[n])
            qInverse[n] = 1.0f / q;
    }
    const PixelWrites writes(c);
    const auto depthPasses = [&](std::uint32_t z, std::size_t at) { return writes.depth(z, efb.depth[at]); };
    std::int32_t x = left;
    while (x <= right)
    {
        std::uint32_t queued = 0;
        for (; x <= right && queued < Batch::SIZE; ++x, zf += t.depth[0], step())
        {
            const std::size_t at =
                static_cast<std::size_t>(row) * GxEfb::WIDTH + static_cast<std::size_t>(x - c.offsetX);
            const std::uint32_t z = depthOf(zf);
            if (c.depthTest && c.depthEarly && !depthPasses(z, at))
                continue;
            GxFragment& f = b.fragments[queued];
            f.x = x - c.offsetX;
            f.y = row;
            f.depth = z;
            if (channels)
            {
                const float w = v[0] != 0.0f ? 1.0f / v[0] : 0.0f;
                for (std::uint32_t ch = 0; ch < channels; ++ch)
                {
                    std::uint8_t* out = &f.color[ch].r;
                    for (std::uint32_t k = 0; k < 4; ++k)
                        out[k] = toByte(v[1 + 4 * ch + k] * w);
                }
            }
            for (std::uint32_t n = 0; n < texGens; ++n)
            {
                // s/q and its change: the w of the divide cancels.
                const float* sv = v + 1 + COLOR_ATTRS + 3 * n;
                float r = qInverse[n];
                if (!qConstant[n])
                {
                    float q = sv[2];
                    if (std::fabs(q) < 1e-20f)
                        q = q < 0.0f ? -1e-20f : 1e-20f;
                    r = 1.0f / q;
                }
                const float s0 = sv[0] * r, t0 = sv[1] * r;
                f.tex[n][0] = s0;
                f.tex[n][1] = t0;
                if (!(c.derivatives & (1u << n)))
                    continue;
                const float* ps = t.plane[1 + COLOR_ATTRS + 3 * n];
                const float* pt = ps + 3;
                const float* pq = ps + 6;
                f.texDx[n][0] = (ps[0] - s0 * pq[0]) * r;
                f.texDy[n][0] = (ps[1] - s0 * pq[1]) * r;
                f.texDx[n][1] = (pt[0] - t0 * pq[0]) * r;
                f.texDy[n][1] = (pt[1] - t0 * pq[1]) * r;
            }
            b.at[queued++] = static_cast<std::uint32_t>(at);
        }
        if (queued == 0)
            continue;
        c.stage->shadeSpan(b.fragments, queued, b.colours, b.pass);
        for (std::uint32_t k = 0; k < queued; ++k)
        {
            if (!b.pass[k])
                continue;
            const GxColor& colour = b.colours[k];
            const std::uint32_t z = b.fragments[k].depth;
            const std::size_t at = b.at[k];
            if (c.depthTest && !c.depthEarly && !depthPasses(z, at))
                continue;
            writes.write(colour, efb.color[at]);
        }
    }
}

// Four lanes of floats, of signed and of unsigned 32-bit integers, and
// eight of 16-bit ones: the compiler's vector extension (SSE2 on x86-64).
// Each lane gets the operations one pixel gets alone, so the same bits.
// Colours are read as words with red in the low byte.
static_assert(std::endian::native == std::endian::little);
typedef float F4 __attribute__((vector_size(16)));
typedef std::int32_t I4 __attribute__((vector_size(16)));
typedef std::uint32_t U4 __attribute__((vector_size(16)));
typedef std::uint16_t U16x8 __attribute__((vector_size(16)));

inline F4 splat(float v)
{
    return F4{v, v, v, v};
}
inline F4 loadF4(const float* p)
{
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline U4 loadU4(const std::uint32_t* p)
{
    U4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storeF4(float* p, F4 v)
{
    std::memcpy(p, &v, sizeof v);
}
inline void storeI4(std::int32_t* p, I4 v)
{
    std::memcpy(p, &v, sizeof v);
}
inline void storeU4(std::uint32_t* p, U4 v)
{
    std::memcpy(p, &v, sizeof v);
}
// a in the lanes where mask is set (all ones), b in the others.
inline F4 select(I4 mask, F4 a, F4 b)
{
    return reinterpret_cast<F4>((mask & reinterpret_cast<I4>(a)) | (~mask & reinterpret_cast<I4>(b)));
}
inline F4 abs4(F4 v)
{
    return reinterpret_cast<F4>(reinterpret_cast<I4>(v) & I4{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF});
}
// The larger and the smaller of each lane of v and of a bound, the bound
// where v is not a number (x86's maximum and minimum take the second
// operand then, and for equal ones, which are the same value).
inline F4 atLeast(F4 v, F4 bound)
{
#if defined(__SSE2__)
    return _mm_max_ps(v, bound);
#else
    return select(v > bound, v, bound);
#endif
}
inline F4 atMost(F4 v, F4 bound)
{
#if defined(__SSE2__)
    return _mm_min_ps(v, bound);
#else
    return select(v < bound, v, bound);
#endif
}
// toByte of each lane: 0 for none above 0 (and not a number), 255 from
// 255 on, else rounded (255.5 rounds down to 255 as 255 stands).
inline I4 toBytes(F4 v)
{
    return __builtin_convertvector(atMost(atLeast(v, splat(0.0f)), splat(255.0f)) + splat(0.5f), I4);
}
// The colour words of four pixels from their 1/w and colour channels
// divided by w: each channel times w (none where 1/w is 0), as a byte.
inline U4 colourWords4(F4 ws, F4 rs, F4 gs, F4 bs, F4 as)
{
    const I4 set = ws != splat(0.0f);
    const F4 r = select(set, splat(1.0f) / select(set, ws, splat(1.0f)), splat(0.0f));
    const U4 red = reinterpret_cast<U4>(toBytes(rs * r));
    const U4 green = reinterpret_cast<U4>(toBytes(gs * r));
    const U4 blue = reinterpret_cast<U4>(toBytes(bs * r));
    const U4 alpha = reinterpret_cast<U4>(toBytes(as * r));
    return red | green << 8 | blue << 16 | alpha << 24;
}
// gxFixed8 of each lane.
inline I4 fixed8(F4 v)
{
    const F4 limit = splat(1 << 22);
    v = atMost(atLeast(v, -limit), limit);
    const F4 x = v * splat(256.0f);
    const I4 i = __builtin_convertvector(x, I4);
    return i + (__builtin_convertvector(i, F4) > x); // a true compare is -1
}
// How one axis of a texture wraps its texel indices, for four at once: a
// mask, or a clamp to 0 .. last (when inLanes).
struct WrapLanes
{
    bool inLanes = false;
    std::int32_t mask = 0, last = 0;
};
inline WrapLanes wrapLanesOf(const GxFlatTexture& t, int axis)
{
    const std::int32_t size = axis == 0 ? t.width : t.height;
    if (t.repeatMask[axis])
        return {true, t.repeatMask[axis], 0};
    if (t.wrap[axis] != GX_REPEAT && t.wrap[axis] != GX_MIRROR && size > 0)
        return {true, 0, size - 1};
    return {};
}
// GxFlatTexture::wrapS or wrapT of each lane.
inline I4 wrapLanes(I4 i, const WrapLanes& w)
{
    if (w.mask)
        return i & w.mask;
    const I4 zero = {}, last = {w.last, w.last, w.last, w.last};
    i &= ~(i < zero); // below 0: 0
    const I4 above = i > last;
    return (i & ~above) | (last & above);
}

// gxBlendWords of each lane: each channel's sum fits 16 bits, so the
// 16-bit lanes give what the 32-bit word's halves give.
inline U4 blendWords4(U4 x, U4 y, U4 f)
{
    const U4 lanes = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    const U4 fBoth = f | f << 16;
    const U16x8 ff = reinterpret_cast<U16x8>(fBoth);
    const U16x8 gg = reinterpret_cast<U16x8>(U4{0x01000100u, 0x01000100u, 0x01000100u, 0x01000100u} - fBoth);
    const U16x8 round = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    const U16x8 even =
        (reinterpret_cast<U16x8>(x & lanes) * gg + reinterpret_cast<U16x8>(y & lanes) * ff + round) >> 8;
    const U16x8 odd = (reinterpret_cast<U16x8>(x >> 8 & lanes) * gg +
                       reinterpret_cast<U16x8>(y >> 8 & lanes) * ff + round) >>
                      8;
    return reinterpret_cast<U4>(even) | reinterpret_cast<U4>(odd) << 8;
}

// gxLerpColor<TEXEL_TIMES_COLOUR> of each lane's texel and colour words:
// gxLerp8(0, texel, colour) of each channel fits 16 bits.
inline U4 modulateWords4(U4 texel, U4 colour)
{
    const U4 lanes = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    const U16x8 round = {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};
    const U16x8 ce = reinterpret_cast<U16x8>(colour & lanes),
                co = reinterpret_cast<U16x8>(colour >> 8 & lanes);
    const U16x8 even = (reinterpret_cast<U16x8>(texel & lanes) * (ce + (ce >> 7)) + round) >> 8;
    const U16x8 odd = (reinterpret_cast<U16x8>(texel >> 8 & lanes) * (co + (co >> 7)) + round) >> 8;
    return reinterpret_cast<U4>(even) | reinterpret_cast<U4>(odd) << 8;
}

// Lanes 0 .. m - 1 of values: v, then v stepped by dv for each, leaving v
// at the next; the lanes up to a multiple of four repeat the last, so that
// every lane worked on four at a time holds a value that was set.
inline void stepLanes(float* values, std::int32_t m, float& v, float dv)
{
    for (std::int32_t k = 0; k < m; ++k)
    {
        values[k] = v;
        v += dv;
    }
    for (std::int32_t k = m; k % 4 != 0; ++k)
        values[k] = values[k - 1];
}

// Input `at` of a lerp stage (GxLerpStage::at) for four pixels: a channel
// of their texels' or rasterised colours' words, or one of the values v
// (the constants from 8 on).
inline I4 lerpInput4(std::uint8_t at, U4 texels, U4 colours, const std::int32_t* v)
{
    if (at < 8)
        return reinterpret_cast<I4>(((at < 4 ? texels : colours) >> (8u * (at & 3u))) & 255u);
    const std::int32_t k = v[at];
    return I4{k, k, k, k};
}

// gxLerpColor<ANY> of four pixels, as words: each channel d + gxLerp8(a, b,
// c) clamped to 0..255. That is gxLerpColor<D_ONLY> and <B_TIMES_C> too:
// their a and b, or a and d, are constants of 0, whose lerp adds nothing
// and whose b times c stays within 0..255.
inline U4 lerpWords4(const std::uint8_t at[4][4], U4 texels, U4 colours, const std::int32_t* v)
{
    const I4 zero = {}, most = {255, 255, 255, 255}, whole = {256, 256, 256, 256},
             half = {128, 128, 128, 128};
    U4 out = {};
    for (std::uint32_t ch = 0; ch < 4; ++ch)
    {
        const std::uint8_t* in = at[ch];
        const I4 a = lerpInput4(in[0], texels, colours, v), b = lerpInput4(in[1], texels, colours, v);
        const I4 c = lerpInput4(in[2], texels, colours, v), d = lerpInput4(in[3], texels, colours, v);
        const I4 w = c + (c >> 7);
        I4 r = d + ((a * (whole - w) + b * w + half) >> 8);
        r &= ~(r < zero);
        const I4 above = r > most;
        r = (r & ~above) | (most & above);
        out |= reinterpret_cast<U4>(r) << (8u * ch);
    }
    return out;
}

// Four lanes of four values each (a value of four pixels, say) as the four
// lanes' first values, then their second, third and fourth.
inline void transpose4(const F4* lanes, F4& first, F4& second, F4& third, F4& fourth)
{
    const F4 low01 = __builtin_shufflevector(lanes[0], lanes[1], 0, 4, 1, 5);
    const F4 high01 = __builtin_shufflevector(lanes[0], lanes[1], 2, 6, 3, 7);
    const F4 low23 = __builtin_shufflevector(lanes[2], lanes[3], 0, 4, 1, 5);
    const F4 high23 = __builtin_shufflevector(lanes[2], lanes[3], 2, 6, 3, 7);
    first = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    second = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    third = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    fourth = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
}

// The colour words of texels x[0] .. x[3] of a row.
inline U4 gather4(const GxColor* row, const std::int32_t* x)
{
    const auto word = [](const GxColor& colour) { return std::bit_cast<std::uint32_t>(colour); };
    return U4{word(row[x[0]]), word(row[x[1]]), word(row[x[2]]), word(row[x[3]])};
}

// The colour words of texels x[0] .. x[3] of a row (left) and of the
// texels just after each (right), each pair read as one double word.
inline void pairsOf(const GxColor* row, const std::int32_t* x, U4& left, U4& right)
{
    typedef std::uint64_t U2 __attribute__((vector_size(16)));
    const auto pair = [row](std::int32_t at)
    {
        std::uint64_t both;
        std::memcpy(&both, row + at, sizeof both);
        return both;
    };
    const U4 low = reinterpret_cast<U4>(U2{pair(x[0]), pair(x[1])});
    const U4 high = reinterpret_cast<U4>(U2{pair(x[2]), pair(x[3])});
    left = __builtin_shufflevector(low, high, 0, 2, 4, 6);
    right = __builtin_shufflevector(low, high, 1, 3, 5, 7);
}

// Each channel of two lanes' colour words added, at most 255: the
// processor's saturating byte sum where it has one.
inline U4 addWords4(U4 x, U4 y)
{
#if defined(__SSE2__)
    return reinterpret_cast<U4>(_mm_adds_epu8(reinterpret_cast<__m128i>(x), reinterpret_cast<__m128i>(y)));
#else
    const U4 lanes = {0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu, 0x00FF00FFu};
    const U16x8 none = {};
    const U16x8 even = reinterpret_cast<U16x8>(x & lanes) + reinterpret_cast<U16x8>(y & lanes);
    const U16x8 odd = reinterpret_cast<U16x8>(x >> 8 & lanes) + reinterpret_cast<U16x8>(y >> 8 & lanes);
    // A sum past 255 has its ninth bit set: every bit of its low byte set.
    const U4 evenSat = reinterpret_cast<U4>(even | (none - (even >> 8))) & lanes;
    const U4 oddSat = reinterpret_cast<U4>(odd | (none - (odd >> 8))) & lanes;
    return evenSat | oddSat << 8;
#endif
}

// depthOf of four depths: clamped to 0 .. DEPTH_MAX (not a number to 0, as
// the maximum with 0 gives the second operand then), then rounded as
// depthOf rounds: the same sum and truncation.
inline I4 depthsOf4(const double* z)
{
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd(), most = _mm_set1_pd(DEPTH_MAX), half = _mm_set1_pd(0.5);
    const auto two = [&](const double* at)
    { return _mm_cvttpd_epi32(_mm_add_pd(_mm_min_pd(_mm_max_pd(_mm_loadu_pd(at), zero), most), half)); };
    return reinterpret_cast<I4>(_mm_unpacklo_epi64(two(z), two(z + 2)));
#else
    return I4{static_cast<std::int32_t>(depthOf(z[0])), static_cast<std::int32_t>(depthOf(z[1])),
              static_cast<std::int32_t>(depthOf(z[2])), static_cast<std::int32_t>(depthOf(z[3]))};
#endif
}

// Bit k set for each lane k of a mask whose lane is set (all ones).
inline std::uint32_t laneBits(I4 mask)
{
#if defined(__SSE2__)
    return static_cast<std::uint32_t>(_mm_movemask_ps(reinterpret_cast<__m128>(mask)));
#else
    return (mask[0] & 1u) | (mask[1] & 2u) | (mask[2] & 4u) | (mask[3] & 8u);
#endif
}

// gxCompare of a depth function for four lanes at once: its three bits
// pass less, equal and greater (and a function past GX_ALWAYS passes all,
// as gxCompare's).
struct DepthCompare4
{
    explicit DepthCompare4(GxCompare function)
    {
        const std::uint32_t bits = function > GX_ALWAYS ? 7u : static_cast<std::uint32_t>(function);
        const auto lanes = [&](std::uint32_t bit)
        {
            const std::int32_t all = bits & bit ? -1 : 0;
            return I4{all, all, all, all};
        };
        less = lanes(1), equal = lanes(2), greater = lanes(4);
    }
    // The lanes where a passes against b.
    I4 passes(I4 a, I4 b) const { return ((a < b) & less) | ((a == b) & equal) | ((a > b) & greater); }

    I4 less, equal, greater;
};

// The early depth test of up to four pixels, in order (`valid` of them:
// lanes past those are not tested): the depths z against those stored at
// the pixels' places, which the passing ones replace when the draw updates
// depth. Answers a bit for each pixel that fails. Four pixels side by side
// on a row are read and written as one.
inline std::uint32_t depthTest4(const PixelWrites& writes, const DepthCompare4& compare, I4 z,
                                std::uint32_t* depths, const std::uint32_t* places, std::uint32_t valid)
{
    if (valid == 4 && places[3] == places[0] + 3)
    {
        std::uint32_t* const four = depths + places[0];
        I4 stored;
        std::memcpy(&stored, four, sizeof stored);
        // Stored depths are 24-bit: compared as gxCompare's signed values.
        const I4 pass = compare.passes(z, stored);
        if (writes.zUpdate)
        {
            const I4 kept = (z & pass) | (stored & ~pass);
            std::memcpy(four, &kept, sizeof kept);
        }
        return ~laneBits(pass) & 15u;
    }
    std::uint32_t failed = 0;
    for (std::uint32_t k = 0; k < valid; ++k)
        if (!writes.depth(static_cast<std::uint32_t>(z[k]), depths[places[k]]))
            failed |= 1u << k;
    return failed;
}

// Fills a run of up to `run` pixels from the rows in order, going on from
// pixel x of row `current` (both moved on): each row's stretch of the run,
// from..end, has its pixels' places in the frame buffer put in pixelAt and
// is handed to step(place of its first pixel, from, end); each row begun
// after it is handed to startRow. Answers the pixels in the run.
template <class Step, class StartRow>
[[gnu::always_inline]] inline std::uint32_t fillRun(const Context& c, const RowSpan* spans, std::uint32_t count,
                                                    std::uint32_t& current, std::int32_t& x, std::uint32_t run,
                                                    std::uint32_t* pixelAt, Step step, StartRow startRow)
{
    std::uint32_t m = 0;
    while (m < run && current < count)
    {
        const RowSpan& rowSpan = spans[current];
        const std::uint32_t end = m + static_cast<std::uint32_t>(std::min<std::int32_t>(
                                          static_cast<std::int32_t>(run - m), rowSpan.right - x + 1));
        const auto first =
            static_cast<std::uint32_t>(rowSpan.row * static_cast<std::int32_t>(GxEfb::WIDTH) + x - c.offsetX);
        for (std::uint32_t k = m; k < end; ++k)
            pixelAt[k] = first + (k - m);
        step(first, m, end);
        x += static_cast<std::int32_t>(end - m);
        m = end;
        if (x > rowSpan.right && ++current < count)
        {
            x = spans[current].left;
            startRow(spans[current]);
        }
    }
    return m;
}

// Asks for the frame buffer's lines of a stretch of `pixels` pixels of one
// row from place `first` on (the depths' too, unless null), so that they
// are in by the time the depth test and the writes of its run reach them:
// stepping the run takes longer than a line takes to come from further out.
// A stretch is at most a run's 32 pixels: its first and last pixels' lines
// are all of its lines but for the one between them of a stretch that
// spans three.
[[gnu::always_inline]] inline void prefetchStretch(const GxColor* colours, const std::uint32_t* depths,
                                                   std::uint32_t first, std::uint32_t pixels)
{
    if (depths)
    {
        __builtin_prefetch(depths + first);
        __builtin_prefetch(depths + first + (pixels - 1));
    }
    __builtin_prefetch(colours + first, 1);
    __builtin_prefetch(colours + first + (pixels - 1), 1);
}

// The colours a run's n pixels were shaded (outs, words), in order: fogged
// at each pixel's depth (the alpha left as it was, for the test), into
// fogged when there is fog; then alpha tested, depth tested late, blended
// and written as the draw asks. xs are the pixels' places in the frame
// buffer, zs their depths.
[[gnu::always_inline]] inline void finishRun(const Context& c, const PixelWrites& writes, const GxFogStage* fog,
                                             const bool* alphaPasses, const std::uint32_t* outs,
                                             std::uint32_t* fogged, const std::uint32_t* xs,
                                             const std::uint32_t* zs, std::uint32_t n, GxColor* colours,
                                             std::uint32_t* depths)
{
    if (n == 0)
        return;
    if (fog)
    {
        fog->applyWords(n, zs, outs, fogged);
        outs = fogged;
    }
    const bool alphaAlways = c.alphaAlways, late = c.depthTest && !c.depthEarly;
    // Without a late depth test every pixel of a run goes on to be written;
    // with every alpha passing and the colour replaced or added, those
    // writes need no test or choice, only the channels not written kept.
    const bool wholeWrites = !late && alphaAlways && (writes.colorUpdate || writes.alphaUpdate) &&
                             (writes.blendKind == Context::BLEND_REPLACE || writes.blendKind == Context::BLEND_ADD);
    std::uint32_t i = 0;
    if (wholeWrites)
    {
        const std::uint32_t written = (writes.colorUpdate ? 0x00FFFFFFu : 0u) | (writes.alphaUpdate ? 0xFF000000u : 0u);
        const U4 mask = {written, written, written, written};
        // Every pixel of the run, in order: four written at once, but
        // for four that do not lie on one row.
        for (; i + 4 <= n; i += 4)
        {
            GxColor* const four = colours + xs[i];
            if (xs[i + 3] != xs[i] + 3)
            {
                for (std::uint32_t j = i; j < i + 4; ++j)
                    writes.write(std::bit_cast<GxColor>(outs[j]), colours[xs[j]]);
                continue;
            }
            U4 out = loadU4(outs + i);
            U4 old;
            std::memcpy(&old, four, sizeof old);
            if (writes.blendKind == Context::BLEND_ADD)
                out = addWords4(out, old);
            out = (out & mask) | (old & ~mask);
            std::memcpy(static_cast<void*>(four), &out, sizeof out);
        }
    }
    // Replacing whole colours that all pass, after the early depth test
    // or none: each pixel's colour stored.
    if (!late && alphaAlways && writes.blendKind == Context::BLEND_REPLACE && writes.colorUpdate &&
        writes.alphaUpdate)
        for (; i < n; ++i)
            colours[xs[i]] = std::bit_cast<GxColor>(outs[i]);
    for (; i < n; ++i)
    {
        const GxColor out = std::bit_cast<GxColor>(outs[i]);
        if (!alphaAlways && !alphaPasses[out.a])
            continue;
        if (late && !writes.depth(zs[i], depths[xs[i]]))
            continue;
        writes.write(out, colours[xs[i]]);
    }
}

// Rows of a draw whose pixel stage is a lerp stage (Context::lerp): each
// pixel's colour made here from the attributes the stage reads, stepped
// and divided as drawSpan steps and divides them, so the bytes are the
// same, without handing fragments over. SHAPE is the stage's, LINEAR its
// texture's filter and COLOUR whether it reads a colour channel the draw
// has. The rows of a small triangle are short: their pixels share runs.
template <GxLerpStage::Shape SHAPE, bool LINEAR, bool COLOUR>
void drawLerpRows(const Triangle& t, GxEfb& efb, const RowSpan* spans, std::uint32_t count)
{
    const Context& c = *t.context;
    const GxLerpStage& l = *c.lerp;
    const std::uint32_t texAt = 1 + COLOR_ATTRS + 3 * l.texCoord;
    // A texture's rows read all along a row when t and q do not change
    // along it: such rows are drawn one by one, the texture rows read
    // worked out once a row. A texture shown as it is is drawn by the ways
    // below for one row; the others go a row at a time here (rowByRow).
    const bool sameAlongRows =
        count > 1 && l.texture && t.plane[texAt + 1][0] == 0.0f && t.plane[texAt + 2][0] == 0.0f;
    if (SHAPE == GxLerpStage::TEXEL && !COLOUR && sameAlongRows)
    {
        for (std::uint32_t i = 0; i < count; ++i)
            drawLerpRows<SHAPE, LINEAR, COLOUR>(t, efb, spans + i, 1);
        return;
    }
    const std::int32_t row = spans[0].row, left = spans[0].left, right = spans[0].right;
    float fx = static_cast<float>(left) + 0.5f, fy = static_cast<float>(spans[0].y) + 0.5f;
    const auto at = [&](std::uint32_t i) { return t.plane[i][0] * fx + t.plane[i][1] * fy + t.plane[i][2]; };
    // 1/w and the channel's colour divided by w.
    const std::uint32_t colourAt = 1 + 4 * (l.channel & 1);
    float w = 0.0f, cr = 0.0f, cg = 0.0f, cb = 0.0f, ca = 0.0f;
    const float dw = t.plane[0][0], dcr = t.plane[colourAt][0], dcg = t.plane[colourAt + 1][0],
                dcb = t.plane[colourAt + 2][0], dca = t.plane[colourAt + 3][0];
    if (COLOUR)
        w = at(0), cr = at(colourAt), cg = at(colourAt + 1), cb = at(colourAt + 2), ca = at(colourAt + 3);
    // s t q of the coordinate read, and the texture read there (held here,
    // as the context's fields are in PixelWrites).
    const GxFlatTexture* const texture = l.texture;
    const GxFlatTexture tex = texture ? *texture : GxFlatTexture{};
    const bool* const alphaPasses = l.alphaPasses;
    const bool alphaAlways = c.alphaAlways;
    // Fog needs each pixel's depth, tested or not.
    const GxFogStage* const fog = l.fog;
    const bool depthRead = c.depthTest || fog;
    const PixelWrites writes(c);
    float ts = 0.0f, tt = 0.0f, tq = 0.0f, dts = 0.0f, dtt = 0.0f, dtq = 0.0f;
    const bool rowByRow = sameAlongRows;
    bool qConstant = false;
    float qInverse = 0.0f;
    const float width = l.size[0], height = l.size[1];
    // With q and t the same all along the row (a screen-aligned draw's), so
    // are the texture rows read: worked out once a row, from its first
    // pixel's t and q. (Adding 0 to t changes at most the sign of a zero,
    // which no read sees.)
    bool rowsConstant = false;
    GxFlatTexture::Rows rows;
    const auto rowConstants = [&]
    {
        // (Rows sharing runs divide by each pixel's q: 1 / q all the same.)
        qConstant = (count == 1 || rowByRow) && dtq == 0.0f && std::fabs(tq) >= 1e-20f;
        if (qConstant)
            qInverse = 1.0f / tq;
        rowsConstant = qConstant && dtt == 0.0f;
        if (rowsConstant)
            rows = tex.rows<LINEAR>(tt * qInverse * height);
    };
    if (texture)
    {
        // (Without a texture read there may be no such coordinate.)
        ts = at(texAt), tt = at(texAt + 1), tq = at(texAt + 2);
        dts = t.plane[texAt][0], dtt = t.plane[texAt + 1][0], dtq = t.plane[texAt + 2][0];
        rowConstants();
    }
    // A texture shown as it is along one row of texels (the full-screen
    // passes' draws, a glow spread over the screen): each pixel's colour
    // replaced by its texel or the texel added to it, as below, without the
    // steps for what such a draw does not have: the texels are read (and
    // blended, when filtered) and the pixels written four at a time.
    if constexpr (SHAPE == GxLerpStage::TEXEL && !COLOUR)
        if (rowsConstant && !depthRead && c.alphaAlways && c.colorUpdate && c.alphaUpdate &&
            (c.blendKind == Context::BLEND_REPLACE || c.blendKind == Context::BLEND_ADD))
            if (const WrapLanes wrap = wrapLanesOf(tex, 0); wrap.inLanes)
            {
                GxColor* const out = efb.color.data() + static_cast<std::size_t>(row) * GxEfb::WIDTH - c.offsetX;
                const bool add = c.blendKind == Context::BLEND_ADD;
                const GxColor* const first = rows.first;
                const GxColor* const second = LINEAR ? rows.second : nullptr;
                const U4 down = {rows.fraction, rows.fraction, rows.fraction, rows.fraction};
                const U4 fractionBits = {255u, 255u, 255u, 255u};
                constexpr std::int32_t RUN = 32;
                alignas(16) float ss[RUN];
                const F4 scale = splat(qInverse), scaleS = splat(width);
                for (std::int32_t x = left; x <= right; x += RUN)
                {
                    const std::int32_t m = std::min(RUN, right - x + 1);
                    stepLanes(ss, m, ts, dts);
                    for (std::int32_t k = 0; k < m; k += 4)
                    {
                        const F4 coordinate = loadF4(ss + k) * scale * scaleS;
                        const I4 f = fixed8(LINEAR ? coordinate - splat(0.5f) : coordinate);
                        alignas(16) std::int32_t x0[4], x1[4];
                        const I4 left0 = wrapLanes(f >> 8, wrap);
                        storeI4(x0, left0);
                        U4 texels;
                        if constexpr (LINEAR)
                        {
                            const I4 right0 = wrapLanes((f >> 8) + 1, wrap);
                            storeI4(x1, right0);
                            U4 topLeft, topRight, bottomLeft, bottomRight;
                            // Where every right texel is the one just after
                            // its left (all but a wrap or a clamp at the
                            // edge), each pair is read as one.
                            const I4 adjacent = right0 == left0 + 1;
                            if ((adjacent[0] & adjacent[1] & adjacent[2] & adjacent[3]) != 0)
                            {
                                pairsOf(first, x0, topLeft, topRight);
                                pairsOf(second, x0, bottomLeft, bottomRight);
                            }
                            else
                            {
                                topLeft = gather4(first, x0), topRight = gather4(first, x1);
                                bottomLeft = gather4(second, x0), bottomRight = gather4(second, x1);
                            }
                            const U4 across = reinterpret_cast<U4>(f) & fractionBits;
                            texels = blendWords4(blendWords4(topLeft, topRight, across),
                                                 blendWords4(bottomLeft, bottomRight, across), down);
                        }
                        else
                            texels = gather4(first, x0);
                        GxColor* const pixels = out + x + k;
                        if (k + 4 <= m)
                        {
                            if (add)
                            {
                                U4 old;
                                std::memcpy(&old, pixels, sizeof old);
                                texels = addWords4(texels, old);
                            }
                            std::memcpy(static_cast<void*>(pixels), &texels, sizeof texels);
                            continue;
                        }
                        alignas(16) std::uint32_t words[4];
                        storeU4(words, texels);
                        for (std::int32_t i = 0; i < m - k; ++i)
                        {
                            const GxColor texel = std::bit_cast<GxColor>(words[i]);
                            GxColor& pixel = pixels[i];
                            pixel = add ? GxColor{static_cast<std::uint8_t>(std::min(255, texel.r + pixel.r)),
                                                  static_cast<std::uint8_t>(std::min(255, texel.g + pixel.g)),
                                                  static_cast<std::uint8_t>(std::min(255, texel.b + pixel.b)),
                                                  static_cast<std::uint8_t>(std::min(255, texel.a + pixel.a))}
                                        : texel;
                        }
                    }
                }
                return;
            }
    // The same unfiltered with an alpha test or the alpha kept: each pixel
    // its texel, written over the pixel's colour (and alpha, when it is
    // written), with nothing else to step or test but the alpha.
    if constexpr (SHAPE == GxLerpStage::TEXEL && !LINEAR && !COLOUR)
        if (rowsConstant && !depthRead && c.blendKind == Context::BLEND_REPLACE && c.colorUpdate)
        {
            GxColor* const out = efb.color.data() + static_cast<std::size_t>(row) * GxEfb::WIDTH - c.offsetX;
            const bool alphaUpdate = c.alphaUpdate;
            // Stepped as below, then scaled four pixels at once, for the
            // same texels; a run at a time.
            constexpr std::int32_t RUN = 32;
            alignas(16) float ss[RUN];
            alignas(16) std::int32_t fus[RUN];
            const F4 scale = splat(qInverse), scaleS = splat(width);
            for (std::int32_t x = left; x <= right; x += RUN)
            {
                const std::int32_t m = std::min(RUN, right - x + 1);
                stepLanes(ss, m, ts, dts);
                for (std::int32_t k = 0; k < m; k += 4)
                    storeI4(fus + k, fixed8(loadF4(ss + k) * scale * scaleS));
                for (std::int32_t k = 0; k < m; ++k)
                {
                    const GxColor texel = tex.sampleAt(rows, fus[k]);
                    if (!alphaAlways && !alphaPasses[texel.a])
                        continue;
                    GxColor& pixel = out[x + k];
                    pixel = alphaUpdate ? texel : GxColor{texel.r, texel.g, texel.b, pixel.a};
                }
            }
            return;
        }
    double zf = t.depth[0] * (left + 0.5) + t.depth[1] * (spans[0].y + 0.5) + t.depth[2];
    const double dz = t.depth[0];
    // The values at the first centre of a row after the first.
    const auto startRow = [&](const RowSpan& next)
    {
        fx = static_cast<float>(next.left) + 0.5f;
        fy = static_cast<float>(next.y) + 0.5f;
        if (COLOUR)
            w = at(0), cr = at(colourAt), cg = at(colourAt + 1), cb = at(colourAt + 2), ca = at(colourAt + 3);
        if (texture)
            ts = at(texAt), tt = at(texAt + 1), tq = at(texAt + 2);
        zf = t.depth[0] * (next.left + 0.5) + t.depth[1] * (next.y + 0.5) + t.depth[2];
    };
    const bool depthTested = c.depthTest, early = depthTested && c.depthEarly;
    std::int32_t v[8 + 16] = {};
    if constexpr (SHAPE != GxLerpStage::TEXEL && SHAPE != GxLerpStage::TEXEL_TIMES_COLOUR)
        std::copy(l.constants, l.constants + 16, v + 8);
    // Pixels are found by their place in the frame buffer.
    GxColor* const colours = efb.color.data();
    std::uint32_t* const depths = efb.depth.data();
    // A run of pixels at a time: first each one's values stepped from the
    // last; then, four pixels at once, their colours and texel coordinates
    // (lane by lane the operations of one pixel, so the same bits); then
    // each pixel's early test and (for a bilinear read, four) texels; the
    // blends of the bilinear reads four at once; then each pixel's colour
    // and its write.
    constexpr std::uint32_t RUN = 32;
    bool texelRows = texture && !rowsConstant;
    // Wraps that are a mask (a repeat of a power-of-two size) or a clamp
    // are worked out four texels at once; the others one by one.
    const WrapLanes wrapS = wrapLanesOf(tex, 0), wrapT = wrapLanesOf(tex, 1);
    const bool wrapsInLanes = texture && wrapS.inLanes && wrapT.inLanes;
    alignas(16) std::int32_t columns[2][RUN], texelRowsOf[2][RUN];
    // (Lanes past a run's end repeat its last pixel: every lane is worked
    // on a value that was set.)
    // Each pixel's 1/w and colour, and its alpha and s t q, as two lanes of
    // four, stepped as one: each lane's sum is the one it would be alone.
    alignas(16) F4 colourSteps[RUN], alphaTexSteps[RUN];
    alignas(16) std::int32_t fus[RUN], fvs[RUN];
    alignas(16) std::uint32_t colourWords[RUN], outOf[RUN];
    alignas(16) double zfs[RUN];
    std::uint32_t pixelAt[RUN], keptAt[RUN], keptZ[RUN];
    alignas(16) std::uint32_t zAll[RUN];
    alignas(16) std::uint32_t texelOf[RUN];
    const DepthCompare4 compare(c.zFunction);
    alignas(16) std::uint32_t taps[6][RUN], blended[RUN];
    const F4 scaleS = splat(width), scaleT = splat(height);
    // Lanes first .. end of the run from the values of the pixel stepped to,
    // each stepped from the last.
    const F4 colourStep = {dw, dcr, dcg, dcb}, alphaTexStep = {dca, dts, dtt, dtq};
    const auto stepRun = [&](std::uint32_t first, std::uint32_t end)
    {
        if (depthRead)
            for (std::uint32_t k = first; k < end; ++k)
            {
                zfs[k] = zf;
                zf += dz;
            }
        if (!COLOUR && !texture)
            return;
        F4 colour = {w, cr, cg, cb}, alphaTex = {ca, ts, tt, tq};
        for (std::uint32_t k = first; k < end; ++k)
        {
            colourSteps[k] = colour;
            alphaTexSteps[k] = alphaTex;
            colour += colourStep;
            alphaTex += alphaTexStep;
        }
        w = colour[0], cr = colour[1], cg = colour[2], cb = colour[3];
        ca = alphaTex[0], ts = alphaTex[1], tt = alphaTex[2], tq = alphaTex[3];
    };
    std::int32_t x = left;
    std::uint32_t current = 0; // the row being stepped
    while (current < count)
    {
        // Drawn a row at a time, a run ends at its row's end; a row's
        // texture rows are worked out at its first pixel.
        std::uint32_t run = RUN;
        if (rowByRow)
        {
            if (x == spans[current].left)
            {
                rowConstants();
                texelRows = !rowsConstant;
            }
            run = std::min(RUN, static_cast<std::uint32_t>(spans[current].right - x + 1));
        }
        const std::uint32_t m = fillRun(c, spans, count, current, x, run, pixelAt,
                                        [&](std::uint32_t first, std::uint32_t from, std::uint32_t end)
                                        {
                                            prefetchStretch(colours, depthTested ? depths : nullptr, first,
                                                            end - from);
                                            stepRun(from, end);
                                        },
                                        startRow);
        for (std::uint32_t k = m; k % 4 != 0; ++k)
        {
            colourSteps[k] = colourSteps[k - 1], alphaTexSteps[k] = alphaTexSteps[k - 1];
            if (depthRead)
                zfs[k] = zfs[k - 1];
        }
        for (std::uint32_t k = 0; k < m; k += 4)
        {
            // Four pixels' values, each value's four pixels in one.
            F4 ws, rs, gs, bs, as, ss, tts, qs;
            if (COLOUR || texture)
            {
                transpose4(colourSteps + k, ws, rs, gs, bs);
                transpose4(alphaTexSteps + k, as, ss, tts, qs);
            }
            if (COLOUR)
                storeU4(colourWords + k, colourWords4(ws, rs, gs, bs, as));
            if (texture)
            {
                // s/q and t/q, in texels.
                F4 r = splat(qInverse);
                if (!qConstant)
                {
                    const F4 q = qs;
                    const I4 tiny = abs4(q) < splat(1e-20f);
                    const F4 least = select(q < splat(0.0f), splat(-1e-20f), splat(1e-20f));
                    r = splat(1.0f) / select(tiny, least, q);
                }
                // Along one axis: the coordinate in texels in fixed point,
                // and the texel columns (or rows) read, wrapped here.
                const auto axis = [&](F4 coordinate, F4 size, std::int32_t* fixed,
                                      std::int32_t(&wrapped)[2][RUN], const WrapLanes& wrap)
                {
                    const F4 texels = coordinate * r * size;
                    const I4 f = fixed8(LINEAR ? texels - splat(0.5f) : texels);
                    storeI4(fixed + k, f);
                    if (wrapsInLanes)
                    {
                        storeI4(wrapped[0] + k, wrapLanes(f >> 8, wrap));
                        storeI4(wrapped[1] + k, wrapLanes((f >> 8) + 1, wrap));
                    }
                };
                axis(ss, scaleS, fus, columns, wrapS);
                if (texelRows)
                    axis(tts, scaleT, fvs, texelRowsOf, wrapT);
            }
        }
        // Each pixel's depth and the early test, four pixels at once; the
        // pixels it fails are marked and left out only when written.
        std::uint32_t failed = 0;
        if (depthRead)
            for (std::uint32_t k = 0; k < m; k += 4)
            {
                const I4 z = depthsOf4(zfs + k);
                storeI4(reinterpret_cast<std::int32_t*>(zAll + k), z);
                if (early)
                    failed |= depthTest4(writes, compare, z, depths, pixelAt + k, std::min(4u, m - k)) << k;
            }
        // A run the early test failed whole (a small triangle behind
        // another) writes nothing: its texels and colours go unread.
        if (failed != 0 && failed == ~0u >> (32u - m))
            continue;
        // Every pixel's texels (those of the pixels that failed too: nearly
        // all pass, and the reads are inside the texture).
        if (texture)
            for (std::uint32_t k = 0; k < m; ++k)
            {
                if (wrapsInLanes)
                {
                    // rowsAt and tapsAt from the wrapped columns and rows.
                    const auto rowLength = static_cast<std::size_t>(tex.width);
                    const GxColor* first =
                        texelRows ? tex.texels + static_cast<std::size_t>(texelRowsOf[0][k]) * rowLength
                                  : rows.first;
                    const auto x0 = static_cast<std::size_t>(columns[0][k]);
                    if (LINEAR)
                    {
                        const GxColor* second =
                            texelRows ? tex.texels + static_cast<std::size_t>(texelRowsOf[1][k]) * rowLength
                                      : rows.second;
                        const auto x1 = static_cast<std::size_t>(columns[1][k]);
                        taps[0][k] = std::bit_cast<std::uint32_t>(first[x0]);
                        taps[1][k] = std::bit_cast<std::uint32_t>(first[x1]);
                        taps[2][k] = std::bit_cast<std::uint32_t>(second[x0]);
                        taps[3][k] = std::bit_cast<std::uint32_t>(second[x1]);
                        taps[4][k] = static_cast<std::uint32_t>(fus[k] & 255);
                        taps[5][k] = texelRows ? static_cast<std::uint32_t>(fvs[k] & 255) : rows.fraction;
                    }
                    else
                        texelOf[k] = std::bit_cast<std::uint32_t>(first[x0]);
                }
                else if (const GxFlatTexture::Rows read = texelRows ? tex.rowsAt<LINEAR>(fvs[k]) : rows;
                         LINEAR)
                {
                    const GxFlatTexture::Taps tap = tex.tapsAt(read, fus[k]);
                    taps[0][k] = tap.topLeft, taps[1][k] = tap.topRight, taps[2][k] = tap.bottomLeft;
                    taps[3][k] = tap.bottomRight, taps[4][k] = tap.across, taps[5][k] = tap.down;
                }
                else
                    texelOf[k] = std::bit_cast<std::uint32_t>(tex.sampleAt(read, fus[k]));
            }
        // Lanes past the run's end repeat its last pixel's.
        for (std::uint32_t i = m; i % 4 != 0; ++i)
        {
            if (LINEAR && texture)
                for (auto& tap : taps)
                    tap[i] = tap[i - 1];
            if (!LINEAR && texture)
                texelOf[i] = texelOf[i - 1];
        }
        if (LINEAR && texture)
            for (std::uint32_t i = 0; i < m; i += 4)
            {
                const U4 top = blendWords4(loadU4(taps[0] + i), loadU4(taps[1] + i), loadU4(taps[4] + i));
                const U4 bottom = blendWords4(loadU4(taps[2] + i), loadU4(taps[3] + i), loadU4(taps[4] + i));
                storeU4(blended + i, blendWords4(top, bottom, loadU4(taps[5] + i)));
            }
        const std::uint32_t* const texels = LINEAR ? blended : texelOf;
        // The texels times the colours, four pixels at once.
        constexpr bool MODULATE = SHAPE == GxLerpStage::TEXEL_TIMES_COLOUR && COLOUR;
        if (MODULATE && texture)
            for (std::uint32_t i = 0; i < m; i += 4)
                storeU4(outOf + i, modulateWords4(loadU4(texels + i), loadU4(colourWords + i)));
        // A texel read and shown as it is is its pixel's colour.
        const bool texelsShown = SHAPE == GxLerpStage::TEXEL && texture;
        const std::uint32_t* outs = texelsShown ? texels : outOf;
        if constexpr (SHAPE != GxLerpStage::TEXEL && SHAPE != GxLerpStage::TEXEL_TIMES_COLOUR)
        {
            // The sum of any stage, four pixels at once.
            const U4 none = {};
            for (std::uint32_t i = 0; i < m; i += 4)
                storeU4(outOf + i, lerpWords4(l.at, texture ? loadU4(texels + i) : none,
                                              COLOUR ? loadU4(colourWords + i) : none, v));
        }
        else if (!(MODULATE && texture) && !texelsShown)
            for (std::uint32_t i = 0; i < m; ++i)
            {
                const GxColor colour = COLOUR ? std::bit_cast<GxColor>(colourWords[i]) : GxColor{};
                const GxColor texel = !texture ? GxColor{} : std::bit_cast<GxColor>(texels[i]);
                outOf[i] = std::bit_cast<std::uint32_t>(gxLerpColor<SHAPE>(texel, colour));
            }
        // The pixels the early test passed, in order.
        std::uint32_t n = m;
        const std::uint32_t* xs = pixelAt;
        const std::uint32_t* zs = zAll;
        if (failed)
        {
            n = 0;
            for (std::uint32_t k = 0; k < m; ++k)
                if (!(failed >> k & 1u))
                {
                    outOf[n] = outs[k];
                    keptAt[n] = pixelAt[k];
                    keptZ[n++] = zAll[k];
                }
            outs = outOf, xs = keptAt, zs = keptZ;
        }
        finishRun(c, writes, fog, alphaPasses, outs, outOf, xs, zs, n, colours, depths);
    }
}

// A mipmap's decoded levels and how each wraps four texel indices at once
// (wrapLanesOf), for the levels read four pixels at a time.
struct LevelLanes
{
    static constexpr std::uint32_t MOST = 16;
    explicit LevelLanes(const GxSampler& sampler)
    {
        for (std::uint32_t l = 0; l < MOST; ++l)
            if ((textures[l] = sampler.levelTexture(l)))
            {
                scales[l] = sampler.levelScale(l);
                wraps[l][0] = wrapLanesOf(*textures[l], 0), wraps[l][1] = wrapLanesOf(*textures[l], 1);
                inLanes[l] = wraps[l][0].inLanes && wraps[l][1].inLanes;
            }
    }
    // The level's texture when its wraps are worked out in lanes, else null.
    const GxFlatTexture* lanes(std::uint32_t level) const
    {
        return level < MOST && textures[level] && inLanes[level] ? textures[level] : nullptr;
    }

    const GxFlatTexture* textures[MOST] = {};
    const float* scales[MOST] = {};
    WrapLanes wraps[MOST][2];
    bool inLanes[MOST] = {};
};

// GxSampler::filtered of four pixels (u, v in level-0 texels) in one
// level: its texels, scaled, their fixed-point coordinates, wraps and
// bilinear blends four at a time (each lane the operations of one pixel,
// so the same bits).
inline U4 levelTexels4(const LevelLanes& levels, std::uint32_t level, bool linear, F4 u, F4 v)
{
    const GxFlatTexture& texture = *levels.textures[level];
    const WrapLanes& wrapS = levels.wraps[level][0];
    const WrapLanes& wrapT = levels.wraps[level][1];
    const F4 us = u * splat(levels.scales[level][0]), vs = v * splat(levels.scales[level][1]);
    const I4 width = {texture.width, texture.width, texture.width, texture.width};
    const auto words = [&](I4 rows, I4 columns)
    {
        alignas(16) std::int32_t at[4];
        storeI4(at, rows * width + columns);
        const auto word = [&](std::int32_t i) { return std::bit_cast<std::uint32_t>(texture.texels[i]); };
        return U4{word(at[0]), word(at[1]), word(at[2]), word(at[3])};
    };
    if (!linear)
        return words(wrapLanes(fixed8(vs) >> 8, wrapT), wrapLanes(fixed8(us) >> 8, wrapS));
    const I4 fu = fixed8(us - splat(0.5f)), fv = fixed8(vs - splat(0.5f));
    const I4 x0 = wrapLanes(fu >> 8, wrapS), x1 = wrapLanes((fu >> 8) + 1, wrapS);
    const I4 y0 = wrapLanes(fv >> 8, wrapT), y1 = wrapLanes((fv >> 8) + 1, wrapT);
    const U4 across = reinterpret_cast<U4>(fu) & 255u;
    const U4 top = blendWords4(words(y0, x0), words(y0, x1), across);
    const U4 bottom = blendWords4(words(y1, x0), words(y1, x1), across);
    return blendWords4(top, bottom, reinterpret_cast<U4>(fv) & 255u);
}

// GxSampler::read of the first four of `left` reads (at u, v) into out,
// four at once: when there are four, all of one level and filter, whose
// levels (that one, and the next where one blends it in) are decoded and
// wrapped in lanes. False, and nothing read, otherwise.
inline bool levelTexels4(const LevelLanes& levels, const GxSampler::Read* reads, std::uint32_t left,
                         const float* u, const float* v, std::uint32_t* out)
{
    if (left < 4)
        return false;
    const GxSampler::Read& r = reads[0];
    for (std::uint32_t k = 1; k < 4; ++k)
        if (reads[k].level != r.level || reads[k].linear != r.linear)
            return false;
    const bool between = (reads[0].between | reads[1].between | reads[2].between | reads[3].between) != 0;
    if (!levels.lanes(r.level) || (between && !levels.lanes(r.level + 1)))
        return false;
    const F4 us = loadF4(u), vs = loadF4(v);
    U4 texels = levelTexels4(levels, r.level, r.linear, us, vs);
    // A blend by 0 leaves the first level's texel as it is.
    if (between)
    {
        const auto by = [reads](std::uint32_t k) { return static_cast<std::uint32_t>(reads[k].between); };
        texels = blendWords4(texels, levelTexels4(levels, r.level + 1, r.linear, us, vs), U4{by(0), by(1), by(2), by(3)});
    }
    storeU4(out, texels);
    return true;
}

// Rows of a draw whose lerp stage reads a mipmap through its levels
// (GxLerpStage::levels): each pixel's values stepped, divided and turned
// into the coordinate's changes as drawSpan does, its texel read by the
// sampler at the level those changes choose, its colour made, fogged and
// written as the fragment path makes and writes it, without handing
// fragments over. SHAPE is the lerp as the fragment path works it out
// (D_ONLY, B_TIMES_C or ANY); COLOUR whether it reads a colour channel the
// draw has. A run of pixels at a time, as drawLerpRows: their values
// stepped one from the last, then four at once divided and tested early,
// the texels of those that pass read by the sampler together, and their
// colours made four at once.
template <GxLerpStage::Shape SHAPE, bool COLOUR>
void drawLevelRows(const Triangle& t, GxEfb& efb, const RowSpan* spans, std::uint32_t count)
{
    const Context& c = *t.context;
    const GxLerpStage& l = *c.lerp;
    const GxSampler& sampler = *l.levels;
    const bool oneFilter = sampler.oneFilter();
    const std::uint32_t colourAt = 1 + 4 * (l.channel & 1);
    const std::uint32_t texAt = 1 + COLOR_ATTRS + 3 * l.texCoord;
    const float* const ps = t.plane[texAt];
    const float* const pt = ps + 3;
    const float* const pq = ps + 6;
    const bool early = c.depthTest && c.depthEarly;
    const GxFogStage* const fog = l.fog;
    const PixelWrites writes(c);
    std::int32_t v[8 + 16] = {};
    std::copy(l.constants, l.constants + 16, v + 8);
    GxColor* const colours = efb.color.data();
    std::uint32_t* const depths = efb.depth.data();
    const DepthCompare4 compare(c.zFunction);

    float fx = 0.0f, fy = 0.0f;
    const auto at = [&](std::uint32_t i) { return t.plane[i][0] * fx + t.plane[i][1] * fy + t.plane[i][2]; };
    // 1/w and the colour, and the alpha and s t q, as two lanes of four
    // stepped as one: each lane's sum is the one it would be alone.
    F4 colour = {}, alphaTex = {};
    double zf = 0.0;
    const auto startRow = [&](const RowSpan& row)
    {
        fx = static_cast<float>(row.left) + 0.5f, fy = static_cast<float>(row.y) + 0.5f;
        if (COLOUR)
            colour = F4{at(0), at(colourAt), at(colourAt + 1), at(colourAt + 2)};
        alphaTex = F4{COLOUR ? at(colourAt + 3) : 0.0f, at(texAt), at(texAt + 1), at(texAt + 2)};
        zf = t.depth[0] * (row.left + 0.5) + t.depth[1] * (row.y + 0.5) + t.depth[2];
    };
    const F4 colourStep = {t.plane[0][0], t.plane[colourAt][0], t.plane[colourAt + 1][0], t.plane[colourAt + 2][0]};
    const F4 alphaTexStep = {COLOUR ? t.plane[colourAt + 3][0] : 0.0f, ps[0], pt[0], pq[0]};
    const float width = l.size[0], height = l.size[1];
    const F4 scaleS = splat(width), scaleT = splat(height);

    constexpr std::uint32_t RUN = 32;
    alignas(16) F4 colourSteps[RUN], alphaTexSteps[RUN];
    alignas(16) double zfs[RUN];
    alignas(16) std::uint32_t zAll[RUN], colourWords[RUN], texels[RUN], outs[RUN], fogged[RUN];
    std::uint32_t pixelAt[RUN], xs[RUN], zs[RUN];
    // Each pixel's coordinate in level-0 texels and its changes one pixel
    // right and one down; then those of the pixels kept.
    alignas(16) float us[RUN], vs[RUN], changes[4][RUN];
    float keptU[RUN], keptV[RUN], keptChanges[4][RUN];
    const float* const keptRight[2] = {keptChanges[0], keptChanges[1]};
    const float* const keptDown[2] = {keptChanges[2], keptChanges[3]};
    GxSampler::Read reads[RUN];
    const LevelLanes levels(sampler);
    // The pixels from..end of a run, the first at place `first`: their
    // lines of the frame buffer asked for, their values stepped.
    const auto stepRun = [&](std::uint32_t first, std::uint32_t from, std::uint32_t end)
    {
        prefetchStretch(colours, c.depthTest ? depths : nullptr, first, end - from);
        for (std::uint32_t k = from; k < end; ++k)
        {
            zfs[k] = zf;
            zf += t.depth[0];
            colourSteps[k] = colour;
            alphaTexSteps[k] = alphaTex;
            if (COLOUR)
                colour += colourStep;
            alphaTex += alphaTexStep;
        }
    };
    std::uint32_t row = 0; // the row being stepped
    std::int32_t x = spans[0].left;
    startRow(spans[0]);
    while (row < count)
    {
        const std::uint32_t m = fillRun(c, spans, count, row, x, RUN, pixelAt, stepRun, startRow);
        for (std::uint32_t k = m; k % 4 != 0; ++k)
        {
            colourSteps[k] = colourSteps[k - 1], alphaTexSteps[k] = alphaTexSteps[k - 1];
            zfs[k] = zfs[k - 1];
        }
        std::uint32_t failed = 0;
        for (std::uint32_t k = 0; k < m; k += 4)
        {
            const I4 z = depthsOf4(zfs + k);
            storeI4(reinterpret_cast<std::int32_t*>(zAll + k), z);
            if (early)
                failed |= depthTest4(writes, compare, z, depths, pixelAt + k, std::min(4u, m - k)) << k;
            F4 ws, rs, gs, bs, as, ss, tts, qs;
            transpose4(colourSteps + k, ws, rs, gs, bs);
            transpose4(alphaTexSteps + k, as, ss, tts, qs);
            if (COLOUR)
                storeU4(colourWords + k, colourWords4(ws, rs, gs, bs, as));
            // s/q and t/q (a q too near 0 kept at its sign's least), and
            // their changes.
            const I4 tiny = abs4(qs) < splat(1e-20f);
            const F4 least = select(qs < splat(0.0f), splat(-1e-20f), splat(1e-20f));
            const F4 r = splat(1.0f) / select(tiny, least, qs);
            const F4 s0 = ss * r, t0 = tts * r;
            storeF4(us + k, s0 * scaleS);
            storeF4(vs + k, t0 * scaleT);
            if (!oneFilter)
            {
                storeF4(changes[0] + k, (splat(ps[0]) - s0 * splat(pq[0])) * r * scaleS);
                storeF4(changes[1] + k, (splat(pt[0]) - t0 * splat(pq[0])) * r * scaleT);
                storeF4(changes[2] + k, (splat(ps[1]) - s0 * splat(pq[1])) * r * scaleS);
                storeF4(changes[3] + k, (splat(pt[1]) - t0 * splat(pq[1])) * r * scaleT);
            }
        }
        // The pixels the early test passed, in order, and their reads.
        std::uint32_t n = 0;
        for (std::uint32_t k = 0; k < m; ++k)
        {
            if (failed >> k & 1u)
                continue;
            keptU[n] = us[k], keptV[n] = vs[k];
            if (!oneFilter)
                for (std::uint32_t i = 0; i < 4; ++i)
                    keptChanges[i][n] = changes[i][k];
            if (COLOUR)
                colourWords[n] = colourWords[k];
            xs[n] = pixelAt[k];
            zs[n++] = zAll[k];
        }
        if (n == 0)
            continue;
        if (sampler.levelled())
        {
            sampler.readsOf(n, keptRight, keptDown, reads);
            for (std::uint32_t i = 0; i < n; i += 4)
                if (!levelTexels4(levels, reads + i, n - i, keptU + i, keptV + i, texels + i))
                    for (std::uint32_t k = i; k < std::min(n, i + 4); ++k)
                        texels[k] = std::bit_cast<std::uint32_t>(sampler.read(reads[k], keptU[k], keptV[k]));
        }
        else
        {
            // One level read one way (or none): the changes are not read.
            const float none[2] = {};
            for (std::uint32_t k = 0; k < n; ++k)
                texels[k] = std::bit_cast<std::uint32_t>(sampler.sample(keptU[k], keptV[k], none, none));
        }
        for (std::uint32_t i = n; i % 4 != 0; ++i)
        {
            texels[i] = texels[i - 1];
            if (COLOUR)
                colourWords[i] = colourWords[i - 1];
        }
        const U4 none = {};
        for (std::uint32_t i = 0; i < n; i += 4)
            storeU4(outs + i, lerpWords4(l.at, loadU4(texels + i), COLOUR ? loadU4(colourWords + i) : none, v));
        finishRun(c, writes, fog, l.alphaPasses, outs, fogged, xs, zs, n, colours, depths);
    }
}

template <GxLerpStage::Shape SHAPE> DrawRows lerpDrawer(bool linear, bool colour)
{
    return linear ? (colour ? &drawLerpRows<SHAPE, true, true> : &drawLerpRows<SHAPE, true, false>)
                  : (colour ? &drawLerpRows<SHAPE, false, true> : &drawLerpRows<SHAPE, false, false>);
}

// The code for the rows of a draw whose pixel stage is a lerp stage.
DrawRows rowsDrawer(const Context& c)
{
    if (c.lerp->levels)
    {
        const bool colour = c.lerp->channel < c.channels;
        switch (c.lerp->shape)
        {
        case GxLerpStage::D_ONLY:
        case GxLerpStage::TEXEL:
            return colour ? &drawLevelRows<GxLerpStage::D_ONLY, true> : &drawLevelRows<GxLerpStage::D_ONLY, false>;
        case GxLerpStage::B_TIMES_C:
        case GxLerpStage::TEXEL_TIMES_COLOUR:
            return colour ? &drawLevelRows<GxLerpStage::B_TIMES_C, true>
                          : &drawLevelRows<GxLerpStage::B_TIMES_C, false>;
        default:
            return colour ? &drawLevelRows<GxLerpStage::ANY, true> : &drawLevelRows<GxLerpStage::ANY, false>;
        }
    }
    const bool linear = c.lerp->texture && c.lerp->texture->linear;
    const bool colour = c.lerp->channel < c.channels;
    switch (c.lerp->shape)
    {
    case GxLerpStage::TEXEL:
        return lerpDrawer<GxLerpStage::TEXEL>(linear, colour);
    case GxLerpStage::TEXEL_TIMES_COLOUR:
        return lerpDrawer<GxLerpStage::TEXEL_TIMES_COLOUR>(linear, colour);
    case GxLerpStage::D_ONLY:
        return lerpDrawer<GxLerpStage::D_ONLY>(linear, colour);
    case GxLerpStage::B_TIMES_C:
        return lerpDrawer<GxLerpStage::B_TIMES_C>(linear, colour);
    default:
        return lerpDrawer<GxLerpStage::ANY>(linear, colour);
    }
}

// The words of the texels a single decoded level gives at four pixels'
// coordinates u and v (in texels), each read as GxFlatTexture::sample reads
// it: the coordinates in fixed point and their wraps four at once where a
// wrap is a mask or a clamp, the texels one by one, a bilinear read's blends
// four at once.
template <bool LINEAR>
[[gnu::always_inline]] inline U4 texels4(const GxFlatTexture& tex, const WrapLanes& wrapS, const WrapLanes& wrapT,
                                         F4 u, F4 v)
{
    const I4 fu = fixed8(LINEAR ? u - splat(0.5f) : u), fv = fixed8(LINEAR ? v - splat(0.5f) : v);
    alignas(16) std::int32_t x0[4], x1[4], y0[4], y1[4];
    const auto wrap = [](I4 i, const WrapLanes& lanes, std::int32_t* out, auto one)
    {
        if (lanes.inLanes)
            storeI4(out, wrapLanes(i, lanes));
        else
            for (int j = 0; j < 4; ++j)
                out[j] = static_cast<std::int32_t>(one(i[j]));
    };
    const auto across = [&tex](std::int32_t i) { return tex.wrapS(i); };
    const auto down = [&tex](std::int32_t i) { return tex.wrapT(i); };
    wrap(fu >> 8, wrapS, x0, across);
    wrap(fv >> 8, wrapT, y0, down);
    const GxColor* const texels = tex.texels;
    const auto width = static_cast<std::size_t>(tex.width);
    const auto texel = [&](const std::int32_t* x, const std::int32_t* y)
    {
        const auto word = [&](int j)
        {
            return std::bit_cast<std::uint32_t>(
                texels[static_cast<std::size_t>(y[j]) * width + static_cast<std::size_t>(x[j])]);
        };
        return U4{word(0), word(1), word(2), word(3)};
    };
    if constexpr (!LINEAR)
        return texel(x0, y0);
    wrap((fu >> 8) + 1, wrapS, x1, across);
    wrap((fv >> 8) + 1, wrapT, y1, down);
    const U4 fraction = {255u, 255u, 255u, 255u};
    const U4 right = reinterpret_cast<U4>(fu) & fraction;
    return blendWords4(blendWords4(texel(x0, y0), texel(x1, y0), right),
                       blendWords4(texel(x0, y1), texel(x1, y1), right), reinterpret_cast<U4>(fv) & fraction);
}

// texels4 where every pixel reads the same texture rows (rows, as the
// texture's rows() gives them for the pixels' v): only u changes.
template <bool LINEAR>
[[gnu::always_inline]] inline U4 texelsInRows4(const GxFlatTexture& tex, const WrapLanes& wrapS,
                                               const GxFlatTexture::Rows& rows, F4 u)
{
    const I4 fu = fixed8(LINEAR ? u - splat(0.5f) : u);
    alignas(16) std::int32_t x0[4], x1[4];
    const auto wrap = [&](I4 i, std::int32_t* out)
    {
        if (wrapS.inLanes)
            storeI4(out, wrapLanes(i, wrapS));
        else
            for (int j = 0; j < 4; ++j)
                out[j] = static_cast<std::int32_t>(tex.wrapS(i[j]));
    };
    wrap(fu >> 8, x0);
    if constexpr (!LINEAR)
        return gather4(rows.first, x0);
    wrap((fu >> 8) + 1, x1);
    const U4 right = reinterpret_cast<U4>(fu) & U4{255u, 255u, 255u, 255u};
    const U4 down = {rows.fraction, rows.fraction, rows.fraction, rows.fraction};
    return blendWords4(blendWords4(gather4(rows.first, x0), gather4(rows.first, x1), right),
                       blendWords4(gather4(rows.second, x0), gather4(rows.second, x1), right), down);
}

// The colour words the stages of a draw offered as stage reads make for n
// pixels (their texels' and colours' words up to the next multiple of
// eight there), into out: two texels added, four at once, or the pixel
// stage's sums.
[[gnu::always_inline]] inline void sumStages(const Context& c, const GxStageReads& r, std::uint32_t n,
                                             const std::uint32_t* const* texels,
                                             const std::uint32_t* const* colours, std::uint32_t* out)
{
    if (!r.texelsAdded)
    {
        c.stage->shadeWords((n + 3) & ~3u, texels, colours, out);
        return;
    }
    const U4 colour = {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu};
    for (std::uint32_t i = 0; i < n; i += 4)
        storeU4(out + i, addWords4(loadU4(texels[0] + i), loadU4(texels[1] + i) & colour));
}

// Calls code(std::integral_constant<std::uint32_t, n>) for n, one of N:
// code written for a count known when it is compiled.
template <std::uint32_t... N, class Code>
[[gnu::always_inline]] inline void withCount(std::integer_sequence<std::uint32_t, N...>, std::uint32_t n, Code code)
{
    static_cast<void>(((n == N && (code(std::integral_constant<std::uint32_t, N>{}), true)) || ...));
}

// stepLanes for N values at once (lanes[i] those of value v[i], stepped by
// dv[i]), so that their additions, each waiting on the one before it,
// overlap.
template <std::uint32_t N>
[[gnu::always_inline]] inline void stepLanesOf(float* const* lanes, std::int32_t m, float* v, const float* dv)
{
    float value[N == 0 ? 1 : N];
    for (std::uint32_t i = 0; i < N; ++i)
        value[i] = v[i];
    for (std::int32_t k = 0; k < m; ++k)
        for (std::uint32_t i = 0; i < N; ++i)
        {
            lanes[i][k] = value[i];
            value[i] += dv[i];
        }
    for (std::uint32_t i = 0; i < N; ++i)
    {
        v[i] = value[i];
        for (std::int32_t k = m; k % 4 != 0; ++k)
            lanes[i][k] = lanes[i][k - 1];
    }
}

// Rows of a draw whose pixel stage is offered as stage reads
// (Context::stages): each pixel's colours and texture coordinates stepped
// and divided as drawSpan steps and divides them, four pixels at once
// (lane by lane the operations of one pixel, so the same bytes), its texels
// read as the sampler reads them (texels4) and the stages summed by the
// pixel stage, a run of pixels at a time, without fragments. The rows of a
// small triangle share runs.
void drawStageRows(const Triangle& t, GxEfb& efb, const RowSpan* spans, std::uint32_t count)
{
    const Context& c = *t.context;
    const GxStageReads& r = *c.stages;
    constexpr std::uint32_t RUN = 32;
    // What is stepped, by its plane: 1/w and the colours of the channels
    // read (and drawn: the others are zero), and s t q of each coordinate
    // read; and where each of those stands in the list.
    constexpr std::uint32_t MOST = 1 + ATTRS;
    std::uint32_t stepped[MOST];
    std::uint32_t steppedCount = 0, colourAt[2] = {}, coordinateAt[GX_TEXCOORDS] = {};
    const std::uint32_t channels = r.channels & ((1u << c.channels) - 1u);
    if (channels)
        stepped[steppedCount++] = 0;
    for (std::uint32_t ch = 0; ch < 2; ++ch)
    {
        colourAt[ch] = steppedCount;
        for (std::uint32_t k = 0; channels >> ch & 1 && k < 4; ++k)
            stepped[steppedCount++] = 1 + 4 * ch + k;
    }
    std::uint32_t coordinates = 0;
    for (std::uint32_t i = 0; i < r.count; ++i)
        if (r.texture[i] && r.texCoord[i] < GX_TEXCOORDS)
            coordinates |= 1u << r.texCoord[i];
    for (std::uint32_t n = 0; n < GX_TEXCOORDS; ++n)
    {
        coordinateAt[n] = steppedCount;
        for (std::uint32_t k = 0; coordinates >> n & 1 && k < 3; ++k)
            stepped[steppedCount++] = 1 + COLOR_ATTRS + 3 * n + k;
    }
    // The values are stepped four at once: each lane's sum is the one it
    // would be alone.
    constexpr std::uint32_t FOURS = (MOST + 3) / 4;
    const std::uint32_t fours = (steppedCount + 3) / 4;
    F4 at[FOURS], step[FOURS];
    for (std::uint32_t g = 0; g < fours; ++g)
        for (std::uint32_t k = 0; k < 4; ++k)
            step[g][k] = 4 * g + k < steppedCount ? t.plane[stepped[4 * g + k]][0] : 0.0f;
    WrapLanes wraps[GX_TEV_STAGES][2];
    for (std::uint32_t i = 0; i < r.count; ++i)
        if (r.texture[i])
            wraps[i][0] = wrapLanesOf(*r.texture[i], 0), wraps[i][1] = wrapLanesOf(*r.texture[i], 1);

    // A coordinate whose t and q do not change along the one row drawn (a
    // screen-aligned draw's) divides by the same q all along it, and its
    // stages read the same texture rows: worked out once. (Adding 0 to t
    // changes at most the sign of a zero, which no read sees.)
    bool rowConstant[GX_TEXCOORDS] = {};
    float qInverse[GX_TEXCOORDS] = {};
    GxFlatTexture::Rows rows[GX_TEV_STAGES];
    const auto alongRows = [&t](std::uint32_t tc)
    {
        const std::uint32_t s = 1 + COLOR_ATTRS + 3 * tc;
        return t.plane[s + 1][0] == 0.0f && t.plane[s + 2][0] == 0.0f;
    };
    // Such rows are drawn one by one.
    if (count > 1 && coordinates)
    {
        bool all = true;
        for (std::uint32_t tc = 0; tc < GX_TEXCOORDS; ++tc)
            all = all && (!(coordinates >> tc & 1) || alongRows(tc));
        if (all)
        {
            for (std::uint32_t i = 0; i < count; ++i)
                drawStageRows(t, efb, spans + i, 1);
            return;
        }
    }
    for (std::uint32_t tc = 0; count == 1 && tc < GX_TEXCOORDS; ++tc)
    {
        if (!(coordinates >> tc & 1) || !alongRows(tc))
            continue;
        const float* const tp = t.plane[1 + COLOR_ATTRS + 3 * tc + 1];
        const float* const qp = t.plane[1 + COLOR_ATTRS + 3 * tc + 2];
        const float fx = static_cast<float>(spans[0].left) + 0.5f, fy = static_cast<float>(spans[0].y) + 0.5f;
        const float q = qp[0] * fx + qp[1] * fy + qp[2];
        if (!(std::fabs(q) >= 1e-20f))
            continue;
        rowConstant[tc] = true;
        qInverse[tc] = 1.0f / q;
        const float tq = (tp[0] * fx + tp[1] * fy + tp[2]) * qInverse[tc];
        for (std::uint32_t i = 0; i < r.count; ++i)
            if (r.texture[i] && r.texCoord[i] == tc)
                rows[i] = r.texture[i]->linear ? r.texture[i]->rows<true>(tq * r.size[i][1])
                                               : r.texture[i]->rows<false>(tq * r.size[i][1]);
    }

    const bool depthRead = c.depthTest || r.fog;
    const bool early = c.depthTest && c.depthEarly;
    // The texel words of the stages that read a texture zeroed (only those
    // are read, and past a run's pixels up to the next multiple of eight).
    const auto clearTexels = [&r](std::uint32_t (*words)[RUN])
    {
        for (std::uint32_t i = 0; i < r.count; ++i)
            if (r.texture[i])
                std::fill_n(words[i], RUN, 0u);
    };
    const PixelWrites writes(c);
    GxColor* const colours = efb.color.data();
    std::uint32_t* const depths = efb.depth.data();
    // One row whose every texture is read along rows found above, with no
    // colour or depth to step (a pass over the screen): only each
    // coordinate's s is stepped, as below, and its texels read, four pixels
    // at once.
    bool along = count == 1 && !channels && !depthRead;
    for (std::uint32_t i = 0; i < r.count; ++i)
        along = along && (!r.texture[i] || (r.texCoord[i] < GX_TEXCOORDS && rowConstant[r.texCoord[i]]));
    if (along)
    {
        const RowSpan& row = spans[0];
        const float fx = static_cast<float>(row.left) + 0.5f, fy = static_cast<float>(row.y) + 0.5f;
        // Each coordinate read: its lanes, its s and the step of s.
        alignas(16) float ss[GX_TEXCOORDS][RUN];
        float* lanes[GX_TEXCOORDS];
        float s[GX_TEXCOORDS], ds[GX_TEXCOORDS];
        std::uint32_t used = 0;
        for (std::uint32_t tc = 0; tc < GX_TEXCOORDS; ++tc)
            if (coordinates >> tc & 1)
            {
                const float* const plane = t.plane[1 + COLOR_ATTRS + 3 * tc];
                lanes[used] = ss[tc];
                s[used] = plane[0] * fx + plane[1] * fy + plane[2];
                ds[used++] = plane[0];
            }
        // (A colour channel the draw does not have reads as zero.)
        alignas(16) std::uint32_t words[GX_TEV_STAGES][RUN], zero[RUN] = {}, sums[RUN], fogged[RUN];
        clearTexels(words);
        const std::uint32_t* reads[GX_TEV_STAGES];
        for (std::uint32_t i = 0; i < GX_TEV_STAGES; ++i)
            reads[i] = words[i];
        const std::uint32_t* const none[2] = {zero, zero};
        std::uint32_t xs[RUN];
        const auto first = static_cast<std::uint32_t>(row.row * static_cast<std::int32_t>(GxEfb::WIDTH) - c.offsetX);
        for (std::int32_t x = row.left; x <= row.right; x += static_cast<std::int32_t>(RUN))
        {
            const auto m = static_cast<std::uint32_t>(std::min<std::int32_t>(RUN, row.right - x + 1));
            withCount(std::make_integer_sequence<std::uint32_t, GX_TEXCOORDS + 1>{}, used,
                      [&](auto n) __attribute__((always_inline))
                      { stepLanesOf<decltype(n)::value>(lanes, static_cast<std::int32_t>(m), s, ds); });
            // (Four at once: the places past m are not read.)
            const U4 place = U4{0, 1, 2, 3} + (first + static_cast<std::uint32_t>(x));
            for (std::uint32_t k = 0; k < m; k += 4)
                storeU4(xs + k, place + k);
            for (std::uint32_t stage = 0; stage < r.count; ++stage)
            {
                const GxFlatTexture* const texture = r.texture[stage];
                if (!texture)
                    continue;
                const std::uint32_t tc = r.texCoord[stage];
                const F4 scale = splat(qInverse[tc]), size = splat(r.size[stage][0]);
                for (std::uint32_t k = 0; k < m; k += 4)
                {
                    const F4 u = loadF4(ss[tc] + k) * scale * size;
                    storeU4(words[stage] + k,
                            texture->linear ? texelsInRows4<true>(*texture, wraps[stage][0], rows[stage], u)
                                            : texelsInRows4<false>(*texture, wraps[stage][0], rows[stage], u));
                }
            }
            sumStages(c, r, m, reads, none, sums);
            finishRun(c, writes, nullptr, r.alphaPasses, sums, fogged, xs, nullptr, m, colours, depths);
        }
        return;
    }
    double zf = 0.0, zfs[RUN];
    const auto startRow = [&](const RowSpan& row)
    {
        const float fx = static_cast<float>(row.left) + 0.5f, fy = static_cast<float>(row.y) + 0.5f;
        for (std::uint32_t g = 0; g < fours; ++g)
            for (std::uint32_t k = 0; k < 4; ++k)
            {
                const float* plane = t.plane[stepped[std::min(4 * g + k, steppedCount - 1)]];
                at[g][k] = plane[0] * fx + plane[1] * fy + plane[2];
            }
        zf = t.depth[0] * (row.left + 0.5) + t.depth[1] * (row.y + 0.5) + t.depth[2];
    };
    // Each pixel's stepped values, four to a lane; pixels past those kept
    // repeat the last one, so that every lane worked on holds a value that
    // was set.
    alignas(16) F4 values[FOURS][RUN];
    alignas(16) std::uint32_t texelWords[GX_TEV_STAGES][RUN], colourWords[2][RUN] = {}, outs[RUN], fogged[RUN];
    clearTexels(texelWords);
    const std::uint32_t* texels[GX_TEV_STAGES];
    for (std::uint32_t i = 0; i < GX_TEV_STAGES; ++i)
        texels[i] = texelWords[i];
    const std::uint32_t* const colourRuns[2] = {colourWords[0], colourWords[1]};
    std::uint32_t pixelAt[RUN], xs[RUN], zs[RUN], kept[RUN];

    std::int32_t x = spans[0].left;
    startRow(spans[0]);
    std::uint32_t current = 0; // the row being stepped
    while (current < count)
    {
        const std::uint32_t m = fillRun(c, spans, count, current, x, RUN, pixelAt,
                                        [&](std::uint32_t first, std::uint32_t from, std::uint32_t end)
                                        {
                                            prefetchStretch(colours, c.depthTest ? depths : nullptr, first,
                                                            end - from);
                                            if (depthRead)
                                                for (std::uint32_t k = from; k < end; ++k)
                                                {
                                                    zfs[k] = zf;
                                                    zf += t.depth[0];
                                                }
                                            // Each four values stepped along the stretch held
                                            // in a register, not read back from at[] for
                                            // every pixel.
                                            for (std::uint32_t g = 0; g < fours; ++g)
                                            {
                                                F4 value = at[g];
                                                const F4 by = step[g];
                                                for (std::uint32_t k = from; k < end; ++k)
                                                {
                                                    values[g][k] = value;
                                                    value += by;
                                                }
                                                at[g] = value;
                                            }
                                        },
                                        startRow);
        // The early depth test; the pixels that pass, in order.
        std::uint32_t n = 0;
        for (std::uint32_t k = 0; k < m; ++k)
        {
            const std::uint32_t z = depthRead ? depthOf(zfs[k]) : 0u;
            if (early && !writes.depth(z, depths[pixelAt[k]]))
                continue;
            kept[n] = k;
            xs[n] = pixelAt[k];
            zs[n++] = z;
        }
        if (n == 0)
            continue;
        for (std::uint32_t g = 0; g < fours; ++g)
        {
            F4* const value = values[g];
            for (std::uint32_t i = 0; i < n && n < m; ++i)
                value[i] = value[kept[i]];
            for (std::uint32_t i = n; i % 4 != 0; ++i)
                value[i] = value[i - 1];
        }
        for (std::uint32_t i = 0; i < n; i += 4)
        {
            // Each stepped value of the four pixels.
            F4 lanes[4 * FOURS];
            for (std::uint32_t g = 0; g < fours; ++g)
                transpose4(values[g] + i, lanes[4 * g], lanes[4 * g + 1], lanes[4 * g + 2], lanes[4 * g + 3]);
            if (channels)
            {
                const F4 pw = lanes[0];
                const I4 set = pw != splat(0.0f);
                const F4 inverse = select(set, splat(1.0f) / select(set, pw, splat(1.0f)), splat(0.0f));
                for (std::uint32_t ch = 0; ch < 2; ++ch)
                {
                    if (!(channels >> ch & 1))
                        continue;
                    U4 word = {};
                    for (std::uint32_t k = 0; k < 4; ++k)
                        word |= reinterpret_cast<U4>(toBytes(lanes[colourAt[ch] + k] * inverse)) << (8u * k);
                    storeU4(colourWords[ch] + i, word);
                }
            }
            // s/q and t/q of each coordinate read.
            F4 sq[GX_TEXCOORDS], tq[GX_TEXCOORDS];
            for (std::uint32_t tc = 0; tc < GX_TEXCOORDS; ++tc)
            {
                if (!(coordinates >> tc & 1))
                    continue;
                const F4* const stq = lanes + coordinateAt[tc];
                if (rowConstant[tc])
                {
                    sq[tc] = stq[0] * splat(qInverse[tc]);
                    continue;
                }
                const F4 q = stq[2];
                const I4 tiny = abs4(q) < splat(1e-20f);
                const F4 least = select(q < splat(0.0f), splat(-1e-20f), splat(1e-20f));
                const F4 inverse = splat(1.0f) / select(tiny, least, q);
                sq[tc] = stq[0] * inverse;
                tq[tc] = stq[1] * inverse;
            }
            for (std::uint32_t stage = 0; stage < r.count; ++stage)
            {
                const GxFlatTexture* const texture = r.texture[stage];
                if (!texture)
                    continue;
                const std::uint32_t tc = r.texCoord[stage];
                const F4 u = tc < GX_TEXCOORDS ? sq[tc] * splat(r.size[stage][0]) : splat(0.0f);
                U4 words;
                if (tc < GX_TEXCOORDS && rowConstant[tc])
                    words = texture->linear ? texelsInRows4<true>(*texture, wraps[stage][0], rows[stage], u)
                                            : texelsInRows4<false>(*texture, wraps[stage][0], rows[stage], u);
                else
                {
                    const F4 v = tc < GX_TEXCOORDS ? tq[tc] * splat(r.size[stage][1]) : splat(0.0f);
                    words = texture->linear ? texels4<true>(*texture, wraps[stage][0], wraps[stage][1], u, v)
                                            : texels4<false>(*texture, wraps[stage][0], wraps[stage][1], u, v);
                }
                storeU4(texelWords[stage] + i, words);
            }
        }
        sumStages(c, r, n, texels, colourRuns, outs);
        finishRun(c, writes, r.fog, r.alphaPasses, outs, fogged, xs, zs, n, colours, depths);
    }
}

// The span code for a draw handing fragments to its pixel stage: the one
// for its channel (at most 2) and coordinate counts.
DrawSpan spanDrawer(const Context& c)
{
    const std::uint32_t channels = c.channels, texGens = c.texGens;
    if (texGens == 1)
        return channels == 0 ? &drawSpan<0, 1> : channels == 1 ? &drawSpan<1, 1> : &drawSpan<2, 1>;
    if (texGens == 0 && channels == 1)
        return &drawSpan<1, 0>;
    return &drawSpan<-1, -1>;
}

// Draws the rows of one band: block b of ROW_BLOCK frame-buffer rows
// belongs to band b % bands.
void drawBand(const Triangle* triangles, std::size_t count, std::uint32_t band, std::uint32_t bands)
{
    GxEfb& efb = frameBuffer();
    Batch batch;
    for (const Triangle& t : std::span(triangles, count))
    {
        const Context& c = *t.context;
        batch.use(c.channels);
        const DrawSpan draw = c.drawSpan;
        const DrawRows drawRows = c.drawRows;
        const std::int32_t firstRow = t.minY - c.offsetY, lastRow = t.maxY - c.offsetY;
        std::int32_t block = firstRow / ROW_BLOCK;
        block +=
            static_cast<std::int32_t>((band + bands - static_cast<std::uint32_t>(block) % bands) % bands);
        for (; block * ROW_BLOCK <= lastRow; block += static_cast<std::int32_t>(bands))
        {
            const std::int32_t rowEnd = std::min(lastRow, block * ROW_BLOCK + ROW_BLOCK - 1);
            RowSpan spans[ROW_BLOCK];
            std::uint32_t spanCount = 0;
            for (std::int32_t row = std::max(firstRow, block * ROW_BLOCK); row <= rowEnd; ++row)
            {
                const std::int32_t y = row + c.offsetY;
                std::int32_t left = 0, right = 0;
                if (!span(t, y, left, right))
                    continue;
                if (drawRows)
                    spans[spanCount++] = {row, y, left, right};
                else
                    draw(t, efb, batch, row, y, left, right);
            }
            if (spanCount)
                drawRows(t, efb, spans, spanCount);
        }
    }
}

std::uint64_t boxArea(const Triangle& t)
{
    return std::uint64_t(t.maxX - t.minX + 1) * std::uint64_t(t.maxY - t.minY + 1);
}

void flush()
{
    Queue& q = queue();
    Workers& w = workers();
    // The triangles given to the background go first.
    w.wait();
    q.background.clear();
    const Triangle* first = q.triangles.data() + q.handed;
    const std::size_t count = q.triangles.size() - q.handed;
    if (count)
    {
        // A queue of a few small triangles (the quads of a blur, say) is
        // drawn here: waking the workers would cost more than it saves. The
        // bytes are the same either way.
        std::uint64_t area = 0;
        for (const Triangle& t : std::span(first, count))
            area += boxArea(t);
        const std::uint32_t bands = area < 2 * SMALL_FLUSH_AREA ? 1 : w.count();
        const std::function<void(std::uint32_t)> job = [&](std::uint32_t band)
        { drawBand(first, count, band, bands); };
        if (bands == 1)
            job(0);
        else
            w.run(job);
    }
    q.triangles.clear();
    q.handed = 0;
    q.contexts.clear();
}

// While draws are still being made, the workers other than the drawing
// thread draw the oldest queued triangles (all their rows), when they are
// idle and enough are waiting: the drawing thread's transform and set-up
// then overlap their pixels. Each pixel still gets its triangles in order:
// the rest are drawn (flush) only after these. Only triangles whose draws
// read nothing the program could change meanwhile are given, and not so
// many that the drawing thread would wait long for them at the flush.
void drawInBackground()
{
    Queue& q = queue();
    Workers& w = workers();
    if (w.count() < 2 || q.triangles.size() - q.handed < HANDOFF_TRIANGLES || w.busy())
        return;
    std::size_t end = q.handed;
    std::uint64_t area = 0;
    while (end < q.triangles.size() && end - q.handed < 2 * HANDOFF_TRIANGLES && area < HANDOFF_AREA &&
           q.triangles[end].context->detached)
        area += boxArea(q.triangles[end++]);
    if (end - q.handed < HANDOFF_TRIANGLES)
        return;
    q.background.assign(q.triangles.begin() + static_cast<std::ptrdiff_t>(q.handed),
                        q.triangles.begin() + static_cast<std::ptrdiff_t>(end));
    q.handed = end;
    const std::uint32_t bands = w.count() - 1;
    w.runInBackground([&q, bands](std::uint32_t worker)
                      { drawBand(q.background.data(), q.background.size(), worker - 1, bands); });
}

// ---------------------------------------------------------------------------
// Transform and lighting.

void transform34(const float m[3][4], const float v[3], float w, float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2] + m[r][3] * w;
}

void transform33(const float m[3][3], const float v[3], float out[3])
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
}

float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void normalise(float v[3])
{
    const float l = std::sqrt(dot3(v, v));
    if (l > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= l;
}

// What one light adds to a channel: the attenuation times the diffuse term.
float lightAmount(const GxChannelControl& c, const GxLightObj& light, const float eye[3], const float n[3])
{
    float l[3] = {light.position[0] - eye[0], light.position[1] - eye[1], light.position[2] - eye[2]};
    const float distance = std::sqrt(dot3(l, l));
    normalise(l);
    float attenuation = 1.0f;
    const float* a = light.angleAttenuation;
    const float* k = light.distanceAttenuation;
    if (c.attenuation == GX_AF_SPOT)
    {
        // The direction is held pointing back along the axis
        // (gxInitLightDir), so against the way to the light it gives the
        // cosine between the axis and the way from the light to the vertex.
        const float cosine = dot3(l, light.direction);
        const float angle = std::max(0.0f, a[0] + a[1] * cosine + a[2] * cosine * cosine);
        const float d = k[0] + k[1] * distance + k[2] * distance * distance;
        attenuation = d > 0.0f ? angle / d : 0.0f;
    }
    else if (c.attenuation == GX_AF_SPEC)
    {
        // The light is far away in the direction of its position; its
        // direction is the half-angle vector.
        float toLight[3] = {light.position[0], light.position[1], light.position[2]};
        normalise(toLight);
        std::memcpy(l, toLight, sizeof l);
        const float cosine = dot3(n, l) > 0.0f ? std::max(0.0f, dot3(n, light.direction)) : 0.0f;
        const float angle = std::max(0.0f, a[0] + a[1] * cosine + a[2] * cosine * cosine);
        const float d = k[0] + k[1] * cosine + k[2] * cosine * cosine;
        attenuation = d > 0.0f ? angle / d : 0.0f;
    }
    float diffuse = 1.0f;
    if (c.diffuse == GX_DF_SIGN)
        diffuse = dot3(n, l);
    else if (c.diffuse == GX_DF_CLAMP)
        diffuse = std::max(0.0f, dot3(n, l));
    return attenuation * diffuse;
}

// A light term in fixed point with 40 fraction bits: every
// float from 2^-16 up keeps all of its bits, and a term is held within
// 2^20, far past any light a channel can show, so that nine of them add
// without overflow.
constexpr double LIGHT_ONE = 1099511627776.0; // 2^40
std::int64_t fixedLight(float term)
{
    if (std::isnan(term))
        return 0;
    const double limited = std::clamp(static_cast<double>(term), -1048576.0, 1048576.0);
    return roundToInt(limited * LIGHT_ONE);
}

// fixedLight of each ambient component's share of 255, which every lit
// vertex adds: worked out once for the 256 bytes.
const std::int64_t* ambientLight()
{
    static const std::array<std::int64_t, 256> table = []
    {
        std::array<std::int64_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = fixedLight(static_cast<float>(b) / 255.0f);
        return t;
    }();
    return table.data();
}

// The amounts lightAmount gave for one vertex, kept for the channel
// controls after the first that light it the same way (colour and alpha,
// often both channels): the amount depends on the control only through its
// attenuation and diffuse functions.
struct LightAmounts
{
    std::uint32_t attenuation = ~0u, diffuse = ~0u;
    std::uint8_t known = 0; // bit n: amount[n] is light n's
    float amount[GX_LIGHTS] = {};

    float of(const GxChannelControl& c, const GxLightObj& light, std::uint32_t i, const float eye[3],
             const float n[3])
    {
        if (c.attenuation != attenuation || c.diffuse != diffuse)
        {
            attenuation = c.attenuation;
            diffuse = c.diffuse;
            known = 0;
        }
        if (!(known >> i & 1))
        {
            amount[i] = lightAmount(c, light, eye, n);
            known = static_cast<std::uint8_t>(known | 1u << i);
        }
        return amount[i];
    }
};

// Components first..last of a channel, as 0..255.
void litChannel(const GxState& s, const GxChannelControl& c, std::uint32_t ch, std::uint32_t first,
                std::uint32_t last, const GxVertex& v, const float eye[3], const float n[3], LightAmounts& amounts,
                float* out)
{
    const GxColor material = c.materialSource == GX_SRC_VTX ? v.color[ch] : s.materialColors[ch];
    const std::uint8_t* m = &material.r;
    if (!c.lighting)
    {
        for (std::uint32_t k = first; k <= last; ++k)
            out[k] = m[k];
        return;
    }
    // The terms are added in fixed point, exactly, so that the sum does not
    // depend on the order of the slots the lights were loaded into (which
    // follows the order of the draws), as floating-point additions would.
    const GxColor ambient = c.ambientSource == GX_SRC_VTX ? v.color[ch] : s.ambientColors[ch];
    const std::uint8_t* a = &ambient.r;
    std::int64_t sum[4] = {};
    const std::int64_t* const ambientTerm = ambientLight();
    for (std::uint32_t k = first; k <= last; ++k)
        sum[k] = ambientTerm[a[k]];
    for (std::uint32_t i = 0; i < GX_LIGHTS; ++i)
    {
        if (!(c.lightMask & (GX_LIGHT0 << i)))
            continue;
        const float amount = amounts.of(c, s.lights[i], i, eye, n);
        const std::uint8_t* lc = &s.lights[i].color.r;
        for (std::uint32_t k = first; k <= last; ++k)
            sum[k] += fixedLight(amount * lc[k] / 255.0f);
    }
    for (std::uint32_t k = first; k <= last; ++k)
        out[k] = m[k] * std::clamp(static_cast<float>(static_cast<double>(sum[k]) / LIGHT_ONE), 0.0f, 1.0f);
}

const float IDENTITY34[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

// The texture coordinates of one vertex: s t q for each generation.
void generateTexCoords(const GxState& s, const GxVertex& v, const float eye[3], const float nbt[3][3],
                       const float* colours, float* out)
{
    for (std::uint32_t n = 0; n < s.texGens && n < GX_TEXCOORDS; ++n)
    {
        const GxTexCoordGen& g = s.texCoordGens[n];
        float* stq = out + 3 * n;
        if (g.function >= GX_TG_BUMP0 && g.function < GX_TG_BUMP0 + GX_LIGHTS)
        {
            // Emboss: an earlier coordinate moved by the light's direction.
            const std::uint32_t from = g.source >= GX_TG_TEXCOORD0 ? g.source - GX_TG_TEXCOORD0 : 0;
            const float* base = from < n ? out + 3 * from : nullptr;
            const GxLightObj& light = s.lights[g.function - GX_TG_BUMP0];
            float l[3] = {light.position[0] - eye[0], light.position[1] - eye[1], light.position[2] - eye[2]};
            normalise(l);
            stq[0] = (base ? base[0] : 0.0f) + dot3(l, nbt[2]);
            stq[1] = (base ? base[1] : 0.0f) + dot3(l, nbt[1]);
            stq[2] = base ? base[2] : 1.0f;
            continue;
        }
        if (g.function == GX_TG_SRTG)
        {
            const float* c = colours + (g.source == GX_TG_COLOR0 + 1 ? 4 : 0);
            stq[0] = c[0] / 255.0f;
            stq[1] = c[1] / 255.0f;
            stq[2] = 1.0f;
            continue;
        }
        float in[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        if (g.source == GX_TG_POS)
            std::memcpy(in, v.position, sizeof v.position);
        else if (g.source == GX_TG_NRM)
            std::memcpy(in, v.normal, sizeof v.normal);
        else if (g.source == GX_TG_BINRM)
            std::memcpy(in, v.binormal, sizeof v.binormal);
        else if (g.source == GX_TG_TANGENT)
            std::memcpy(in, v.tangent, sizeof v.tangent);
        else if (g.source >= GX_TG_TEX0 && g.source < GX_TG_TEX0 + GX_TEXCOORDS)
        {
            in[0] = v.texCoord[g.source - GX_TG_TEX0][0];
            in[1] = v.texCoord[g.source - GX_TG_TEX0][1];
        }
        else if (g.source >= GX_TG_TEXCOORD0 && g.source < GX_TG_COLOR0 && g.source - GX_TG_TEXCOORD0 < n)
        {
            in[0] = out[3 * (g.source - GX_TG_TEXCOORD0)];
            in[1] = out[3 * (g.source - GX_TG_TEXCOORD0) + 1];
        }
        const std::uint32_t id = v.texMatrix[n];
        const float(*m)[4] = id < GX_IDENTITY ? s.textureMatrices[id] : IDENTITY34;
        for (int r = 0; r < 3; ++r)
            stq[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2] + m[r][3] * in[3];
        if (g.function != GX_TG_MTX3x4)
            stq[2] = 1.0f;
        if (g.normalise)
            normalise(stq);
        if (g.postMatrix >= GX_PTTEXMTX0 && g.postMatrix < GX_PTIDENTITY)
        {
            const float(*p)[4] =
                s.postTextureMatrices[((g.postMatrix - GX_PTTEXMTX0) / 3) % GX_PTTEXMTX_COUNT];
            float moved[3];
            transform34(p, stq, 1.0f, moved);
            std::memcpy(stq, moved, sizeof moved);
        }
    }
}

// What of a vertex's normal, binormal and tangent a draw reads: the
// normal for lighting, all three for emboss coordinates; the others are
// not worked out.
struct VertexNeeds
{
    bool normal = true, binormals = true;
};

VertexNeeds vertexNeeds(const GxState& s)
{
    VertexNeeds needs{false, false};
    for (std::uint32_t ch = 0; ch < 2 && ch < s.channels; ++ch)
        needs.normal = needs.normal || s.channelControls[GX_COLOR0 + ch].lighting ||
                       s.channelControls[GX_ALPHA0 + ch].lighting;
    for (std::uint32_t n = 0; n < s.texGens && n < GX_TEXCOORDS; ++n)
    {
        const std::uint32_t function = s.texCoordGens[n].function;
        needs.binormals = needs.binormals || (function >= GX_TG_BUMP0 && function < GX_TG_BUMP0 + GX_LIGHTS);
    }
    needs.normal = needs.normal || needs.binormals;
    return needs;
}

ClipVertex transformVertex(const GxState& s, const GxVertex& v, const VertexNeeds& needs)
{
    ClipVertex out{};
    const std::uint32_t slot = v.posMatrix % GX_PNMTX_SLOTS;
    float eye[3];
    transform34(s.positionMatrices[slot], v.position, 1.0f, eye);
    const float(*p)[4] = s.projection;
    if (s.projectionType == GX_ORTHOGRAPHIC)
    {
        out.p[0] = p[0][0] * eye[0] + p[0][3];
        out.p[1] = p[1][1] * eye[1] + p[1][3];
        out.p[2] = p[2][2] * eye[2] + p[2][3];
        out.p[3] = 1.0f;
    }
    else
    {
        out.p[0] = p[0][0] * eye[0] + p[0][2] * eye[2];
        out.p[1] = p[1][1] * eye[1] + p[1][2] * eye[2];
        out.p[2] = p[2][2] * eye[2] + p[2][3];
        out.p[3] = -eye[2];
    }
    float nbt[3][3] = {};
    if (needs.normal)
    {
        transform33(s.normalMatrices[slot], v.normal, nbt[0]);
        normalise(nbt[0]);
    }
    if (needs.binormals)
    {
        transform33(s.normalMatrices[slot], v.binormal, nbt[1]);
        transform33(s.normalMatrices[slot], v.tangent, nbt[2]);
        normalise(nbt[1]);
        normalise(nbt[2]);
    }
    LightAmounts amounts;
    for (std::uint32_t ch = 0; ch < 2 && ch < s.channels; ++ch)
    {
        litChannel(s, s.channelControls[GX_COLOR0 + ch], ch, 0, 2, v, eye, nbt[0], amounts, out.a + 4 * ch);
        litChannel(s, s.channelControls[GX_ALPHA0 + ch], ch, 3, 3, v, eye, nbt[0], amounts, out.a + 4 * ch);
    }
    generateTexCoords(s, v, eye, nbt, out.a, out.a + COLOR_ATTRS);
    // Whatever a list's bytes spell, what is interpolated stays finite and
    // in a range the pixel stage can take.
    for (float& a : out.a)
        a = std::isfinite(a) ? std::clamp(a, -1e6f, 1e6f) : 0.0f;
    return out;
}

// The room of the hash table distinctVertices uses for n vertices.
std::size_t tableSize(std::size_t n)
{
    std::size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    return size;
}

// Which of a draw's vertices are distinct: for each vertex, the number of
// the distinct one it is into index (as long as vertices), and for each
// distinct one its first place into source; answers how many there are. A
// vertex whose every byte is that of an earlier one of the draw (an indexed
// mesh names each of its vertices for every triangle around it) is that
// one: the same state gives the same bytes, so it is transformed and lit
// once. The hash table's and source's room (tableSize, and as many as the
// vertices) is the caller's, so that a worker can do this without taking
// memory.
std::uint32_t distinctVertices(const std::vector<GxVertex>& vertices, std::uint32_t* index,
                               std::vector<std::uint32_t>& source, std::vector<std::uint32_t>& table)
{
    const std::size_t n = vertices.size();
    // Open addressing over the vertices' places, by a hash of their bytes.
    const std::size_t size = tableSize(n);
    constexpr std::uint32_t EMPTY = ~0u;
    table.assign(size, EMPTY);
    source.clear();
    constexpr std::size_t WORDS = sizeof(GxVertex) / sizeof(std::uint64_t);
    for (std::size_t i = 0; i < n; ++i)
    {
        const GxVertex& vertex = vertices[i];
        std::uint64_t hash = 0x9E3779B97F4A7C15ull;
        for (std::size_t k = 0; k < WORDS; ++k)
        {
            std::uint64_t word;
            std::memcpy(&word, reinterpret_cast<const unsigned char*>(&vertex) + 8 * k, sizeof word);
            hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
            hash ^= hash >> 32;
        }
        std::size_t at = static_cast<std::size_t>(hash) & (size - 1);
        for (;; at = (at + 1) & (size - 1))
        {
            const std::uint32_t earlier = table[at];
            if (earlier == EMPTY)
            {
                table[at] = static_cast<std::uint32_t>(i);
                index[i] = static_cast<std::uint32_t>(source.size());
                source.push_back(static_cast<std::uint32_t>(i));
                break;
            }
            if (std::memcmp(&vertices[earlier], &vertex, sizeof vertex) == 0)
            {
                index[i] = index[earlier];
                break;
            }
        }
    }
    return static_cast<std::uint32_t>(source.size());
}

// The distinct vertices (distinctVertices' source) transformed and lit
// into out, in order.
void transformDistinct(const GxState& s, const std::vector<GxVertex>& vertices,
                       const std::vector<std::uint32_t>& source, ClipVertex* out)
{
    const VertexNeeds needs = vertexNeeds(s);
    for (std::size_t u = 0; u < source.size(); ++u)
        out[u] = transformVertex(s, vertices[source[u]], needs);
}

// Gives the records that wait to the workers other than the drawing
// thread, each taking every lanes-th, when they are idle.
void startAhead(Ahead& a, Workers& w)
{
    if (a.handed == a.size || w.busy())
        return;
    a.lanes = w.count() - 1;
    if (a.tables.size() < a.lanes)
    {
        a.tables.resize(a.lanes);
        a.sources.resize(a.lanes);
    }
    std::size_t most = 0;
    for (std::uint32_t i = a.handed; i < a.size; ++i)
    {
        most = std::max(most, a.draws[i].draw->vertices.size());
        a.draws[i].handed = true;
    }
    for (std::uint32_t lane = 0; lane < a.lanes; ++lane)
    {
        a.tables[lane].reserve(tableSize(most));
        a.sources[lane].reserve(most);
    }
    const std::uint32_t first = a.handed;
    a.jobFirst = first;
    a.jobEnd = a.handed = a.size;
    const std::uint64_t job = w.runInBackground(
        [&a](std::uint32_t worker)
        {
            std::vector<std::uint32_t>& source = a.sources[worker - 1];
            for (std::uint32_t i = a.jobFirst + worker - 1; i < a.jobEnd; i += a.lanes)
            {
                AheadDraw& d = a.draws[i];
                const std::uint32_t count =
                    distinctVertices(d.draw->vertices, &a.index[d.index], source, a.tables[worker - 1]);
                const std::uint32_t at = a.placed.fetch_add(count);
                if (at > AHEAD_DISTINCT || count > AHEAD_DISTINCT - at)
                {
                    d.count = NO_ROOM;
                    continue;
                }
                transformDistinct(d.draw->state, d.draw->vertices, source, &a.room[at]);
                d.first = at;
                d.count = count;
            }
        });
    for (std::uint32_t i = first; i < a.size; ++i)
        a.draws[i].job = job;
}

// The record of draw when it is the next one and was transformed (after
// its job is done); null when the draw is to be transformed here.
const AheadDraw* takeAhead(const GxDraw& draw)
{
    Ahead& a = ahead();
    if (a.taken == a.size || a.draws[a.taken].draw != &draw)
        return nullptr;
    const AheadDraw& d = a.draws[a.taken++];
    a.handed = std::max(a.handed, a.taken);
    if (!d.handed)
        return nullptr;
    workers().wait(d.job);
    return d.count == NO_ROOM ? nullptr : &d;
}

// No record waits, and none is in a job.
void forgetAhead(Ahead& a)
{
    a.size = a.taken = a.handed = a.numbered = 0;
    a.placed = 0;
}

// ---------------------------------------------------------------------------
// Clipping and set-up.

// The clip planes: a x + b y + c z + d w >= 0 inside.
struct Planes
{
    float p[6][4];
};

Planes clipPlanes(const GxState& s)
{
    const float* vp = s.viewport;
    const float cx = vp[0] + vp[2] / 2, hw = vp[2] / 2;
    const float cy = vp[1] + vp[3] / 2, hh = vp[3] / 2;
    const float left = -GUARD, right = GxEfb::WIDTH + GUARD, top = -GUARD, bottom = GxEfb::HEIGHT + GUARD;
    return {{
        {0, 0, 1, 1},            // near
        {0, 0, -1, 0},           // far
        {hw, 0, 0, cx - left},   // left of the guard band
        {-hw, 0, 0, right - cx}, // right
        {0, -hh, 0, cy - top},   // top
        {0, hh, 0, bottom - cy}, // bottom
    }};
}

float planeDistance(const float plane[4], const ClipVertex& v)
{
    return plane[0] * v.p[0] + plane[1] * v.p[1] + plane[2] * v.p[2] + plane[3] * v.p[3];
}

// The first `attrs` attributes are worked out; the others are left unset.
ClipVertex lerp(const ClipVertex& a, const ClipVertex& b, float t, std::uint32_t attrs)
{
    ClipVertex r;
    for (int i = 0; i < 4; ++i)
        r.p[i] = a.p[i] + (b.p[i] - a.p[i]) * t;
    for (std::uint32_t i = 0; i < attrs; ++i)
        r.a[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
    return r;
}

// The first `attrs` attributes are projected; the others are left unset.
ScreenVertex project(const GxState& s, const ClipVertex& v, std::uint32_t attrs)
{
    ScreenVertex out;
    const float* vp = s.viewport;
    const float invW = v.p[3] != 0.0f ? 1.0f / v.p[3] : 0.0f;
    out.x = vp[0] + vp[2] / 2 + static_cast<double>(vp[2] / 2) * (v.p[0] * invW);
    out.y = vp[1] + vp[3] / 2 - static_cast<double>(vp[3] / 2) * (v.p[1] * invW);
    out.z = (static_cast<double>(vp[5]) + static_cast<double>(v.p[2] * invW) * (vp[5] - vp[4])) * DEPTH_MAX;
    out.invW = invW;
    for (std::uint32_t i = 0; i < attrs; ++i)
        out.a[i] = v.a[i] * invW;
    return out;
}

class Builder
{
public:
    Builder(const Context& c, const GxState& s) : m_c(c), m_s(s), m_planes(clipPlanes(s))
    {
        const std::uint32_t* sc = m_s.scissor;
        m_minX = std::max<std::int64_t>(sc[0], c.offsetX);
        m_minY = std::max<std::int64_t>(sc[1], c.offsetY);
        m_maxX =
            std::min<std::int64_t>(static_cast<std::int64_t>(sc[0]) + sc[2], c.offsetX + GxEfb::WIDTH) - 1;
        m_maxY =
            std::min<std::int64_t>(static_cast<std::int64_t>(sc[1]) + sc[3], c.offsetY + GxEfb::HEIGHT) - 1;
    }

    // A triangle of vertices v[i], v[j] and v[k] whose projections
    // (projection()) are screen[i], screen[j] and screen[k], made once for
    // each vertex of a draw: one inside every plane is set up from those.
    void triangle(const ClipVertex* v, const ScreenVertex* screen, std::size_t i, std::size_t j, std::size_t k)
    {
        triangle(v[i], v[j], v[k], &screen[i], &screen[j], &screen[k]);
    }

private:
    void triangle(const ClipVertex& a, const ClipVertex& b, const ClipVertex& c, const ScreenVertex* pa,
                  const ScreenVertex* pb, const ScreenVertex* pc)
    {
        if (!finite(a) || !finite(b) || !finite(c))
            return;
        if (pa && inside(a) && inside(b) && inside(c))
        {
            setUp(*pa, *pb, *pc, true);
            return;
        }
        // Clip the polygon against each plane a vertex is outside of.
        ClipVertex buffers[2][12];
        std::uint32_t count = 3;
        buffers[0][0] = a;
        buffers[0][1] = b;
        buffers[0][2] = c;
        int cur = 0;
        for (const float* plane : m_planes.p)
        {
            float d[12];
            bool outside = false;
            for (std::uint32_t i = 0; i < count; ++i)
                outside |= (d[i] = planeDistance(plane, buffers[cur][i])) < 0.0f;
            if (!outside)
                continue;
            std::uint32_t n = 0;
            for (std::uint32_t i = 0; i < count && n + 2 <= 12; ++i)
            {
                const std::uint32_t j = (i + 1) % count;
                if (d[i] >= 0.0f)
                    buffers[cur ^ 1][n++] = buffers[cur][i];
                if ((d[i] >= 0.0f) != (d[j] >= 0.0f))
                    buffers[cur ^ 1][n++] = lerp(buffers[cur][i], buffers[cur][j], d[i] / (d[i] - d[j]), m_c.attrs);
            }
            cur ^= 1;
            count = n;
            if (count < 3)
                return;
        }
        ScreenVertex sv[12];
        for (std::uint32_t i = 0; i < count; ++i)
            sv[i] = project(m_s, buffers[cur][i], m_c.attrs);
        for (std::uint32_t i = 1; i + 1 < count; ++i)
            setUp(sv[0], sv[i], sv[i + 1], true);
    }

public:
    void line(const ClipVertex& a, const ClipVertex& b)
    {
        if (!finite(a) || !finite(b))
            return;
        float t0 = 0.0f, t1 = 1.0f;
        for (const float* plane : m_planes.p)
        {
            const float da = planeDistance(plane, a), db = planeDistance(plane, b);
            if (da < 0.0f && db < 0.0f)
                return;
            if (da < 0.0f)
                t0 = std::max(t0, da / (da - db));
            else if (db < 0.0f)
                t1 = std::min(t1, da / (da - db));
        }
        if (t0 > t1)
            return;
        const ScreenVertex p = project(m_s, lerp(a, b, t0, m_c.attrs), m_c.attrs);
        const ScreenVertex q = project(m_s, lerp(a, b, t1, m_c.attrs), m_c.attrs);
        // Widened across the major axis.
        const double half = m_s.lineWidth / 12.0;
        const bool xMajor = std::fabs(q.x - p.x) >= std::fabs(q.y - p.y);
        ScreenVertex corners[4] = {p, p, q, q};
        for (int i = 0; i < 4; ++i)
            (xMajor ? corners[i].y : corners[i].x) += (i == 0 || i == 3) ? -half : half;
        setUp(corners[0], corners[1], corners[2], false);
        setUp(corners[0], corners[2], corners[3], false);
    }

    void point(const ClipVertex& a)
    {
        if (!finite(a))
            return;
        for (const float* plane : m_planes.p)
            if (planeDistance(plane, a) < 0.0f)
                return;
        const ScreenVertex p = project(m_s, a, m_c.attrs);
        ScreenVertex corners[4] = {p, p, p, p};
        const double dx[4] = {-0.5, 0.5, 0.5, -0.5}, dy[4] = {-0.5, -0.5, 0.5, 0.5};
        for (int i = 0; i < 4; ++i)
        {
            corners[i].x += dx[i];
            corners[i].y += dy[i];
        }
        setUp(corners[0], corners[1], corners[2], false);
        setUp(corners[0], corners[2], corners[3], false);
    }

    // Where a draw's vertex is on the screen, for triangle().
    ScreenVertex projection(const ClipVertex& v) const { return project(m_s, v, m_c.attrs); }

private:
    bool inside(const ClipVertex& v) const
    {
        for (const float* plane : m_planes.p)
            if (planeDistance(plane, v) < 0.0f)
                return false;
        return true;
    }

    static bool finite(const ClipVertex& v)
    {
        for (float p : v.p)
            if (!std::isfinite(p) || std::fabs(p) > 1e30f)
                return false;
        return true;
    }

    void setUp(const ScreenVertex& v0, const ScreenVertex& v1In, const ScreenVertex& v2In, bool cullable)
    {
        std::int64_t X[3], Y[3];
        const ScreenVertex* v[3] = {&v0, &v1In, &v2In};
        for (int i = 0; i < 3; ++i)
        {
            // Clipping to the guard band keeps positions near the screen.
            if (!(std::fabs(v[i]->x) < 1e6 && std::fabs(v[i]->y) < 1e6 && std::isfinite(v[i]->z)))
                return;
            X[i] = roundToInt(v[i]->x * SUB);
            Y[i] = roundToInt(v[i]->y * SUB);
        }
        std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
        if (area == 0)
            return;
        if (cullable)
        {
            // Clockwise on the screen (y down) is front-facing.
            const bool front = area > 0;
            const GxCullMode mode = m_s.cullMode;
            if (mode == GX_CULL_ALL || (mode == GX_CULL_FRONT && front) || (mode == GX_CULL_BACK && !front))
                return;
        }
        if (area < 0)
        {
            std::swap(v[1], v[2]);
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
            area = -area;
        }
        Triangle t;
        t.context = &m_c;
        const std::int64_t minX = std::max(m_minX, floorDiv(std::min({X[0], X[1], X[2]}), SUB));
        const std::int64_t maxX = std::min(m_maxX, floorDiv(std::max({X[0], X[1], X[2]}), SUB));
        const std::int64_t minY = std::max(m_minY, floorDiv(std::min({Y[0], Y[1], Y[2]}), SUB));
        const std::int64_t maxY = std::min(m_maxY, floorDiv(std::max({Y[0], Y[1], Y[2]}), SUB));
        if (minX > maxX || minY > maxY)
            return;
        t.minX = static_cast<std::int32_t>(minX);
        t.maxX = static_cast<std::int32_t>(maxX);
        t.minY = static_cast<std::int32_t>(minY);
        t.maxY = static_cast<std::int32_t>(maxY);
        for (int i = 0; i < 3; ++i)
        {
            const int j = (i + 1) % 3;
            const std::int64_t dx = X[j] - X[i], dy = Y[j] - Y[i];
            t.edgeA[i] = -dy;
            t.edgeB[i] = dx;
            // A centre on the edge is in only for a top or a left edge.
            const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
            t.edgeC[i] = dy * X[i] - dx * Y[i] - (topLeft ? 0 : 1);
        }
        // Attribute planes from the snapped positions, in pixels.
        const double x0 = X[0] / double(SUB), y0 = Y[0] / double(SUB);
        const double x1 = X[1] / double(SUB) - x0, y1 = Y[1] / double(SUB) - y0;
        const double x2 = X[2] / double(SUB) - x0, y2 = Y[2] / double(SUB) - y0;
        const double det = x1 * y2 - x2 * y1;
        auto plane = [&](double a0, double a1, double a2, double out[3])
        {
            const double d1 = a1 - a0, d2 = a2 - a0;
            out[0] = (d1 * y2 - d2 * y1) / det;
            out[1] = (x1 * d2 - x2 * d1) / det;
            out[2] = a0 - out[0] * x0 - out[1] * y0;
        };
        plane(v[0]->z, v[1]->z, v[2]->z, t.depth);
        double p[3];
        plane(v[0]->invW, v[1]->invW, v[2]->invW, p);
        for (int k = 0; k < 3; ++k)
            t.plane[0][k] = static_cast<float>(p[k]);
        for (std::uint32_t i = 0; i < m_c.attrs; ++i)
        {
            // A colour channel the draw does not have is read by no pixel.
            if (i < COLOR_ATTRS && i >= 4 * m_c.channels)
                continue;
            plane(v[0]->a[i], v[1]->a[i], v[2]->a[i], p);
            for (int k = 0; k < 3; ++k)
                t.plane[1 + i][k] = static_cast<float>(p[k]);
        }
        queue().triangles.push_back(t);
    }

    const Context& m_c;
    const GxState& m_s;
    Planes m_planes;
    std::int64_t m_minX, m_minY, m_maxX, m_maxY;
};
} // namespace

GxEfb& gxEfb()
{
    flush();
    return frameBuffer();
}

void gxRasterParallel(std::uint32_t count, std::uint32_t pixels,
                      const std::function<void(std::uint32_t, std::uint32_t)>& job)
{
    constexpr std::uint64_t PIXELS_A_PART = 16384;
    Workers& w = workers();
    if (std::uint64_t(count) * pixels < 2 * PIXELS_A_PART || w.count() <= 1)
    {
        if (count)
            job(0, count);
        return;
    }
    const std::uint32_t parts = w.count();
    const std::function<void(std::uint32_t)> part = [&](std::uint32_t i)
    {
        const std::uint32_t first = static_cast<std::uint32_t>(std::uint64_t(count) * i / parts);
        const std::uint32_t end = static_cast<std::uint32_t>(std::uint64_t(count) * (i + 1) / parts);
        if (first < end)
            job(first, end);
    };
    w.run(part);
}

void gxRasterSetThreads(std::uint32_t threads)
{
    flush();
    workers().setCount(threads);
}

void gxRasterDraw(const GxDraw& draw)
{
    const std::size_t n = draw.vertices.size();
    if (n == 0)
        return;
    Queue& q = queue();
    auto context = std::make_unique<Context>();
    Context& c = *context;
    const GxState& s = draw.state;
    c.stage = std::make_unique<GxPixelStage>(s);
    c.channels = std::min<std::uint32_t>(s.channels, 2);
    c.texGens = std::min<std::uint32_t>(s.texGens, GX_TEXCOORDS);
    c.attrs = c.texGens ? COLOR_ATTRS + 3 * c.texGens : 4 * c.channels;
    c.offsetX = s.scissorOffset[0];
    c.offsetY = s.scissorOffset[1];
    c.depthTest = s.zCompare;
    c.depthEarly = s.zCompareBeforeTexture;
    c.zFunction = s.zFunction;
    c.zUpdate = s.zUpdate;
    c.colorUpdate = s.colorUpdate;
    c.alphaUpdate = s.alphaUpdate;
    c.blendMode = s.blendMode;
    c.blendSource = s.blendSource;
    c.blendDestination = s.blendDestination;
    c.logicOp = s.logicOp;
    c.derivatives = c.stage->derivativesRead();
    // A lerp stage's spans are shaded by the rasteriser when the coordinate
    // it reads is one the draw interpolates.
    c.lerp = c.stage->lerpStage();
    if (c.lerp && (c.lerp->texture || c.lerp->levels) && c.lerp->texCoord >= c.texGens)
        c.lerp = nullptr;
    // s 255 + d 0 and s 255 + d 255, rounded down by 255 and clamped, are
    // s and min(255, s + d) exactly.
    if (c.blendMode == GX_BM_NONE ||
        (c.blendMode == GX_BM_BLEND && c.blendSource == GX_BL_ONE && c.blendDestination == GX_BL_ZERO))
        c.blendKind = Context::BLEND_REPLACE;
    else if (c.blendMode == GX_BM_BLEND && c.blendSource == GX_BL_ONE && c.blendDestination == GX_BL_ONE)
        c.blendKind = Context::BLEND_ADD;
    // So are the stages offered as reads, when each coordinate read is
    // one the draw interpolates (or none).
    if (!c.lerp)
        c.stages = c.stage->stageReads();
    for (std::uint32_t i = 0; c.stages && i < c.stages->count; ++i)
        if (c.stages->texture[i] && c.stages->texCoord[i] < GX_TEXCOORDS && c.stages->texCoord[i] >= c.texGens)
            c.stages = nullptr;
    const bool* const alphaPasses = c.lerp ? c.lerp->alphaPasses : c.stages ? c.stages->alphaPasses : nullptr;
    if (alphaPasses)
        c.alphaAlways = std::all_of(alphaPasses, alphaPasses + 256, [](bool p) { return p; });
    if (c.lerp)
        c.drawRows = rowsDrawer(c);
    else if (c.stages)
        c.drawRows = &drawStageRows;
    else
        c.drawSpan = spanDrawer(c);
    c.detached = c.stage->readsDecodedOnly();
    q.contexts.push_back(std::move(context));

    // Draws come from one thread; the vertices' room is kept between them.
    static std::vector<ClipVertex> own;
    static std::vector<std::uint32_t> ownIndex, source, table;
    const ClipVertex* cv;
    const std::uint32_t* x;
    std::uint32_t unique;
    Ahead& a = ahead();
    if (const AheadDraw* d = takeAhead(draw))
    {
        cv = &a.room[d->first];
        x = &a.index[d->index];
        unique = d->count;
    }
    else
    {
        if (own.size() < n)
        {
            own.resize(n);
            ownIndex.resize(n);
        }
        unique = distinctVertices(draw.vertices, ownIndex.data(), source, table);
        transformDistinct(s, draw.vertices, source, own.data());
        cv = own.data();
        x = ownIndex.data();
    }
    Builder b(c, s);
    const std::uint32_t primitive = draw.primitive & 0xF8u;
    // A vertex shared by triangles is projected once.
    static std::vector<ScreenVertex> screen;
    if (primitive == GX_QUADS || primitive == GX_TRIANGLES || primitive == GX_TRIANGLESTRIP ||
        primitive == GX_TRIANGLEFAN)
    {
        screen.resize(unique);
        for (std::size_t i = 0; i < unique; ++i)
            screen[i] = b.projection(cv[i]);
    }
    const ScreenVertex* const sv = screen.data();
    switch (primitive)
    {
    case GX_QUADS:
        for (std::size_t i = 0; i + 3 < n; i += 4)
        {
            b.triangle(cv, sv, x[i], x[i + 1], x[i + 2]);
            b.triangle(cv, sv, x[i], x[i + 2], x[i + 3]);
        }
        break;
    case GX_TRIANGLES:
        for (std::size_t i = 0; i + 2 < n; i += 3)
            b.triangle(cv, sv, x[i], x[i + 1], x[i + 2]);
        break;
    case GX_TRIANGLESTRIP:
        for (std::size_t i = 0; i + 2 < n; ++i)
        {
            if (i % 2 == 0)
                b.triangle(cv, sv, x[i], x[i + 1], x[i + 2]);
            else
                b.triangle(cv, sv, x[i + 1], x[i], x[i + 2]);
        }
        break;
    case GX_TRIANGLEFAN:
        for (std::size_t i = 1; i + 1 < n; ++i)
            b.triangle(cv, sv, x[0], x[i], x[i + 1]);
        break;
    case GX_LINES:
        for (std::size_t i = 0; i + 1 < n; i += 2)
            b.line(cv[x[i]], cv[x[i + 1]]);
        break;
    case GX_LINESTRIP:
        for (std::size_t i = 0; i + 1 < n; ++i)
            b.line(cv[x[i]], cv[x[i + 1]]);
        break;
    case GX_POINTS:
        for (std::size_t i = 0; i < n; ++i)
            b.point(cv[x[i]]);
        break;
    default:
        break;
    }
    // Every record drawn (none in a job): the rooms are free again.
    if (a.taken == a.size)
        forgetAhead(a);
    if (q.triangles.size() >= FLUSH_TRIANGLES || q.contexts.size() >= FLUSH_DRAWS)
        flush();
    else
        drawInBackground();
}

void gxRasterAhead(const GxDraw& draw)
{
    Workers& w = workers();
    Ahead& a = ahead();
    const std::size_t n = draw.vertices.size();
    if (w.count() < 2 || n == 0 || a.size == AHEAD_DRAWS || n > AHEAD_VERTICES - a.numbered)
        return;
    if (a.room.empty())
    {
        a.index.resize(AHEAD_VERTICES);
        a.room.resize(AHEAD_DISTINCT);
    }
    a.draws[a.size++] = {&draw, a.numbered, 0, 0, false, 0};
    a.numbered += static_cast<std::uint32_t>(n);
    startAhead(a, w);
}

void gxRasterForgetAhead()
{
    Ahead& a = ahead();
    // A job may still be reading the draws.
    if (a.handed > a.taken)
        workers().wait();
    forgetAhead(a);
}

} // namespace pl
