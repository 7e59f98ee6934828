/*
 * Drives the graphics processor through a frame: set-up, render targets, camera, clearing, screen
 * textures and the hand-over of finished frames to the display. Do_BeginFrame waits for room in
 * the render queue; Do_DisplayFrame queues the end of the frame's commands as a breakpoint and
 * puts the copy to a frame buffer behind it. The breakpoint and retrace callbacks hold that copy
 * back while its buffer is on show, then release it and wake a waiting thread. Callbacks and frame
 * code share the static queue, flags and buffer pointers, so frame code changes the queue with
 * interrupts off. Initialize must precede any drawing.
 */
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

#include <algorithm>
#include <cstring>

#include "platform/Graphics/plGraphics_State.h"
#include "platform/Matrix/plMatrix_Mtx.h"
#include "platform/Memory/plMemory_Cache.h"
#include "platform/System/plSystem_Interrupts.h"
#include "platform/System/plSystem_Report.h"
#include "platform/Video/plVideo_Xfb.h"
#include "scenegraph/main/NiMain_Light.h"
#include "scenegraph/main/NiMain_RenderedTexture.h"
#include "scenegraph/main/NiMain_ScreenTexture.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCAlphaState.h"
#include "scenegraph/renderer/NiRenderer_NGCFogState.h"
#include "scenegraph/renderer/NiRenderer_NGCGeometryData.h"
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"
#include "scenegraph/renderer/NiRenderer_NGCSimpleStates.h"
#include "scenegraph/renderer/NiRenderer_NGCTextureData.h"
#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"
#include "scenegraph/renderer/NiRenderer_NGCZBufferState.h"

NiImplementRTTI(NiNGCRenderer, NiRenderer);

// These are static because the retrace and breakpoint callbacks are plain functions with no
// renderer passed to them. ms_pvFBCopy and ms_pvFBDisplay point at one of the two buffers or at
// nothing.
void* NiNGCRenderer::ms_pvFB0Addr = nullptr;
void* NiNGCRenderer::ms_pvFB1Addr = nullptr;
void* NiNGCRenderer::ms_pvFBCopy = nullptr;
void* NiNGCRenderer::ms_pvFBDisplay = nullptr;
void* NiNGCRenderer::ms_pvFIFO = nullptr;
bool NiNGCRenderer::ms_bRenderBPSet = false;
bool NiNGCRenderer::ms_bRenderBPWait = false;
bool NiNGCRenderer::ms_bRenderBPGo = false;
std::uint16_t NiNGCRenderer::ms_usLastToken = 0;
// It starts unlike ms_usLastToken: the first frame sends 1, which VIPreCallback can tell from the
// 0 it last saw.
std::uint16_t NiNGCRenderer::ms_usNewToken = 1;
pl::OsThreadQueue NiNGCRenderer::ms_WaitingOSThreads;
NiNGCRenderer::RenderQueue NiNGCRenderer::ms_kRenderQueue;
NiTPrimitiveArray<void*>* NiNGCRenderer::ms_pkDynamicTextures = nullptr;
NiNGCRenderer::PaletteRebuild NiNGCRenderer::ms_pfnRebuildPalette = nullptr;
NiTPrimitiveArray<NiNGCGeometryData*>* NiNGCRenderer::ms_pkPurgedGeometry = nullptr;
std::uint32_t NiNGCRenderer::ms_uiFrameID = 0;
bool NiNGCRenderer::ms_bEFBDestAlpha = false;
bool NiNGCRenderer::ms_turnOffBlackScreen = false;
const std::uint32_t NiNGCRenderer::ms_aeTextureAttrs[8] = {13, 14, 15, 16, 17, 18, 19, 20};

namespace
{

constexpr unsigned int CLEAR_COLOR = 1;
constexpr unsigned int CLEAR_DEPTH = 4;

void identity(float m[3][4])
{
    pl::mtxIdentity(m);
}

// Unlike NiNGCScaledByte this wraps instead of saturating: 1.0 gives 255, but 1.5 gives 382, of
// which 126 is kept.
std::uint8_t colourByte(float value)
{
    // Truncated toward zero; the low 8 bits are kept.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(value * 255.0f) & 0xFF);
}

} // namespace

// ---------------------------------------------------------------------------
// The render queue.

void NiNGCRenderer::RenderQueue::EnQueue(const RenderQItem& item)
{
    // The tail holds EMPTY for an empty queue, since head equal to tail already means one item.
    // The first item restarts at slot 0.
    if (m_usTail == EMPTY)
    {
        m_usHead = 0;
        m_usTail = 0;
    }
    else
    {
        // The tail advances round the ring. Meeting the head means that all SLOTS places are
        // taken, and the panic comes before the oldest item would be overwritten.
        m_usTail = static_cast<std::uint16_t>((m_usTail + 1) % SLOTS);
        if (m_usTail == m_usHead)
            pl::osPanic(__FILE__, __LINE__, "NiNGCRenderer RenderQueue Overflow");
    }
    m_akItems[m_usTail] = item;
}

void NiNGCRenderer::RenderQueue::DeQueue()
{
    if (m_usTail == EMPTY)
        pl::osPanic(__FILE__, __LINE__, "NiNGCRenderer RenderQueue Underflow");
    if (m_usHead == m_usTail)
        m_usTail = EMPTY;
    else
        m_usHead = static_cast<std::uint16_t>((m_usHead + 1) % SLOTS);
}

const NiNGCRenderer::RenderQItem& NiNGCRenderer::RenderQueue::Front() const
{
    if (m_usTail == EMPTY)
        pl::osPanic(__FILE__, __LINE__, "NiNGCRenderer RenderQueue Empty");
    return m_akItems[m_usHead];
}

// ---------------------------------------------------------------------------
// Construction and set-up.

NiNGCRenderer::NiNGCRenderer()
{
    // InitToDefault leaves this pointer and the alpha property alone, so both can be set first.
    // Initialize later adds bit 0 to the flags, giving 0xED.
    ms_pfnRebuildPalette = &NiNGCSourceTextureData::RebuildQueued;
    m_spAlphaProperty = new NiAlphaProperty();
    if (m_spAlphaProperty)
        m_spAlphaProperty->SetFlags(0xEC);
    InitToDefault();
}

