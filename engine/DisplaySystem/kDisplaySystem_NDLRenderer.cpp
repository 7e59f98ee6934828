#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"

#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/System/plSystem_Config.h"
#include "platform/Video/plVideo_Interface.h"

kABCRenderer* kRenderer::m_pRenderer = nullptr;

bool kRenderer::create(kABCHeap& heap)
{
    if (!m_pRenderer)
        m_pRenderer = createRenderer(heap);
    return m_pRenderer != nullptr;
}

void kRenderer::destroy()
{
    if (m_pRenderer)
    {
        destroyRenderer(m_pRenderer);
        m_pRenderer = nullptr;
    }
}

kABCRenderer* createRenderer(kABCHeap& heap) { return new (heap) kNDLRenderer(&heap); }

void destroyRenderer(kABCRenderer* renderer) { delete static_cast<kNDLRenderer*>(renderer); }

kNDLRenderer::kNDLRenderer(kABCHeap* heap) : m_heap(heap) {}

kNDLRenderer::~kNDLRenderer()
{
    if (m_frameBuffer)
        m_heap->free(m_frameBuffer);
}

// No scene-graph loader is attached yet: asset bytes make no renderer data,
// which the asset types report as a failed load.
kABCGeometryData* kNDLRenderer::createGeometryData(const void*, unsigned long, const kTokenPath&, kABCHeap&)
{
    return nullptr;
}
void kNDLRenderer::destroyGeometryData(kABCGeometryData* data) { delete data; }
kABCModelData* kNDLRenderer::createModelData(const void*, unsigned long, const kTokenPath&, kABCHeap&)
{
    return nullptr;
}
void kNDLRenderer::destroyModelData(kABCModelData* data) { delete data; }
kABCMaterialData* kNDLRenderer::createMaterialData(const void*, unsigned long, const kTokenPath&, kABCHeap&)
{
    return nullptr;
}
void kNDLRenderer::destroyMaterialData(kABCMaterialData*) {}
kABCTextureData* kNDLRenderer::createTextureData(const void*, unsigned long, const kTokenPath&, kABCHeap&)
{
    return nullptr;
}
void kNDLRenderer::destroyTextureData(kABCTextureData* data) { delete data; }

float kNDLRenderer::getAspectRatio() const
{
    return pl::getAspectRatioSetting() == 1 ? 16.0f / 9.0f : 4.0f / 3.0f;
}

void kNDLRenderer::startFrame()
{
    m_frameOpen = true;
    m_frameText.clear();
}

void kNDLRenderer::endFrame()
{
    if (!m_frameOpen)
        return;
    m_frameOpen = false;
    if (!m_frameBuffer && m_heap)
        m_frameBuffer = m_heap->malloc(pl::VI_XFB_SIZE, 32, __FILE__, __LINE__);
    if (m_frameBuffer)
    {
        pl::gxCopyDisp(m_frameBuffer, true);
        pl::viSetNextFrameBuffer(m_frameBuffer);
        pl::viFlush();
    }
    // The frame is shown at the next retrace.
    pl::viWaitForRetrace();
    ++m_presentedFrames;
    m_lastFrameText = m_frameText;
    m_frameText.clear();
}

void kNDLRenderer::startRender(const kCameraParams& camera, unsigned long clearFlags, unsigned long renderFlags)
{
    m_camera = camera;
    m_clearFlags = clearFlags;
    m_renderFlags = renderFlags;
    m_renderOpen = true;
}

void kNDLRenderer::endRender() { m_renderOpen = false; }

void kNDLRenderer::renderBloomed(const kBloomParams&) {}

void kNDLRenderer::beginDvdErrorRender()
{
    m_dvdHadFrame = m_frameOpen;
    m_dvdHadRender = m_renderOpen;
    if (m_renderOpen)
        endRender();
    if (!m_frameOpen)
        startFrame();
    startRender(kCameraParams(), 1, 0);
}

void kNDLRenderer::endDvdErrorRender()
{
    endRender();
    endFrame();
    if (m_dvdHadFrame)
        startFrame();
    if (m_dvdHadRender)
        startRender(kCameraParams(), 4, 0);
}

void kNDLRenderer::dvdErrorText(const kString& text, unsigned long x, unsigned long y, const kColour& colour)
{
    tTextLine line;
    line.text = text;
    line.x = x;
    line.y = y;
    line.colour = colour;
    m_frameText.add(line);
}