// Overwrites pointers without freeing them, so it is meant for a renderer that owns nothing yet.
// The statics are reset as well, because they outlive the renderer object.
void NiNGCRenderer::InitToDefault()
{
    m_pkAlphaState = nullptr;
    m_pkDitherState = nullptr;
    m_pkFogState = nullptr;
    m_pkLightState = nullptr;
    m_pkStencilState = nullptr;
    m_pkTexturePipeline = nullptr;
    m_pkZBufferState = nullptr;
    m_bWireframe = false;
    m_bBatch = false;
    identity(m_afModelView);
    identity(m_afView);
    std::memset(m_aucBackground, 0, sizeof(m_aucBackground));
    m_uiDepthClear = 0xFFFFFF;
    m_fFar = 1.0f;
    m_fNear = 0.0f;
    m_uiBackBufferWidth = 0;
    m_uiBackBufferHeight = 0;
    m_pkRenderMode = nullptr;
    m_uiXfbLines = 0;
    m_uiXfbSize = 0;
    m_bDisplayCopyKeepsEFB = false;
    m_bBackgroundSet = false;
    m_bBloomPipeline = true;
    m_ucQuantisationHeadroom = 5;
    m_spDefaultGroup = nullptr;
    m_pkCurrentGroup = nullptr;
    m_pvScreenshotBuffer = nullptr;
    m_pkCurrentTextureTarget = nullptr;
    ms_pvFB0Addr = ms_pvFB1Addr = ms_pvFBCopy = ms_pvFBDisplay = ms_pvFIFO = nullptr;
    ms_bRenderBPSet = ms_bRenderBPWait = ms_bRenderBPGo = false;
    ms_usLastToken = 0;
    ms_usNewToken = 1;
    ms_kRenderQueue = RenderQueue();
    ms_uiFrameID = 0;
    ms_bEFBDestAlpha = false;
    ms_turnOffBlackScreen = false;
}

// The order matters: video comes first so that the TV format can be asked for, then the FIFO and
// GX, which the later register calls write through. The callbacks are installed only once the
// buffers and the thread queue they use exist.
bool NiNGCRenderer::Initialize(unsigned int width, unsigned int height, const pl::GxRenderMode* mode,
                               bool initVI, bool startBlack)
{
    m_pvScreenshotBuffer = _NiMalloc(SCREENSHOT_BUFFER_SIZE, 32, this);

    std::memset(m_aucBackground, 0, sizeof(m_aucBackground));
    m_uiDepthClear = 0xFFFFFF;
    m_fNear = 0.0f;
    m_fFar = 1.0f;
    identity(m_afModelView);
    identity(m_afView);
    ms_usLastToken = 0;
    ms_usNewToken = 1;
    ms_uiFrameID = 0;

    m_pkAlphaState = new NiNGCAlphaState();
    m_pkDitherState = new NiNGCDitherState();
    m_pkFogState = new NiNGCFogState();
    m_pkLightState = new NiNGCLightState();
    m_pkStencilState = new NiNGCStencilState();
    m_pkTexturePipeline = new NiNGCTexturePipeline(m_pkAlphaState);
    m_pkZBufferState = new NiNGCZBufferState(true);
    if (m_spAlphaProperty)
    {
        m_spAlphaProperty->SetFlags(static_cast<std::uint16_t>(m_spAlphaProperty->GetFlags() | 1));
        m_kOwnPropertyState.SetProperty(m_spAlphaProperty);
    }

    ms_pkPurgedGeometry = new NiTPrimitiveArray<NiNGCGeometryData*>(10, 10);
    ms_pkDynamicTextures = new NiTPrimitiveArray<void*>(2, 2);

    if (initVI)
        pl::viInit();

    const bool modeGiven = mode != nullptr;
    if (!mode)
    {
        switch (pl::viGetTvFormat())
        {
        case pl::VI_TVFORMAT_NTSC:
            mode = &pl::GX_NTSC_480_INT_DF;
            break;
        case pl::VI_TVFORMAT_PAL:
            mode = &pl::GX_PAL_528_INT_DF;
            break;
        case pl::VI_TVFORMAT_MPAL:
            mode = &pl::GX_MPAL_480_INT_DF;
            break;
        default:
            // Reported, then shown as NTSC rather than not at all.
            std::strncpy(ms_acErrorString, "Invalid VI mode detected.", sizeof(ms_acErrorString) - 1);
            mode = &pl::GX_NTSC_480_INT_DF;
            break;
        }
    }
    // A copy, so a mode passed in need not outlive this call. A set m_pkRenderMode also tells the
    // destructor that there are callbacks and video output to shut down.
    m_kRenderMode = *mode;
    m_pkRenderMode = &m_kRenderMode;
    // A given mode also decides the back buffer's size; width and height then count only for the
    // buffer attached to the default group below.
    m_uiBackBufferWidth = modeGiven ? m_kRenderMode.fbWidth : width;
    m_uiBackBufferHeight = modeGiven ? m_kRenderMode.xfbHeight : height;
    const pl::GxRenderMode& rm = m_kRenderMode;

    pl::viConfigure(rm);

    // The command FIFO comes through the scene-graph allocator (the engine
    // serves it from its first arena).
    ms_pvFIFO = _NiMalloc(FIFO_SIZE, 32, this);
    // New memory may still have old lines in the data cache; dropping them keeps a later
    // write-back from landing over commands.
    pl::dcInvalidateRange(ms_pvFIFO, FIFO_SIZE);
    pl::gxInit(ms_pvFIFO, FIFO_SIZE);

    pl::gxSetMisc(1, 0);
    pl::gxSetColorUpdate(true);
    pl::gxSetAlphaUpdate(false);
    pl::gxSetScissor(0, 0, rm.fbWidth, rm.efbHeight);
    pl::gxSetDispCopySrc(0, 0, rm.fbWidth, rm.efbHeight);
    // The factor stretches the drawn lines to the buffer's: 480 drawn for 576 stored gives 1.2.
    // The returned line count sizes both the copy and the buffers.
    m_uiXfbLines =
        pl::gxSetDispCopyYScale(static_cast<float>(rm.xfbHeight) / static_cast<float>(rm.efbHeight));
    pl::gxSetDispCopyDst(rm.fbWidth, static_cast<std::uint16_t>(m_uiXfbLines));
    pl::gxSetCopyFilter(rm.antiAliasing, rm.samplePattern, true, rm.verticalFilter);
    pl::gxSetPixelFmt(rm.antiAliasing ? pl::GX_PF_RGB565_Z16 : pl::GX_PF_RGB8_Z24, pl::GX_ZC_LINEAR);
    pl::gxSetFieldMode(rm.fieldRendering, rm.xfbHeight < rm.viHeight);
    pl::gxSetCullMode(pl::GX_CULL_FRONT);
    pl::gxSetLineWidth(6, 0);

    // Format 0: plain normals; format 1: normal, binormal and tangent.
    for (std::uint32_t format = 0; format < 2; ++format)
    {
        pl::gxSetVtxAttrFmt(format, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
        if (format == 0)
            pl::gxSetVtxAttrFmt(format, pl::GX_VA_NRM, pl::GX_NRM_XYZ, pl::GX_F32, 0);
        else
            pl::gxSetVtxAttrFmt(format, pl::GX_VA_NBT, pl::GX_NRM_NBT, pl::GX_F32, 0);
        pl::gxSetVtxAttrFmt(format, pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA8, 0);
        for (std::uint32_t t = 0; t < 8; ++t)
            pl::gxSetVtxAttrFmt(format, pl::GX_VA_TEX0 + t, pl::GX_TEX_ST, pl::GX_F32, 0);
    }

    // Both buffers hold at least what the video interface scans out.
    m_uiXfbSize = ((rm.fbWidth + 15u) & ~15u) * m_uiXfbLines * 2u;
    // The size is the width rounded up to 16, times the lines, times 2 bytes a pixel: 640 by 480
    // needs 614400. Only that part is flushed, though more may be allocated.
    const std::uint32_t allocated = m_uiXfbSize > pl::VI_XFB_SIZE ? m_uiXfbSize : pl::VI_XFB_SIZE;
    ms_pvFB0Addr = _NiMalloc(allocated, 32, this);
    ms_pvFB1Addr = _NiMalloc(allocated, 32, this);
    pl::dcFlushRange(ms_pvFB0Addr, m_uiXfbSize);
    pl::dcFlushRange(ms_pvFB1Addr, m_uiXfbSize);
    // Display and copy start on different buffers. The first frame goes to the second buffer with
    // token 1, and the arrival of that token flips the display to the same buffer.
    ms_pvFBDisplay = ms_pvFB0Addr;
    ms_pvFBCopy = ms_pvFB1Addr;

    SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
    // The first copy takes whatever the embedded buffer holds and clears it afterwards; the second
    // copies the cleared picture, so the first image shown is black.
    pl::gxCopyDisp(ms_pvFB0Addr, true);
    pl::gxCopyDisp(ms_pvFB0Addr, true);
    pl::gxFlush();
    pl::viSetNextFrameBuffer(ms_pvFB0Addr);
    pl::viSetBlack(startBlack);
    pl::viFlush();
    pl::viWaitForRetrace();
    pl::viWaitForRetrace();

    // BPCallback wakes threads on this queue, so it must be ready before the callbacks are
    // installed.
    pl::osInitThreadQueue(&ms_WaitingOSThreads);
    pl::viSetPreRetraceCallback(VIPreCallback);
    pl::viSetPostRetraceCallback(VIPostCallback);
    pl::gxSetBreakPointCallback(BPCallback);

    // (The console sets its quantised-load registers here for baked lists;
    // the host converts those values itself.)
    m_ucQuantisationHeadroom = 5;
    pl::gxClearGPMetric();
    pl::gxSetGPMetric(0x23, 0x16);
    pl::gxWriteU8(0x61);
    pl::gxWriteU32(0x2402C004);
    pl::gxWriteU8(0x61);
    pl::gxWriteU32(0x23000020);
    pl::gxWriteU8(0x10);
    pl::gxWriteU32(0x00001006);
    pl::gxWriteU32(0x00084400);

    m_spDefaultGroup = NiRenderTargetGroup::Create(this, 1, this);
    const NiPixelFormat format = rm.antiAliasing
                                     ? NiPixelFormat::CreateFromRGBAMasks(16, 0x1F, 0x7E0, 0xF800, 0)
                                     : NiPixelFormat::CreateFromRGBAMasks(24, 0xFF, 0xFF00, 0xFF0000, 0);
    auto* data = new NiNGCRenderedTexture2DBufferRendererData(format, nullptr);
    Ni2DBuffer* backBuffer = Ni2DBuffer::Create(this, width, height, data);
    // The group takes the back buffer at place 0. If no buffer was made, nothing owns data, and
    // the short-lived pointer releases it at once.
    if (m_spDefaultGroup && backBuffer)
        m_spDefaultGroup->AttachBuffer(backBuffer, 0);
    else if (!backBuffer && data)
        NiPointer<Ni2DBuffer::RendererData> drop(data);
    m_pkCurrentGroup = nullptr;
    return true;
}

NiNGCRenderer::~NiNGCRenderer()
{
    // A mode is set only by Initialize. The callbacks go first, as they use the queue and buffers
    // given up below; the two retraces then give the black screen time to take effect.
    if (m_pkRenderMode)
    {
        pl::viSetPreRetraceCallback(nullptr);
        pl::viSetPostRetraceCallback(nullptr);
        pl::gxSetBreakPointCallback(nullptr);
        pl::gxAbortFrame();
        pl::viSetBlack(true);
        pl::viFlush();
        pl::viWaitForRetrace();
        pl::viWaitForRetrace();
    }
    while (ms_kRenderQueue.Count())
        ms_kRenderQueue.DeQueue();
    ms_bRenderBPSet = ms_bRenderBPWait = ms_bRenderBPGo = false;
    // Forced, so age is ignored. It has to run before the array that lists the companions is
    // deleted.
    if (ms_pkPurgedGeometry)
        DeferredFree(true);
    delete ms_pkPurgedGeometry;
    ms_pkPurgedGeometry = nullptr;
    delete ms_pkDynamicTextures;
    ms_pkDynamicTextures = nullptr;
    delete m_pkAlphaState;
    delete m_pkDitherState;
    delete m_pkFogState;
    delete m_pkLightState;
    delete m_pkStencilState;
    delete m_pkTexturePipeline;
    delete m_pkZBufferState;
    m_pkAlphaState = nullptr;
    m_pkZBufferState = nullptr;
    _NiFree(ms_pvFIFO);
    _NiFree(ms_pvFB0Addr);
    _NiFree(ms_pvFB1Addr);
    _NiFree(m_pvScreenshotBuffer);
    ms_pvFIFO = ms_pvFB0Addr = ms_pvFB1Addr = ms_pvFBCopy = ms_pvFBDisplay = nullptr;
    m_spDefaultGroup = nullptr;
    m_spAlphaProperty = nullptr;
}

void NiNGCRenderer::SetTexturePipeline(NiNGCTexturePipeline* pipeline)
{
    delete m_pkTexturePipeline;
    m_pkTexturePipeline = pipeline;
}

unsigned int NiNGCRenderer::GetBackbufferBitsPerPixel() const
{
    return m_pkRenderMode && m_pkRenderMode->antiAliasing ? 16 : 24;
}

void NiNGCRenderer::PurgeEffect(NiDynamicEffect*)
{
    // Nothing: the light slots hold a light's index, never the light, so an
    // effect that goes away leaves nothing behind to release; its slot is
    // taken over when a new light needs one.
}

void NiNGCRenderer::PurgeEffect(const NiDynamicEffect* effect)
{
    if (m_pkLightState && effect && effect->IsLight())
        m_pkLightState->PurgeLight(static_cast<const NiLight*>(effect));
}

// ---------------------------------------------------------------------------
// Frame pacing.

bool NiNGCRenderer::Do_BeginFrame()
{
    // Test and sleep form one step with interrupts off. Otherwise BPCallback could free a place
    // and wake nobody between the two, and the thread might sleep with nothing left to wake it.
    const bool enabled = pl::disableInterrupts();
    if (ms_kRenderQueue.Count() >= MAX_QUEUED_FRAMES)
        pl::osSleepThread(&ms_WaitingOSThreads);
    pl::restoreInterrupts(enabled);
    RebuildDynamicPalettes();
    return true;
}

bool NiNGCRenderer::Do_DisplayFrame()
{
    // Flushed first so that the write pointer marks the end of this frame's drawing. The processor
    // stops there, with the copy commands behind the breakpoint, until ReleaseQueuedFrame moves
    // it.
    pl::gxFlush();
    void* readPointer = nullptr;
    void* writePointer = nullptr;
    pl::gxGetFifoPtrs(pl::gxGetCPUFifo(), &readPointer, &writePointer);

    const bool enabled = pl::disableInterrupts();
    ms_kRenderQueue.EnQueue(RenderQItem{writePointer, ms_pvFBCopy});
    pl::restoreInterrupts(enabled);

    // There is a single breakpoint. If an earlier frame still holds it, ReleaseQueuedFrame sets
    // this frame's when its turn comes.
    if (!ms_bRenderBPSet)
    {
        ms_bRenderBPSet = true;
        pl::gxEnableBreakPt(writePointer);
    }
    // Drawn into a texture: nothing to show, and the frame number stays.
    if (m_pkCurrentTextureTarget)
        return true;

    pl::gxSetDrawSync(ms_usNewToken);
    if (!m_bDisplayCopyKeepsEFB)
    {
        // The clear in a GX copy obeys the depth write mask, so depth writes must be on or the old
        // depths would stay for the next frame.
        m_pkZBufferState->EnsureDepthWrite();
        pl::gxCopyDisp(ms_pvFBCopy, true);
    }
    else
        pl::gxCopyDisp(ms_pvFBCopy, false);
    pl::gxFlush();

    DeferredFree(false);

    // Alternates 1, 0, 1, so VIPreCallback needs only the low bit to see a new frame. The copy
    // buffer alternates in step with it.
    ms_usNewToken = static_cast<std::uint16_t>(ms_usNewToken ^ 1);
    ms_pvFBCopy = ms_pvFBCopy == ms_pvFB0Addr ? ms_pvFB1Addr : ms_pvFB0Addr;
    ++ms_uiFrameID;
    return true;
}

// Lets the front frame's copy run. Its entry leaves the queue, which opens a place for
// Do_BeginFrame, and the breakpoint moves on to the next frame's end. With no frame left it is
// switched off, and Do_DisplayFrame arms it again.
void NiNGCRenderer::ReleaseQueuedFrame()
{
    ms_kRenderQueue.DeQueue();
    pl::osWakeupThread(&ms_WaitingOSThreads);
    if (ms_kRenderQueue.Count() == 0)
    {
        pl::gxDisableBreakPt();
        ms_bRenderBPSet = false;
    }
    else
        pl::gxEnableBreakPt(ms_kRenderQueue.Front().m_pvFifoEnd);
}

void NiNGCRenderer::BPCallback()
{
    if (ms_kRenderQueue.Count() == 0)
    {
        pl::osReport("NiNGCRenderer::Empty RenderQueue in BPCallback\n");
        pl::gxDisableBreakPt();
        ms_bRenderBPSet = ms_bRenderBPWait = ms_bRenderBPGo = false;
        return;
    }
    if (ms_kRenderQueue.Front().m_pvXfb == ms_pvFBDisplay)
    {
        // Its copy would overwrite the picture on show: held until a retrace
        // has moved the display off that buffer.
        ms_bRenderBPWait = true;
        return;
    }
    ReleaseQueuedFrame();
}

void NiNGCRenderer::VIPreCallback(std::uint32_t)
{
    const std::uint16_t token = pl::gxReadDrawSync();
    // A changed low bit means that a new frame's token has passed, so the display switches
    // buffers. Retraces without a new token keep the same picture.
    if ((token & 1) != (ms_usLastToken & 1))
    {
        ms_usLastToken = token;
        ms_pvFBDisplay = ms_pvFBDisplay == ms_pvFB0Addr ? ms_pvFB1Addr : ms_pvFB0Addr;
        pl::viSetNextFrameBuffer(ms_pvFBDisplay);
        if (ms_turnOffBlackScreen)
        {
            pl::viSetBlack(false);
            ms_turnOffBlackScreen = false;
        }
    }
    pl::viFlush();
    // Set at each retrace; a held frame goes only in the callback after it, when the new buffer
    // address has been flushed.
    ms_bRenderBPGo = true;
}

void NiNGCRenderer::VIPostCallback(std::uint32_t)
{
    // Both must hold: a frame is waiting, and a pre-retrace pass has gone by. The release uses up
    // both flags.
    if (!ms_bRenderBPWait || !ms_bRenderBPGo)
        return;
    ReleaseQueuedFrame();
    ms_bRenderBPWait = false;
    ms_bRenderBPGo = false;
}

bool NiNGCRenderer::CreateSourceTextureRendererData(NiSourceTexture* texture)
{
    if (!texture)
        return false;
    // A scene load on a thread of its own makes texture data too: one maker
    // at a time, and the test for existing data inside the lock.
    NiCriticalSectionGuard guard(GetSourceDataCriticalSection());
    if (texture->GetRendererData())
        return true;
    return NiNGCSourceTextureData::Create(texture, this) != nullptr;
}

// Queues a texture for the palette rebuild in the next Do_BeginFrame; a repeat before then is
// dropped. The list holds plain pointers and owns nothing.
void NiNGCRenderer::AddDynamicTexture(void* texture)
{
    if (!ms_pkDynamicTextures || !texture)
        return;
    for (std::uint16_t i = 0; i < ms_pkDynamicTextures->GetSize(); ++i)
        if (ms_pkDynamicTextures->GetAt(i) == texture)
            return;
    ms_pkDynamicTextures->AppendToFirstFree(texture);
}

void NiNGCRenderer::RebuildDynamicPalettes()
{
    // Left early when nothing is queued, because the wait below stalls the CPU until all drawing
    // is finished.
    if (!ms_pkDynamicTextures || ms_pkDynamicTextures->GetEffectiveSize() == 0)
        return;
    // The processor may still read the old palettes: wait until it is idle.
    pl::gxDrawDone();
    bool rebuilt = false;
    for (std::uint16_t i = 0; i < ms_pkDynamicTextures->GetSize(); ++i)
    {
        void* texture = ms_pkDynamicTextures->GetAt(i);
        if (texture && ms_pfnRebuildPalette && ms_pfnRebuildPalette(texture))
            rebuilt = true;
    }
    if (rebuilt)
        pl::gxInvalidateTexAll();
    ms_pkDynamicTextures->Resize(0);
}

void NiNGCRenderer::DeferredFree(bool force)
{
    if (!ms_pkPurgedGeometry || ms_pkPurgedGeometry->GetSize() == 0)
        return;
    bool pending = false;
    for (std::uint16_t i = 0; i < ms_pkPurgedGeometry->GetSize(); ++i)
    {
        NiNGCGeometryData* companion = ms_pkPurgedGeometry->GetAt(i);
        if (!companion)
            continue;
        // Kept for two frames after the last use: used in frame 10, a companion stays through 12
        // and goes at 13. The unsigned difference also holds when the frame number wraps.
        if (!force && ms_uiFrameID - companion->m_uiLastUsed <= 2)
        {
            pending = true;
            continue;
        }
        delete companion;
        // Removal leaves an empty place, hence the null test above. The array is emptied only when
        // nothing is pending, so waiting companions are not lost.
        ms_pkPurgedGeometry->RemoveAt(i);
    }
    if (!pending)
        ms_pkPurgedGeometry->Resize(0);
}

// ---------------------------------------------------------------------------
// Clearing, background and depth.

void NiNGCRenderer::Do_ClearBuffer(const NiRect<float>* rect, unsigned int clearMode)
{
    if (!m_bDisplayCopyKeepsEFB && !m_bBackgroundSet)
        return;
    const pl::GxRenderMode& rm = m_kRenderMode;
    // A GX copy clear touches only what the write masks allow, so switching one off keeps that
    // part of the buffer.
    if (!(clearMode & CLEAR_COLOR))
        pl::gxSetColorUpdate(false);
    if (!(clearMode & CLEAR_DEPTH))
        m_pkZBufferState->SetDepthWriteOff();
    else
        m_pkZBufferState->EnsureDepthWrite();

    if (rect)
    {
        float w = 0.0f, h = 0.0f;
        TargetSize(w, h);
        // Rectangles are fractions with y upward, while the copy engine counts from the top. On
        // 640 by 480, left 0.25, right 0.75, top 1 and bottom 0.5 give x 160, y 0 and a size of
        // 320 by 240.
        std::uint16_t left = static_cast<std::uint16_t>(rect->m_left * w);
        std::uint16_t top = static_cast<std::uint16_t>((1.0f - rect->m_top) * h);
        std::uint16_t width = static_cast<std::uint16_t>((rect->m_right - rect->m_left) * w);
        std::uint16_t height = static_cast<std::uint16_t>((rect->m_top - rect->m_bottom) * h);
        // The copy engine works on pixel pairs.
        left = static_cast<std::uint16_t>(left & ~1u);
        top = static_cast<std::uint16_t>(top & ~1u);
        width = static_cast<std::uint16_t>(width + (width & 1u));
        height = static_cast<std::uint16_t>(height + (height & 1u));
        pl::gxSetDispCopySrc(left, top, width, height);
    }
    // The clear is a side effect of a display copy without a destination. The display's own copy
    // size, and its source if changed, are put back afterwards for the next real copy.
    pl::gxSetDispCopyDst(0, 0);
    pl::gxCopyDisp(nullptr, true);
    pl::gxSetDispCopyDst(rm.fbWidth, static_cast<std::uint16_t>(m_uiXfbLines));
    if (rect)
        pl::gxSetDispCopySrc(0, 0, rm.fbWidth, rm.efbHeight);

    if (!(clearMode & CLEAR_COLOR))
        pl::gxSetColorUpdate(true);
    m_bBackgroundSet = true;
}

void NiNGCRenderer::SetBackgroundColor(const NiColorA& colour)
{
    m_aucBackground[0] = colourByte(colour.r);
    m_aucBackground[1] = colourByte(colour.g);
    m_aucBackground[2] = colourByte(colour.b);
    m_aucBackground[3] = colourByte(colour.a);
    pl::gxSetCopyClear(
        pl::GxColor{m_aucBackground[0], m_aucBackground[1], m_aucBackground[2], m_aucBackground[3]},
        m_uiDepthClear);
    m_bBackgroundSet = true;
}

void NiNGCRenderer::SetBackgroundColor(const NiColor& colour)
{
    SetBackgroundColor(NiColorA(colour.r, colour.g, colour.b, 1.0f));
}

void NiNGCRenderer::GetBackgroundColor(NiColorA& colour) const
{
    colour = NiColorA(m_aucBackground[0] / 255.0f, m_aucBackground[1] / 255.0f, m_aucBackground[2] / 255.0f,
                      m_aucBackground[3] / 255.0f);
}

// The value is in steps of the 24-bit depth buffer, not 0 to 1: 1.0 clears to depth 1, and NaN or
// a negative value to 0. The colour is sent again because one GX call sets both.
void NiNGCRenderer::SetDepthClear(float value)
{
    std::uint32_t depth;
    if (!(value > 0.0f))
        depth = 0;
    else if (value >= 16777215.0f)
        depth = 0xFFFFFF;
    else
        depth = static_cast<std::uint32_t>(value);
    m_uiDepthClear = depth;
    pl::gxSetCopyClear(
        pl::GxColor{m_aucBackground[0], m_aucBackground[1], m_aucBackground[2], m_aucBackground[3]},
        m_uiDepthClear);
}

// ---------------------------------------------------------------------------
// Targets and cameras (the back buffer only).

bool NiNGCRenderer::Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, unsigned int clearMode)
{
    // Only buffer 0 is looked at. Renderer data without a texture means the back buffer and leaves
    // target null; data of another kind is refused before the current target changes.
    Ni2DBuffer* buffer = group->GetBuffer(0);
    auto* data =
        buffer ? dynamic_cast<NiNGCRenderedTexture2DBufferRendererData*>(buffer->GetRendererData()) : nullptr;
    if (!data)
        return false;
    NiNGCRenderedTextureData* target = nullptr;
    if (NiRenderedTexture* texture = data->GetTexture())
    {
        target = NiDynamicCast<NiNGCRenderedTextureData>(texture->GetRendererData());
        if (!target)
            return false;
    }
    m_pkCurrentTextureTarget = target;
    if (clearMode)
        Do_ClearBuffer(nullptr, clearMode);
    m_pkCurrentGroup = group;
    return true;
}

bool NiNGCRenderer::Do_EndUsingRenderTargetGroup()
{
    NiNGCTextureData::Descriptor d;
    // A texture target was drawn in the embedded buffer, so that buffer's top left part is now
    // copied into the texels. Cached texels of the old image are dropped first. The back buffer is
    // copied by Do_DisplayFrame instead.
    if (m_pkCurrentTextureTarget && m_pkCurrentTextureTarget->GetDescriptor(d))
    {
        pl::gxInvalidateTexAll();
        pl::gxSetTexCopySrc(0, 0, static_cast<std::uint16_t>(d.width), static_cast<std::uint16_t>(d.height));
        pl::gxSetTexCopyDst(static_cast<std::uint16_t>(d.width), static_cast<std::uint16_t>(d.height),
                            d.format, false);
        const bool clear = !m_bDisplayCopyKeepsEFB;
        if (clear)
            m_pkZBufferState->EnsureDepthWrite();
        pl::gxCopyTex(const_cast<std::uint8_t*>(d.texels), clear);
        pl::gxFlush();
    }
    m_pkCurrentTextureTarget = nullptr;
    m_pkCurrentGroup = nullptr;
    return true;
}

void NiNGCRenderer::TargetSize(float& width, float& height) const
{
    NiNGCTextureData::Descriptor d;
    if (m_pkCurrentTextureTarget && m_pkCurrentTextureTarget->GetDescriptor(d))
    {
        width = static_cast<float>(d.width);
        height = static_cast<float>(d.height);
        return;
    }
    width = static_cast<float>(GetBackbufferWidth());
    height = static_cast<float>(GetBackbufferHeight());
}

bool NiNGCRenderer::CreateRenderedTextureRendererData(NiRenderedTexture* texture,
                                                      Ni2DBuffer::MultiSamplePreference preference)
{
    if (!texture || preference != Ni2DBuffer::MULTISAMPLE_NONE || !texture->GetBuffer())
        return false;
    // Existing data is reused, but the buffer gets new renderer data that names the texture,
    // through which Do_BeginUsingRenderTargetGroup finds its target.
    auto* data = NiDynamicCast<NiNGCRenderedTextureData>(texture->GetRendererData());
    if (!data)
        data = NiNGCRenderedTextureData::Create(texture, this);
    if (!data)
        return false;
    texture->GetBuffer()->SetRendererData(
        new NiNGCRenderedTexture2DBufferRendererData(data->GetPixelFormat(), texture));
    return true;
}

NiPixelData* NiNGCRenderer::TakeScreenShot(const NiRect<unsigned int>* rect)
{
    if (!rect || rect->m_right < rect->m_left || rect->m_bottom < rect->m_top)
        return nullptr;
    // Both edges are inclusive, and sizes round up to the 4 by 4 tiles of RGBA8: left 0 to right 9
    // is 10 pixels and becomes 12, so the picture can be larger than asked for.
    const std::uint32_t width = (rect->m_right - rect->m_left + 1 + 3) & ~3u;
    const std::uint32_t height = (rect->m_bottom - rect->m_top + 1 + 3) & ~3u;
    const std::uint32_t size = pl::gxGetTexBufferSize(
        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), pl::GX_TF_RGBA8, false, 0);
    auto* tiles = static_cast<std::uint8_t*>(_NiMalloc(size, 32, this));
    if (!tiles)
        return nullptr;
    pl::gxSetTexCopySrc(static_cast<std::uint16_t>(rect->m_left), static_cast<std::uint16_t>(rect->m_top),
                        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    pl::gxSetTexCopyDst(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                        pl::GX_TF_RGBA8, false);
    pl::gxCopyTex(tiles, false);
    // The copy is only queued until now; the tiles hold the picture once this wait is over.
    pl::gxDrawDone();
    auto* pixels = new NiPixelData(width, height, NiPixelFormat::RGBA32, 1, 1);
    if (pixels && pixels->GetPixels())
        NiNGCTextureData::WriteRGBA32FromNGCRGBA8(tiles, pixels->GetPixels(), width, height);
    _NiFree(tiles);
    return pixels;
}

bool NiNGCRenderer::CreateBltSourceRendererData(NiBltSource* source)
{
    if (!source)
        return false;
    NiCriticalSectionGuard guard(GetSourceDataCriticalSection());
    // Tested inside the lock shared with source textures, so two threads cannot both make the
    // data.
    if (!source->GetRendererData())
        NiNGCBltSourceData::Create(this, source);
    return source->GetRendererData() != nullptr;
}

void NiNGCRenderer::ImageBlt(NiBltSource* source, const NiRect<unsigned int>* rect, unsigned int x,
                             unsigned int y)
{
    if (!source || !CreateBltSourceRendererData(source))
        return;
    auto* data = static_cast<NiNGCBltSourceData*>(source->GetRendererData());
    const NiPixelData* pixels = data->GetPixels();
    const std::uint32_t width = data->GetWidth(), height = data->GetHeight();
    std::uint32_t left = 0, top = 0, columns = width, rows = height;
    if (rect)
    {
        // Here right and bottom are exclusive. The start is clamped first so that width - left
        // cannot go below zero: in a source 64 wide, left 60 and right 80 give 4 columns.
        left = std::min(rect->m_left, width);
        top = std::min(rect->m_top, height);
        columns = std::min(rect->m_right > rect->m_left ? rect->m_right - rect->m_left : 0u, width - left);
        rows = std::min(rect->m_bottom > rect->m_top ? rect->m_bottom - rect->m_top : 0u, height - top);
    }
    const std::uint8_t* base = pixels->GetPixels(0);
    for (std::uint32_t j = 0; j < rows; ++j)
        for (std::uint32_t i = 0; i < columns; ++i)
        {
            // ARGB32 lists its components from the first byte in memory up:
            // blue, green, red, alpha; the value is 0xAARRGGBB.
            const std::uint8_t* p = base + 4 * ((top + j) * width + left + i);
            const std::uint32_t argb =
                (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
            pl::gxPokeARGB(static_cast<std::uint16_t>(x + i), static_cast<std::uint16_t>(y + j), argb);
        }
}

// The alpha preference matters only for the 16-bit and default layouts; the 32-bit and palettised
// ones ignore it. A layout not listed gives null, which callers must expect.
const NiPixelFormat* NiNGCRenderer::FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs)
{
    const bool alpha = prefs.m_eAlphaFmt != 0;
    switch (prefs.m_ePixelLayout)
    {
    case NiTexture::FormatPrefs::TRUE_COLOR_32:
        return &NiPixelFormat::RGBA32;
    case NiTexture::FormatPrefs::HIGH_COLOR_16:
        return alpha ? &NiNGCSourceTextureData::RGBA4443 : &NiNGCSourceTextureData::RGB565;
    case NiTexture::FormatPrefs::PALETTIZED:
        return &NiPixelFormat::PAL8;
    case NiTexture::FormatPrefs::PIX_DEFAULT:
        return alpha ? &NiPixelFormat::RGBA32 : &NiPixelFormat::RGB24;
    default:
        return nullptr;
    }
}

void NiNGCRenderer::Do_SetCameraData(const NiPoint3& location, const NiPoint3& direction, const NiPoint3& up,
                                     const NiPoint3& right, const NiFrustum& frustum,
                                     const NiRect<float>& viewport, float, float)
{
    m_kFrustum = frustum;
    m_fNear = frustum.m_fNear;
    m_fFar = frustum.m_fFar;
    float w = 0.0f, h = 0.0f;
    TargetSize(w, h);
    m_afViewport[0] = viewport.m_left * w;
    m_afViewport[1] = (viewport.m_right - viewport.m_left) * w;
    m_afViewport[2] = (1.0f - viewport.m_top) * h;
    m_afViewport[3] = (viewport.m_top - viewport.m_bottom) * h;

    LoadProjection();
    const float x = m_afViewport[0], width = m_afViewport[1], y = m_afViewport[2], height = m_afViewport[3];
    pl::gxSetScissor(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                     static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (m_kRenderMode.fieldRendering)
        pl::gxSetViewportJitter(x, y, width, height, 0.0f, 1.0f, pl::viGetNextField());
    else
        pl::gxSetViewport(x, y, width, height, 0.0f, 1.0f);

    const NiPoint3 rows[3] = {right, up, -direction};
    for (int r = 0; r < 3; ++r)
    {
        // Eye space has x right, y up and the view along -z; the last column moves the camera to
        // the origin. For a camera at (0, 0, 5) looking along -z, the world origin lands at z =
        // -5.
        m_afView[r][0] = rows[r].x;
        m_afView[r][1] = rows[r].y;
        m_afView[r][2] = rows[r].z;
        m_afView[r][3] = -(rows[r] * location);
    }
    m_kWorldUp = m_kModelUp = up;
    m_kWorldRight = m_kModelRight = right;
    m_kWorldCameraPosition = m_kModelCameraPosition = location;
    if (m_pkLightState)
        m_pkLightState->SetViewMatrix(m_afView);
}

// Kept apart because Do_RenderScreenTexture loads a projection of its own and calls this to bring
// the camera's back.
void NiNGCRenderer::LoadProjection()
{
    const NiFrustum& frustum = m_kFrustum;
    float projection[4][4];
    if (frustum.m_bOrtho)
    {
        pl::mtxOrtho(projection, frustum.m_fTop, frustum.m_fBottom, frustum.m_fLeft, frustum.m_fRight,
                     frustum.m_fNear, frustum.m_fFar);
        pl::gxSetProjection(projection, pl::GX_ORTHOGRAPHIC);
    }
    else
    {
        // Perspective edges are given at distance 1 and scaled to the near plane: top 0.5 with
        // near 10 becomes 5. Orthographic edges are used unscaled.
        const float n = frustum.m_fNear;
        pl::mtxFrustum(projection, frustum.m_fTop * n, frustum.m_fBottom * n, frustum.m_fLeft * n,
                       frustum.m_fRight * n, n, frustum.m_fFar);
        pl::gxSetProjection(projection, pl::GX_PERSPECTIVE);
    }
}

void NiNGCRenderer::Do_RenderScreenTexture(NiScreenTexture* screenTexture)
{
    const std::uint32_t count = screenTexture ? screenTexture->GetNumScreenRects() : 0;
    if (!count)
        return;
    NiTexturingProperty* texturing = screenTexture->GetTexturingProperty();
    // In replace mode the texels are shown alone and the vertices carry no colour. The light
    // state, the vertex description and the vertex loop must all follow this one flag.
    const bool colours = texturing && texturing->GetApplyMode() != NiTexturingProperty::APPLY_REPLACE;
    m_pkLightState->SetLightOffMaterialSource(colours);
    m_pkAlphaState->SetSrcAlphaInvSrcAlpha();
    m_pkFogState->SetFogOff();
    m_pkDitherState->SetDitherOff();
    m_pkZBufferState->SetZBufferOff();

    // Lent to the renderer's own property state for this one call; the default goes back in
    // afterwards, so later users of the state do not see the screen texture's property.
    if (texturing)
        m_kOwnPropertyState.SetProperty(texturing);
    m_pkTexturePipeline->SetState(this, &m_kOwnPropertyState, nullptr, m_afModelView, 1);
    m_kOwnPropertyState.SetProperty(NiProperty::GetDefault(NiProperty::TEXTURING));

    pl::gxClearVtxDesc();
    pl::gxSetVtxDesc(pl::GX_VA_POS, pl::GX_DIRECT);
    // Format 0 normally has float positions. Pixel corners are sent as 16-bit integers here, and
    // the last line of this function restores floats for geometry drawn later.
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_U16, 0);
    if (colours)
    {
        pl::gxSetVtxDesc(pl::GX_VA_CLR0, pl::GX_DIRECT);
        pl::gxSetVtxAttrFmt(0, pl::GX_VA_CLR0, pl::GX_CLR_RGBA, pl::GX_RGBA8, 0);
    }
    pl::gxSetVtxDesc(pl::GX_VA_TEX0, pl::GX_DIRECT);
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_TEX0, pl::GX_TEX_ST, pl::GX_F32, 0);
    float identity[3][4];
    pl::mtxIdentity(identity);
    pl::gxLoadPosMtxImm(identity, pl::GX_PNMTX0);
    pl::gxLoadNrmMtxImm(identity, pl::GX_PNMTX0);
    pl::gxSetCurrentMtx(pl::GX_PNMTX0);
    const float efbHeight = static_cast<float>(m_kRenderMode.efbHeight);
    const float fbWidth = static_cast<float>(m_kRenderMode.fbWidth);
    float ortho[4][4];
    pl::mtxOrtho(ortho, efbHeight - 1.0f, 0.0f, 0.0f, fbWidth, 0.0f, 1.0f);
    pl::gxSetProjection(ortho, pl::GX_ORTHOGRAPHIC);

    // The texel size of the base texture; without one, texels are pixels.
    float tw = 1.0f, th = 1.0f;
    const NiTexturingProperty::Map* base =
        texturing ? texturing->GetMap(NiTexturingProperty::BASE_INDEX) : nullptr;
    if (const NiTexture::RendererData* data =
            base && base->GetTexture() ? base->GetTexture()->GetRendererData() : nullptr)
    {
        tw = data->GetWidth() ? static_cast<float>(data->GetWidth()) : 1.0f;
        th = data->GetHeight() ? static_cast<float>(data->GetHeight()) : 1.0f;
    }
    const int H = m_kRenderMode.efbHeight;
    pl::gxBegin(pl::GX_QUADS, 0, static_cast<std::uint16_t>(4 * count));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const NiScreenTexture::ScreenRect& r = screenTexture->GetScreenRect(i);
        // Negative positions count from the far edge: left -100 on a buffer 640 wide is 540.
        const int left = r.m_sPixLeft < 0 ? r.m_sPixLeft + m_kRenderMode.fbWidth : r.m_sPixLeft;
        const int top = r.m_sPixTop < 0 ? r.m_sPixTop + H : r.m_sPixTop;
        const int w = r.m_usPixWidth, h = r.m_usPixHeight;
        // One texel goes to one pixel: texel 16 and width 32 in a texture 64 wide run from 0.25 to
        // 0.75.
        const float s0 = r.m_usTexLeft / tw, s1 = (r.m_usTexLeft + w) / tw;
        const float t0 = r.m_usTexTop / th, t1 = (r.m_usTexTop + h) / th;
        // Needs channels from 0 to 1, as nothing here saturates and a larger value would spill
        // into its neighbour.
        const std::uint32_t rgba = (static_cast<std::uint32_t>(r.m_kColor.r * 255.0f) << 24) |
                                   (static_cast<std::uint32_t>(r.m_kColor.g * 255.0f) << 16) |
                                   (static_cast<std::uint32_t>(r.m_kColor.b * 255.0f) << 8) |
                                   static_cast<std::uint32_t>(r.m_kColor.a * 255.0f);
        // Top left, bottom left, bottom right, top right, with the texels in the same order. The
        // projection's y points up, so with H 480, top 10 and height 20 the corners lie at y 470
        // and 450.
        const int corners[4][2] = {
            {left, H - top}, {left, H - top - h}, {left + w, H - top - h}, {left + w, H - top}};
        const float texels[4][2] = {{s0, t0}, {s0, t1}, {s1, t1}, {s1, t0}};
        for (int v = 0; v < 4; ++v)
        {
            // Attributes must come in the order of the vertex description: position, colour if
            // enabled, texture coordinate.
            pl::gxPosition3u16(static_cast<std::uint16_t>(corners[v][0]),
                               static_cast<std::uint16_t>(corners[v][1]), 0);
            if (colours)
                pl::gxColor1u32(rgba);
            pl::gxTexCoord2f32(texels[v][0], texels[v][1]);
        }
    }
    pl::gxEnd();

    LoadProjection();
    pl::gxSetVtxAttrFmt(0, pl::GX_VA_POS, pl::GX_POS_XYZ, pl::GX_F32, 0);
}

void NiNGCRenderer::Do_SetScreenSpaceCameraData(const NiRect<float>* viewport)
{
    const NiRect<float> whole(0.0f, 1.0f, 1.0f, 0.0f);
    // The eye sits 1 in front of the plane z = 0, where edges of 0.5 either side at distance 1
    // cover exactly the unit square. With up along -y, (0, 0) is the top left corner and (1, 1)
    // the bottom right.
    Do_SetCameraData(NiPoint3(0.5f, 0.5f, -1.0f), NiPoint3(0.0f, 0.0f, 1.0f), NiPoint3(0.0f, -1.0f, 0.0f),
                     NiPoint3(1.0f, 0.0f, 0.0f), NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 10000.0f, false),
                     viewport ? *viewport : whole, 0.0f, 1.0f);
}
