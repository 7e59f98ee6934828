// kNDLRenderer: the engine's renderer over the scene graph.
//
// Map of the file, in order:
//  - making and ending the renderer, the full-screen quad;
//  - renderer data, geometries, models, lights, shadows and screen textures
//    made and destroyed;
//  - frames, clear modes, render targets and cameras;
//  - drawing and queueing geometry and models, statistics;
//  - screen textures, full-screen quads, fog, bloom and blur;
//  - the disc-error screen and debug drawing;
//  - projected shadows: their camera, casters, blur and receivers;
//  - shadow maps: split and cube-face cameras, casters and blur.
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderer.h"

#include <cmath>

#include "engine/DisplaySystem/kDisplaySystem_NDLAllocator.h"
#include "engine/Foundation/kFoundation_Statistician.h"
#include "engine/Foundation/kFoundation_Timer.h"
#include "engine/MemorySystem/kMemorySystem_Heap.h"
#include "platform/Graphics/plGraphics_State.h"
#include "platform/System/plSystem_Config.h"
#include "platform/Video/plVideo_Interface.h"
#include "scenegraph/main/NiMain_DevImageConverter.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "scenegraph/main/NiMain_ZBufferProperty.h"
#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

// The one renderer that create and destroy manage. It is null before a successful create and again
// after destroy, and both functions go by that test alone.
kABCRenderer* kRenderer::m_pRenderer = nullptr;

namespace
{
// The allocator and the options handed to NiStaticDataManager::Init. They are set only when
// createRenderer starts the scene graph itself, and must outlive it, so destroyRenderer deletes
// them after Shutdown.
kNDLAllocator* g_pAllocator = nullptr;
NiInitOptions* g_pOptions = nullptr;
// Whether createRenderer started the scene-graph engine (a test may have
// started it before), so that destroyRenderer stops only what it started.
bool g_startedSceneGraph = false;
} // namespace

// Returns true as well when a renderer already exists; the heap is then not used. After a failed
// creation m_pRenderer stays null, so a later call tries again.
bool kRenderer::create(kABCHeap& heap)
{
    if (!m_pRenderer)
        m_pRenderer = createRenderer(heap);
    return m_pRenderer != nullptr;
}

// Clearing the pointer after the deletion makes a second call harmless and lets create build a new
// renderer.
void kRenderer::destroy()
{
    if (m_pRenderer)
    {
        destroyRenderer(m_pRenderer);
        m_pRenderer = nullptr;
    }
}

// Starts the scene graph if nobody has, installs the image converter and only then makes the
// renderer, whose constructor already creates scene-graph objects such as the quad and its
// properties.
kABCRenderer* createRenderer(kABCHeap& heap)
{
    if (!NiStaticDataManager::ms_bInitialized)
    {
        // The allocator comes first because the options carry it into Init, through which the
        // scene graph gets its memory.
        g_pAllocator = new kNDLAllocator(heap);
        g_pOptions = new NiInitOptions(g_pAllocator);
        NiStaticDataManager::Init(g_pOptions);
        g_startedSceneGraph = true;
    }
    NiImageConverter::SetImageConverter(new NiDevImageConverter());
    kNDLRenderer* renderer = new (heap) kNDLRenderer(&heap);
    // Without memory for the renderer everything started above is taken down again, so a null
    // result leaves no running scene graph that this call began.
    if (!renderer)
        destroyRenderer(nullptr);
    return renderer;
}

// Undoes createRenderer in reverse. Null is accepted, which createRenderer uses to clean up after
// a failed allocation.
void destroyRenderer(kABCRenderer* renderer)
{
    // The renderer goes first: its members hold scene-graph objects, which must be released while
    // the scene graph and its allocator are still there.
    delete static_cast<kNDLRenderer*>(renderer);
    NiImageConverter::SetImageConverter(nullptr);
    if (g_startedSceneGraph)
    {
        NiStaticDataManager::Shutdown();
        // The options go before the allocator they were made with. The flag is cleared last, so a
        // later createRenderer can start the scene graph afresh.
        delete g_pOptions;
        g_pOptions = nullptr;
        delete g_pAllocator;
        g_pAllocator = nullptr;
        g_startedSceneGraph = false;
    }
}

kNDLRenderer::kNDLRenderer(kABCHeap*)
    : m_platformRenderer(new kNDLPlatformRenderer()), m_texturePalette(new kNDLTexturePalette())
{
    // The platform's abilities are asked once and kept. startRender and the shadow and bloom
    // methods go by these answers, so a platform renderer that changed its abilities later would
    // go unnoticed.
    m_answers.shadows = m_platformRenderer->supportsShadows();
    m_answers.blurredShadows = m_platformRenderer->supportsBlurredShadows();
    m_answers.projectedShadows = m_platformRenderer->supportsProjectedShadows();
    m_answers.blurredProjectedShadows = m_platformRenderer->supportsBlurredProjectedShadows();
    m_answers.bloom = m_platformRenderer->supportsBloom();
    m_answers.occlusionQueries = m_platformRenderer->supportsOcclusionQueries();
    // The capture list is a separate answer from bloom itself: a platform may support bloom and
    // yet have no list, and startRender then drops only the capture flag.
    m_answers.bloomCaptureList = m_platformRenderer->getBloomCapturePropertyList() != nullptr;
    makeFullscreenQuad();
    // Seven taps of the blur and two spare maps. Each tap clamps, so that
    // a tap beyond the image's edge repeats the border instead of fetching
    // the far side's pixels.
    m_blurTexturing = new NiTexturingProperty();
    // Runs from 8 down to 0. The unsigned index is tested before it is decreased, so the body sees
    // 8 on the first turn and 0 on the last, and the loop ends at the right place.
    for (unsigned int i = 9; i-- > 0;)
    {
        auto* map = new NiTexturingProperty::ShaderMap();
        map->SetTextureIndex(i);
        map->SetClampMode(NiTexturingProperty::CLAMP_S_CLAMP_T);
        map->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
        map->m_uiID = 0;
        // Each map needs a transform of its own, because translateMap moves the taps separately
        // and does nothing for a map without one.
        map->SetTextureTransform(new NiTextureTransform());
        m_blurTexturing->SetShaderMap(i, map);
    }
    m_shadowedGeometries.reserve(10000);
}

// One rectangle covering the target, textured through the base map and the
// glow-map slot, without blending or depth.
void kNDLRenderer::makeFullscreenQuad()
{
    NiScreenElementsData* data = new NiScreenElementsData(false, false, 1, 1, 1, 4, 1, 2, 1);
    m_fullscreenQuad = new NiScreenElements(data);
    const int polygon = data->Insert(4);
    data->SetRectangle(polygon, 0.0f, 0.0f, 1.0f, 1.0f);
    data->SetTextures(polygon, 0, 0.0f, 0.0f, 1.0f, 1.0f);
    data->UpdateBound();

    m_quadTexturing = new NiTexturingProperty();
    m_quadTexturing->SetApplyMode(NiTexturingProperty::APPLY_REPLACE);
    m_quadTexturing->SetMap(NiTexturingProperty::BASE_INDEX,
                            new NiTexturingProperty::Map(nullptr, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                         NiTexturingProperty::FILTER_BILERP));
    // This one map serves both as the glow map and as the multi-texture, so renderFullscreenQuad
    // reaches both by setting the texture of the glow slot.
    auto* second = new NiTexturingProperty::Map(nullptr, 0, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                                NiTexturingProperty::FILTER_BILERP);
    m_quadTexturing->SetMap(NiTexturingProperty::GLOW_INDEX, second);
    m_quadTexturing->SetMultiTexture(second);
    m_fullscreenQuad->AttachProperty(m_quadTexturing);

    m_quadAlpha = new NiAlphaProperty();
    m_quadAlpha->SetFlags(0xEC);
    m_quadAlpha->SetTestRef(0);
    m_fullscreenQuad->AttachProperty(m_quadAlpha);
    NiZBufferProperty* depth = new NiZBufferProperty();
    // Gives 12: the two lowest bits, depth test and depth write, are off, so the quad covers the
    // target whatever depth it holds and leaves that depth unchanged.
    depth->SetFlags(15 & ~3);
    m_fullscreenQuad->AttachProperty(depth);

    // The quad hangs under no parent node, so nothing else brings it up to date. Its transform,
    // effects and property state are settled here, and renderFullscreenQuad later exchanges
    // properties in that state.
    m_fullscreenQuad->Update(0.0f, true);
    m_fullscreenQuad->UpdateEffects();
    m_fullscreenQuad->UpdateProperties();
    m_fullscreenQuad->SetDefaultMaterialNeedsUpdateFlag(false);
    // Offered for baking like any shape; screen-elements data is not marked
    // static, so the quad stays drawn from its arrays.
    m_platformRenderer->PrecacheGeometry(m_fullscreenQuad, 0, 0, 0);
}

kNDLRenderer::~kNDLRenderer()
{
    // The quad, its properties, the palette and the debug primitives are let go before the
    // platform renderer, so that what they release still finds it.
    m_fullscreenQuad = nullptr;
    m_quadTexturing = nullptr;
    m_quadAlpha = nullptr;
    m_texturePalette = nullptr;
    m_debug.clear();
    m_platformRenderer = nullptr;
}

// Without bytes the caller builds the geometry through generate.
kABCGeometryData* kNDLRenderer::createGeometryData(const void* data, unsigned long size,
                                                   const kTokenPath& path, kABCHeap& heap)
{
    // No bytes is not an error here, unlike in createData: the caller gets empty data that shares
    // this renderer's property pool.
    if (!data)
        return new (heap) kNDLGeometryData(m_propertyPool);
    return createData<kNDLGeometryData>(data, size, heap, path);
}
void kNDLRenderer::destroyGeometryData(kABCGeometryData* data)
{
    delete data;
}
kABCModelData* kNDLRenderer::createModelData(const void* data, unsigned long size, const kTokenPath& path,
                                             kABCHeap& heap)
{
    return createData<kNDLModelData>(data, size, heap, path);
}
void kNDLRenderer::destroyModelData(kABCModelData* data)
{
    delete data;
}
kABCMaterialData* kNDLRenderer::createMaterialData(const void*, unsigned long, const kTokenPath&, kABCHeap&)
{
    return nullptr;
}
void kNDLRenderer::destroyMaterialData(kABCMaterialData*) {}
// The common path for geometry, model and texture data: read the bytes into a stream, make the
// object, let it take what it needs from the stream. Each way to fail returns null and leaves a
// reason in m_lastDataError, which is emptied at the start of each call.
template <class T>
T* kNDLRenderer::createData(const void* data, unsigned long size, kABCHeap& heap, const kTokenPath& path)
{
    m_lastDataError = "";
    // NiStream::Load takes the size as an int, so anything above 0x7FFFFFFF would turn negative in
    // the cast below.
    if (!data || size == 0 || size > 0x7FFFFFFFul)
    {
        m_lastDataError.printf("%lu bytes cannot be a scene file", size);
        return nullptr;
    }
    NiStream stream;
    // With the palette set, textures that a scene file names can be matched with those
    // createTextureData has registered.
    stream.SetTexturePalette(m_texturePalette);
    // The stream only reads the buffer. Its message names the object, its
    // class and the offset where a damaged file went wrong.
    if (!stream.Load(static_cast<char*>(const_cast<void*>(data)), static_cast<int>(size)))
    {
        m_lastDataError = *stream.GetLastErrorMessage() ? stream.GetLastErrorMessage() : "not a scene file";
        return nullptr;
    }
    // The stream is local, so the object must take hold in load of whatever it needs later; the
    // stream's own references end with this function.
    T* made = new (heap) T(m_propertyPool);
    if (made && !made->load(stream, path))
    {
        // Only some data types have getLoadError, and the check is made when the template is
        // instantiated. The general message below serves the types without it and those whose own
        // message is empty.
        if constexpr (requires { made->getLoadError(); })
            m_lastDataError = made->getLoadError();
        if (m_lastDataError.isEmpty())
            m_lastDataError = "the scene file does not hold what its name asks for";
        delete made;
        made = nullptr;
    }
    else if (!made)
        m_lastDataError = "no memory for the data";
    return made;
}

kABCTextureData* kNDLRenderer::createTextureData(const void* data, unsigned long size, const kTokenPath& path,
                                                 kABCHeap& heap)
{
    kNDLTextureData* texture = createData<kNDLTextureData>(data, size, heap, path);
    // Registers the texture under its path only after a complete load. destroyTextureData takes it
    // out again, so the two calls must stay paired.
    if (texture)
        m_texturePalette->addTexture(path, texture->getTexture());
    return texture;
}

void kNDLRenderer::destroyTextureData(kABCTextureData* data)
{
    if (!data)
        return;
    // The palette gives up the texture while the data object still exists, since the texture to
    // remove is fetched through it.
    m_texturePalette->removeTexture(static_cast<kNDLTextureData*>(data)->getTexture());
    delete data;
}
kABCGeometry* kNDLRenderer::createGeometry(const kABCGeometryData& data, kABCHeap& heap)
{
    return new (heap) kNDLGeometry(static_cast<const kNDLGeometryData&>(data), false);
}
void kNDLRenderer::destroyGeometry(kABCGeometry* geometry)
{
    // m_shadowedGeometries holds plain pointers to receivers. Emptying the list before the
    // deletion keeps the end of the frame from calling into a destroyed geometry; the price is
    // that the other receivers lose their projected shadows for this frame too.
    removeProjectedShadowsFromAllReceivers();
    delete geometry;
}
kABCModel* kNDLRenderer::createModel(const kABCModelData& data, kABCHeap& heap)
{
    return new (heap) kNDLModel(static_cast<const kNDLModelData&>(data));
}
void kNDLRenderer::destroyModel(kABCModel* model)
{
    // A model's geometries may be in the receiver list, so it is emptied here for the same reason
    // as in destroyGeometry.
    removeProjectedShadowsFromAllReceivers();
    delete model;
}
// Archive data may name a light type the scene graph does not have.
kABCLight* kNDLRenderer::createLight(const kLight& light, kABCHeap& heap)
{
    // A type outside the range from ambient to spot gives null, so a caller has to expect no light
    // back even when there is memory.
    if (light.m_type < kLight::LIGHT_AMBIENT || light.m_type > kLight::LIGHT_SPOT)
        return nullptr;
    return new (heap) kNDLLight(light);
}
void kNDLRenderer::destroyLight(kABCLight* light)
{
    delete light;
}
kABCShadow* kNDLRenderer::createShadow(const kShadow& shadow, kABCHeap& heap)
{
    return new (heap) kNDLShadow(shadow, *m_platformRenderer);
}
void kNDLRenderer::destroyShadow(kABCShadow* shadow)
{
    delete shadow;
}
kABCShadow* kNDLRenderer::createProjectedShadow(const kShadow& shadow, kABCHeap& heap)
{
    return new (heap) kNDLProjectedShadow(shadow, *m_platformRenderer);
}
// Receivers still holding the shadow's effects give them up first, so the
// end of the frame meets no destroyed shadow.
void kNDLRenderer::destroyProjectedShadow(kABCShadow* shadow)
{
    removeProjectedShadowsFromAllReceivers();
    delete shadow;
}
kABCScreenTexture* kNDLRenderer::createScreenTexture(const kABCTextureData& texture, kABCHeap& heap)
{
    return new (heap) kNDLScreenTexture(*this, static_cast<const kNDLTextureData&>(texture));
}
void kNDLRenderer::destroyScreenTexture(kABCScreenTexture* texture)
{
    delete texture;
}

float kNDLRenderer::getAspectRatio() const
{
    return pl::getAspectRatioSetting() == 1 ? 16.0f / 9.0f : 4.0f / 3.0f;
}

void kNDLRenderer::flush()
{
    // Removing a material shortens the list, so the loop takes the first one until none is left;
    // counting an index upwards would skip every second material.
    while (m_fullscreenQuad->GetMaterialCount() > 0)
        m_fullscreenQuad->RemoveMaterial(m_fullscreenQuad->GetMaterialInstance(0)->GetMaterial());
    m_platformRenderer->flush();
    m_renderQueue.flush();
    m_texturePalette->flush();
}

// Only the outermost block of loading work reaches the platform.
void kNDLRenderer::suspendUsage()
{
    // The count is raised after the test: of two nested calls the first sees 0 and suspends, the
    // second sees 1 and only counts.
    if (m_suspendCount++ == 0)
        m_platformRenderer->suspendUsage();
}

void kNDLRenderer::resumeUsage()
{
    // A resume without a matching suspend is ignored, which keeps the count from going below zero
    // and a later suspend from being missed.
    if (m_suspendCount <= 0)
        return;
    if (--m_suspendCount == 0)
        m_platformRenderer->resumeUsage();
}

// Turns the engine's flags into the scene graph's clear bits: 1 for the colour buffer, 6 for depth
// and stencil, 7 for all. It also records that the frame has been cleared, so it must be called
// once per view; startRender keeps the result in m_lastClearMode.
unsigned int kNDLRenderer::getClearMode(unsigned long clearFlags)
{
    if (clearFlags == 0)
        return 0;
    if (clearFlags & CLEAR_ALL_ONCE)
    {
        // This flag outranks the others and works once a frame. Two views that both pass it get 7
        // and then 0, so the second draws over the first.
        if (m_clearedThisFrame)
            return 0;
        m_clearedThisFrame = true;
        return 7;
    }
    unsigned int mode = 0;
    if (clearFlags & CLEAR_BACK)
    {
        // Clearing the colour counts as the frame's clear, so a later CLEAR_ALL_ONCE gives 0.
        // Clearing only depth and stencil does not count: 6 may still be followed by a 7.
        mode += 1;
        m_clearedThisFrame = true;
    }
    if (clearFlags & CLEAR_DEPTH_STENCIL)
        mode += 6;
    return mode;
}

void kNDLRenderer::startFrame()
{
    // A second startFrame inside an open frame keeps the text and the statistics gathered so far;
    // only a new frame starts them empty.
    if (!m_inFrame)
    {
        m_frameText.clear();
        m_frameStatistics = tDrawStatistics();
    }
    m_inFrame = true;
    m_platformRenderer->BeginFrame();
}

void kNDLRenderer::endFrame()
{
    // The state is remembered because endFrame may come without a frame. The platform calls and
    // the clean-up still run then, but nothing is published, counted or waited for.
    const bool wasInFrame = m_inFrame;
    m_inFrame = false;
    setRenderTarget(nullptr, 0);
    // The platform renderer copies the frame out and flips at the retrace;
    // waiting for it keeps the frame queue from running ahead of the
    // display when nothing else paces the loop.
    m_platformRenderer->EndFrame();
    // Published before DisplayFrame and the retrace wait, so the time spent waiting for the
    // display does not count as frame time.
    if (wasInFrame)
        publishStatistics();
    m_platformRenderer->DisplayFrame();
    if (wasInFrame)
        pl::viWaitForRetrace();
    // The projected shadows last for one frame: each receiver gives up its effects here and has to
    // be collected again in the next frame.
    removeProjectedShadowsFromAllReceivers();
    m_clearedThisFrame = false;
    // Debug primitives are the frame's: what no view drew goes.
    m_debug.clear();
    if (!wasInFrame)
        return;
    ++m_presentedFrames;
    // The text moves to m_lastFrameText, so what the finished frame showed can still be read while
    // the next frame fills its own list.
    m_lastFrameText = m_frameText;
    m_frameText.clear();
}

// Sets up a view: flags cut down to what the platform can do, then target and clear, then camera.
// Geometry handed over afterwards is only queued; endRender draws it.
void kNDLRenderer::startRender(const kCameraParams& camera, unsigned long clearFlags,
                               unsigned long renderFlags)
{
    m_inRender = true;
    m_clearFlags = clearFlags;
    // The flags as given are kept beside the working copy, from which unsupported ones are removed
    // below.
    m_givenRenderFlags = renderFlags;
    m_renderFlags = renderFlags;
    if (!m_answers.shadows)
        m_renderFlags &= ~RENDER_SHADOW_RECEIVE;
    if (!m_answers.bloom)
        m_renderFlags &= ~(RENDER_BLOOMED_TARGET | RENDER_BLOOM_CAPTURE);
    if (!m_answers.occlusionQueries)
        m_renderFlags &= ~RENDER_OCCLUSION;
    if (!m_answers.bloomCaptureList)
        m_renderFlags &= ~RENDER_BLOOM_CAPTURE;
    // Stays set beyond this view until renderBloomed takes it back. Until then later views also go
    // into the bloomed target, through m_bloomedTarget, so they draw onto the combined image.
    if (m_renderFlags & RENDER_BLOOM_CAPTURE)
        m_bloomCaptured = true;
    m_platformRenderer->SetBloomPipeline((m_renderFlags & RENDER_BLOOM_CAPTURE) != 0);

    // If both lighting flags are given, RENDER_LIGHTING_2 wins.
    m_lightingMode = (m_renderFlags & RENDER_LIGHTING_2) ? 2 : (m_renderFlags & RENDER_LIGHTING_1) ? 1 : 0;
    m_bloomedTarget = (m_renderFlags & RENDER_BLOOMED_TARGET) || m_bloomCaptured;
    m_lastClearMode = getClearMode(clearFlags);
    m_geometryHandler = &kNDLRenderer::queueGeometry;
    m_modelHandler = &kNDLRenderer::queueModel;
    m_currentMaterial = m_platformRenderer->getStandardMaterial();
    // When the platform has no bloomed target the view falls back to the default one.
    NiRenderTargetGroup* target = m_bloomedTarget ? m_platformRenderer->getBloomedRenderTarget() : nullptr;
    setRenderTarget(target ? target : m_platformRenderer->GetDefaultRenderTargetGroup(), m_lastClearMode);
    setCamera(camera, (m_renderFlags & RENDER_SWAP_LEFT_RIGHT) != 0);
    m_drawLog.clear();
}

void kNDLRenderer::setRenderTarget(NiRenderTargetGroup* target, unsigned int clearMode)
{
    kNDLPlatformRenderer& p = *m_platformRenderer;
    // Starting the target that is already active is avoided: it would end and begin it again for
    // nothing. A clear that was asked for still has to be done by hand, because only the beginning
    // of a target clears it.
    if (target && target == p.GetCurrentRenderTargetGroup() && p.IsRenderTargetGroupActive())
    {
        if (clearMode != 0)
            p.ClearBuffer(nullptr, clearMode);
        return;
    }
    // The former target must be ended before another begins. With a null target this is all that
    // happens, and no target is active afterwards; endFrame and blurShadowedFace use that.
    p.EndUsingRenderTargetGroup();
    if (target)
        p.BeginUsingRenderTargetGroup(target, clearMode);
}

// Hands the camera to the platform and keeps it in m_camera, whose direction endRender later uses
// for sorting and whose position, near and far distances the shadow passes use.
void kNDLRenderer::setCamera(const kCameraParams& camera, bool swapLeftRight)
{
    m_camera = camera;
    camera.getFrustum(m_viewFrustum);
    const bool ortho = camera.m_projection == kCameraParams::PROJECTION_ORTHOGRAPHIC;
    // An orthographic field of view is the height itself.
    const float h = ortho ? 0.5f * camera.m_fieldOfView : std::tan(0.5f * camera.m_fieldOfView);
    // The frustum is symmetric, so half sizes are enough. An orthographic height of 2 with an
    // aspect of 1.5 gives h = 1 and w = 1.5, a view 3 wide and 2 high.
    const float w = h * camera.m_aspect;
    m_projection = NiFrustum(-w, w, h, -h, camera.m_near, camera.m_far, ortho);
    const kViewport& vp = camera.m_viewport;
    // The scene graph measures the viewport from the bottom, the engine from the top, so both
    // vertical edges are turned over: a top of 0 becomes 1 and a bottom of 1 becomes 0.
    m_viewport = NiRect<float>(vp.getLeft(), vp.getRight(), 1.0f - vp.getTop(), 1.0f - vp.getBottom());
    m_swapLeftRight = swapLeftRight;
    m_platformRenderer->getViewFrustum() = m_viewFrustum;
    m_platformRenderer->SetLeftRightSwap(swapLeftRight);
    const auto point = [](const kVectorF3& v) { return NiPoint3(v.x, v.y, v.z); };
    m_platformRenderer->setCameraData(point(camera.m_position), point(camera.m_direction), point(camera.m_up),
                                      point(camera.m_right), m_projection, m_viewport);
}

// Draws what the view has queued: opaque geometry by texture, then blended geometry from back to
// front, then the glow if this view captures it. Only here do the queued geometries reach the
// platform.
void kNDLRenderer::endRender()
{
    m_inRender = false;
    const bool capture = (m_renderFlags & RENDER_BLOOM_CAPTURE) != 0;
    // Glowing geometries are gathered in a list of their own, because the queue is emptied before
    // renderWiiBloom draws them a second time.
    ktArray<kNDLGeometry*> glowing;
    if (capture)
        glowing.reserve(2048);

    const kVectorF3& view = m_camera.m_direction;
    // Sorting needs the view direction, which setCamera has kept. It must come before the pops,
    // and reset then puts reading back to the start.
    m_renderQueue.sortAlpha(NiPoint3(view.x, view.y, view.z));
    m_renderQueue.reset();
    kNDLGeometry* g = nullptr;
    while (m_renderQueue.texturePop(g))
    {
        countDraw(*g);
        drawGeometry(*g);
        if (capture && g->hasGlowMap())
            glowing.add(g);
    }
    m_renderQueue.reset();
    while (m_renderQueue.alphaPop(g))
    {
        countDraw(*g);
        drawGeometry(*g);
        if (capture && g->hasGlowMap())
            glowing.add(g);
    }
    m_renderQueue.empty();
    if (capture && glowing.getCount() > 0)
    {
        m_lastGlowCount = glowing.getCount();
        renderWiiBloom(glowing);
    }

    // The fog property is shared through the pool, so it is turned off once the view is drawn;
    // otherwise the next view would be fogged without asking.
    m_propertyPool.getFog()->SetFog(false);
    m_renderFlags = 0;
}

// The shape is shared by every geometry made from the same data, so each
// draw points it at this instance's states first.
static NiTriBasedGeom* prepareShape(kNDLGeometry& g)
{
    // The shape is only valid for this instance until the next prepareShape on the same data, so a
    // caller must draw or batch it at once.
    NiTriBasedGeom* shape = g.getShape();
    if (!shape)
        return nullptr;
    shape->SetWorldTransform(g.getWorldTransform());
    shape->SetSkinInstance(g.getSkinInstance());
    shape->SetCurrentStates(g.getPropertyState(), g.getDynamicEffectState());
    if (NiSkinInstance* skin = g.getSkinInstance())
    {
        // The skin takes the inverse of the instance's root transform, so it is worked out again
        // for each draw.
        NiTransform inverse;
        g.getSkinRootTransform().Invert(inverse);
        skin->SetRootTransform(inverse);
    }
    return shape;
}

// Adds a draw to the frame's statistics, following the same rule as drawGeometry for batches. A
// head with two members of 100 unskinned vertices each, itself 100, adds 300 normal vertices, 1
// rendered object and 2 batched objects.
void kNDLRenderer::countDraw(const kNDLGeometry& g)
{
    const auto count = [this](const kNDLGeometry& one)
    {
        const NiTriBasedGeom* shape = one.getShape();
        const auto* data = shape ? static_cast<const NiTriBasedGeomData*>(shape->GetModelData()) : nullptr;
        if (!data)
            return;
        // Skinned or not is decided for each geometry by itself, so a member is counted by its own
        // skin and not by that of the head.
        const bool skinned = one.getSkinInstance() != nullptr;
        (skinned ? m_frameStatistics.skinnedVertices : m_frameStatistics.normalVertices) +=
            data->GetActiveVertexCount();
        (skinned ? m_frameStatistics.skinnedTriangles : m_frameStatistics.normalTriangles) +=
            data->GetActiveTriangleCount();
    };
    count(g);
    ++m_frameStatistics.renderedObjects;
    // drawGeometry draws a sorted blended geometry alone.
    if (g.isBlendingSorted())
        return;
    for (const kNDLGeometry* m = g.getNextInBatch(); m; m = m->getNextInBatch())
    {
        count(*m);
        ++m_frameStatistics.batchedObjects;
    }
}

void kNDLRenderer::publishStatistics() const
{
    // Without a statistician the figures are simply dropped; endFrame needs no test of its own.
    kStatistician* statistician = kStatistician::get();
    if (!statistician)
        return;
    // The frame began when the frame clock was started for it.
    if (statistician->isFrameTiming())
        statistician->setFrameCounters(kTimer::getFrameStartCounter(), kTimer::getCounter());
    const tDrawStatistics& s = m_frameStatistics;
    statistician->setPerformanceStatCount(kStatistician::NORMAL_VERTICES, s.normalVertices);
    statistician->setPerformanceStatCount(kStatistician::SKINNED_VERTICES, s.skinnedVertices);
    statistician->setPerformanceStatCount(kStatistician::NORMAL_TRIANGLES, s.normalTriangles);
    statistician->setPerformanceStatCount(kStatistician::SKINNED_TRIANGLES, s.skinnedTriangles);
    statistician->setPerformanceStatCount(kStatistician::RENDERED_OBJECTS, s.renderedObjects);
    statistician->setPerformanceStatCount(kStatistician::BATCHED_OBJECTS, s.batchedObjects);
}

// Draws a geometry at once, alone or with its batch, and records it in m_drawLog. Effect constants
// and material are applied before the shape is pointed at the instance. Shadow passes give false
// for applyConstants, as casters need no lighting.
void kNDLRenderer::drawGeometry(kNDLGeometry& g, bool applyConstants)
{
    if (const kNDLEffectState* effects = g.getEffectState(); effects && applyConstants)
        effects->applyEffectConstants();
    g.applyMaterial();
    NiTriBasedGeom* shape = prepareShape(g);
    const kNDLPropertyState* state = g.getNDLPropertyState();
    // The glow colour is passed on only when there is both a glow map and a property state to read
    // it from; the log keeps white otherwise.
    const bool glowSet = g.hasGlowMap() && state;
    const kColour glow = glowSet ? state->getGlowColour() : kColour::WHITE;
    if (glowSet)
        m_platformRenderer->setBloomMaterialGlowColor(glow);
    // A blended geometry that is sorted by depth is drawn alone even if a batch hangs on it, since
    // its members have distances of their own. queueModel therefore queues those members one by
    // one.
    if (!g.getNextInBatch() || g.isBlendingSorted())
    {
        m_drawLog.add(tDraw{&g, DRAW_SINGLE, g.getDrawFlag(), glowSet, glow});
        m_platformRenderer->renderGeometry(shape, g.getDrawFlag());
        return;
    }
    // The head's material, effect constants and glow colour serve the whole
    // batch; the members bring only their transforms.
    m_drawLog.add(tDraw{&g, DRAW_BATCH_HEAD, g.getDrawFlag(), glowSet, glow});
    m_platformRenderer->beginBatch(shape, g.getDrawFlag());
    for (kNDLGeometry* m = g.getNextInBatch(); m; m = m->getNextInBatch())
    {
        m_drawLog.add(tDraw{m, DRAW_BATCH_MEMBER, g.getDrawFlag(), false, kColour::WHITE});
        // Members made from the same data share one shape, so each must be handed over before the
        // next prepareShape overwrites its transform. A member without a shape is logged but not
        // drawn.
        if (NiTriBasedGeom* member = prepareShape(*m))
            m_platformRenderer->batchGeometry(member);
    }
    m_platformRenderer->endBatch();
}

// The handler decides what submitting means in the current pass: queue, draw as a caster or note
// as a receiver. A null handler, set for a skipped shadow, makes the call do nothing.
void kNDLRenderer::renderGeometry(kABCGeometry& geometry, bool flag)
{
    if (m_geometryHandler)
        (this->*m_geometryHandler)(static_cast<kNDLGeometry&>(geometry), flag);
}

void kNDLRenderer::renderCustomGeometry(kABCGeometry& geometry, bool flag)
{
    renderGeometry(geometry, flag);
}

void kNDLRenderer::renderModel(kABCModel& model, bool flag)
{
    if (m_modelHandler)
        (this->*m_modelHandler)(static_cast<kNDLModel&>(model), flag);
}

// Flag and material are stored in the geometry, not in the queue. They are read only when the
// queue is drawn, so changing them in between changes the pending draw.
void kNDLRenderer::queueGeometry(kNDLGeometry& geometry, bool flag)
{
    geometry.setDrawFlag(flag);
    geometry.setMaterial(m_currentMaterial);
    m_renderQueue.push(geometry);
}

void kNDLRenderer::queueModel(kNDLModel& model, bool flag)
{
    // Only heads are listed here. An opaque head brings its members along when drawGeometry
    // follows the batch, so queueing the members as well would draw them twice.
    const ktArray<kNDLGeometry*>& heads = model.getBatchHeads();
    for (std::int32_t i = 0; i < heads.getCount(); ++i)
    {
        kNDLGeometry* head = heads[i];
        if (head->isBlendingSorted())
        {
            // Each blended member is sorted on its own.
            for (kNDLGeometry* g = head; g; g = g->getNextInBatch())
                queueGeometry(*g, flag);
        }
        else
        {
            queueGeometry(*head, flag);
        }
    }
}

// Screen space, as laid out, whatever the view's camera and swap.
void kNDLRenderer::renderScreenTexture(kABCScreenTexture& texture)
{
    NiScreenElements* elements = static_cast<kNDLScreenTexture&>(texture).getScreenElements();
    // An emptied screen texture shows nothing.
    if (elements->GetElementsData()->GetNumPolygons() == 0)
        return;
    // The camera data and swap set here stay with the platform after the draw. Whatever is drawn
    // next in world space needs setCamera first.
    m_platformRenderer->SetLeftRightSwap(false);
    m_platformRenderer->SetScreenSpaceCameraData(nullptr);
    elements->Draw(m_platformRenderer);
}

// The form for one texture: it passes null for the second map, which also clears a texture left
// there by an earlier two-texture draw.
void kNDLRenderer::renderFullscreenQuad(NiTexture* texture, NiMaterial* material, keBlendMode blend,
                                        keFilterMode filter, bool screenSpace)
{
    renderFullscreenQuad(texture, nullptr, material, blend, filter, FILTER_BILINEAR, screenSpace);
}

void kNDLRenderer::renderFullscreenQuad(NiTexture* base, NiTexture* second, NiMaterial* material,
                                        keBlendMode blend, keFilterMode baseFilter, keFilterMode secondFilter,
                                        bool screenSpace)
{
    NiTexturingProperty::Map* maps[2] = {m_quadTexturing->GetMap(NiTexturingProperty::BASE_INDEX),
                                         m_quadTexturing->GetMap(NiTexturingProperty::GLOW_INDEX)};
    NiTexture* textures[2] = {base, second};
    const keFilterMode filters[2] = {baseFilter, secondFilter};
    for (int i = 0; i < 2; ++i)
    {
        maps[i]->SetTexture(textures[i]);
        // The maps belong to m_quadTexturing and are used by every draw with it, so the filter is
        // changed only for point sampling and put back after the draw.
        if (filters[i] != FILTER_BILINEAR)
            maps[i]->SetFilterMode(NiTexturingProperty::FILTER_NEAREST);
    }
    renderFullscreenQuad(m_quadTexturing, material, blend, screenSpace);
    // Point sampling lasts for this draw only.
    for (int i = 0; i < 2; ++i)
        if (filters[i] != FILTER_BILINEAR)
            maps[i]->SetFilterMode(NiTexturingProperty::FILTER_BILERP);
}

// Draws the quad with the given texturing, or with the one left by the previous draw if it is
// null. The property stays in the quad's state afterwards, and so each of the other forms sets its
// own.
void kNDLRenderer::renderFullscreenQuad(NiTexturingProperty* texturing, NiMaterial* material,
                                        keBlendMode blend, bool screenSpace)
{
    if (texturing)
        m_fullscreenQuad->GetPropertyState()->SetProperty(texturing);
    if (blend != BLEND_NONE)
    {
        m_quadAlpha->SetAlphaBlending(true);
        // BLEND_ALPHA mixes: a source alpha of 0.25 gives a quarter of the source and three
        // quarters of the target. Any other mode except BLEND_NONE adds source and target
        // unweighted.
        const bool alpha = blend == BLEND_ALPHA;
        m_quadAlpha->SetSrcBlendMode(alpha ? NiAlphaProperty::ALPHA_SRCALPHA : NiAlphaProperty::ALPHA_ONE);
        m_quadAlpha->SetDestBlendMode(alpha ? NiAlphaProperty::ALPHA_INVSRCALPHA : NiAlphaProperty::ALPHA_ONE);
    }
    m_fullscreenQuad->ApplyAndSetActiveMaterial(material, NiMaterialInstance::DEFAULT_EXTRA_DATA);
    m_platformRenderer->SetLeftRightSwap(false);
    // Otherwise the camera of the last view or pass applies.
    if (screenSpace)
        m_platformRenderer->SetScreenSpaceCameraData(nullptr);
    m_fullscreenQuad->Draw(m_platformRenderer);
    if (blend != BLEND_NONE)
    {
        // The alpha property is shared by later quads, so its blending goes back to the scene
        // graph's defaults; a following BLEND_NONE draw changes nothing itself and relies on that.
        const auto* standard = static_cast<const NiAlphaProperty*>(NiProperty::GetDefault(NiProperty::ALPHA));
        m_quadAlpha->SetAlphaBlending(standard->GetAlphaBlending());
        m_quadAlpha->SetSrcBlendMode(standard->GetSrcBlendMode());
        m_quadAlpha->SetDestBlendMode(standard->GetDestBlendMode());
    }
}

// Sets the fog property that the pool shares. Queued geometry is drawn only in endRender, so the
// last call before it counts for the whole view, and endRender then turns the fog off.
void kNDLRenderer::renderFog(float depth, const kColour& colour, float start, float end)
{
    NiFogProperty* fog = m_propertyPool.getFog();
    fog->SetFog(true);
    fog->SetFogColor(NiColor(colour.r, colour.g, colour.b));
    fog->SetDepth(depth >= 0.0f ? depth : 0.0f);
    fog->SetRange(start, end);
}

// Shows the bloomed view on the default target. After a captured bloom this is one plain copy.
// Otherwise the image is blurred down into the small and smaller textures, blurred there once
// along each axis, and then combined with the sharp image.
void kNDLRenderer::renderBloomed(const kBloomParams& params)
{
    if (!m_answers.bloom)
        return;
    kNDLPlatformRenderer& p = *m_platformRenderer;
    NiMaterial* standard = p.getStandardMaterial();
    if (m_bloomCaptured)
    {
        // The capture already combined the blur into the bloomed image.
        m_bloomCaptured = false;
        setRenderTarget(p.GetDefaultRenderTargetGroup(), 0);
        renderFullscreenQuad(p.getBloomedTexture(), standard, BLEND_NONE, FILTER_POINT, true);
        return;
    }
    NiRenderedTexture* bloomed = p.getBloomedTexture();
    NiRenderedTexture* small = p.getSmallTexture(0);
    NiRenderedTexture* smaller[2] = {p.getSmallerTexture(0), p.getSmallerTexture(1)};
    // All the textures are needed for the chain, so nothing is drawn if one is missing.
    if (!bloomed || !small || !smaller[0] || !smaller[1])
        return;
    p.setBloomSpecularColor(params.specularColour);
    p.setBloomGlowColor(params.glowColour);
    const auto width = [](NiRenderedTexture* t) { return static_cast<float>(t->GetWidth()); };
    const auto height = [](NiRenderedTexture* t) { return static_cast<float>(t->GetHeight()); };
    // The step is given in texels of the texture being read, hence the division by its size: a
    // step of 1 on an image 640 wide is 1/640. The constants change with each source and must be
    // set before the draw that uses them.
    p.setGaussBlurConstants(params.blurStepX / width(bloomed), params.blurStepY / height(bloomed),
                            params.blurConstant0, params.blurConstant1);
    setRenderTarget(p.getSmallTarget(0), 0);
    renderFullscreenQuad(bloomed, p.getGaussBlurMaterial(), BLEND_NONE, FILTER_BILINEAR, true);
    p.setGaussBlurConstants(params.blurStepX / width(small), params.blurStepY / height(small),
                            params.blurConstant0, params.blurConstant1);
    setRenderTarget(p.getSmallerTarget(0), 0);
    renderFullscreenQuad(small, p.getGaussBlurMaterial(), BLEND_NONE, FILTER_BILINEAR, true);
    // The second argument picks the axis: 0 blurs across into the second smaller texture, 1 down
    // and back into the first, which the last draw then reads.
    p.setBloomBlurConstants(params.blurStepX / width(smaller[0]), 0.0f, params.blurConstant0,
                            params.blurConstant1);
    setRenderTarget(p.getSmallerTarget(1), 0);
    renderFullscreenQuad(smaller[0], p.getBloomBlurMaterial(), BLEND_NONE, FILTER_BILINEAR, true);
    p.setBloomBlurConstants(params.blurStepY / height(smaller[0]), 1.0f, params.blurConstant0,
                            params.blurConstant1);
    setRenderTarget(p.getSmallerTarget(0), 0);
    renderFullscreenQuad(smaller[1], p.getBloomBlurMaterial(), BLEND_NONE, FILTER_BILINEAR, true);
    setRenderTarget(p.GetDefaultRenderTargetGroup(), 0);
    // The view went into the bloomed target, not onto the screen: a platform
    // renderer without a front-buffer texture of its own (the Wii's) shows
    // the bloomed image itself, which would otherwise be lost under an
    // untextured quad.
    NiTexture* front = p.getBloomedFrontBufferTexture();
    if (!front)
        front = bloomed;
    renderFullscreenQuad(front, smaller[0], p.getBloomRenderMaterial(), BLEND_NONE, FILTER_POINT,
                         FILTER_BILINEAR, true);
}

// Draws the glowing geometries alone into the capture target, shrinks the result twice, blurs it,
// enlarges it by one stage and combines it with the view into the bloomed target, where
// renderBloomed finds it.
void kNDLRenderer::renderWiiBloom(const ktArray<kNDLGeometry*>& glowing)
{
    kNDLPlatformRenderer& p = *m_platformRenderer;
    NiMaterial* standard = p.getStandardMaterial();
    // Mode 1 clears only the colour, so pixels no glowing geometry touches add nothing, while
    // depth is left alone.
    setRenderTarget(p.getBloomCaptureTarget(), 1);
    for (std::int32_t i = 0; i < glowing.getCount(); ++i)
        renderBloomedGeometry(*glowing[i]);
    setRenderTarget(p.getSmallTarget(0), 0);
    renderFullscreenQuad(p.getBloomCaptureTexture(), standard, BLEND_NONE, FILTER_BILINEAR, true);
    setRenderTarget(p.getSmallerTarget(0), 0);
    renderFullscreenQuad(p.getSmallTexture(0), standard, BLEND_NONE, FILTER_BILINEAR, true);
    bloomTexture(p.getSmallerTexture(0), p.getSmallerTarget(0), p.getSmallerTexture(1),
                 p.getSmallerTarget(1));
    setRenderTarget(p.getSmallTarget(0), 0);
    renderFullscreenQuad(p.getSmallerTexture(0), standard, BLEND_NONE, FILTER_BILINEAR, true);
    // The texture pipeline adds the second map only with the switch on.
    p.SetBloomPipeline(true);
    setRenderTarget(p.getBloomedRenderTarget(), 0);
    renderFullscreenQuad(p.getBloomedTexture(), p.getSmallTexture(0), p.getBloomRenderMaterial(), BLEND_NONE,
                         FILTER_POINT, FILTER_BILINEAR, true);
    p.SetBloomPipeline(false);
}

// Exchanges the properties of a list with the geometry's own of the same
// types; done twice it puts everything back.
void kNDLRenderer::swapProperties(NiPropertyPtr* list, int count, NiPropertyState* state)
{
    for (int i = 0; i < count; ++i)
    {
        // The strong reference keeps the list's property alive while its slot is overwritten. The
        // slot in turn takes the geometry's own property before the state lets go of it, so
        // neither is freed during the exchange.
        NiPropertyPtr capture = list[i];
        NiProperty* own = state->GetProperty(capture->Type());
        list[i] = own;
        state->SetProperty(capture);
    }
}

// Draws one geometry with the capture properties in place of its own, so that only its glow map
// and glow colour show. Properties and effects are put back afterwards; draw flag and material are
// not, but queueGeometry sets those again.
void kNDLRenderer::renderBloomedGeometry(kNDLGeometry& g)
{
    kNDLPlatformRenderer& p = *m_platformRenderer;
    NiPropertyPtr* list = p.getBloomCapturePropertyList();
    NiPropertyState* state = g.getPropertyState();
    if (!list || !state)
        return;
    kNDLEffectState* effects = g.getEffectState();
    NiMaterialProperty* material = p.getBloomCaptureMaterialProperty();
    if (const kNDLPropertyState* ndl = g.getNDLPropertyState())
    {
        const kColour& glow = ndl->getGlowColour();
        material->SetEmittance(NiColor(glow.r, glow.g, glow.b));
    }
    // Marks the shared material as changed, because the next geometry writes a different emittance
    // into the same object.
    material->IncRevisionID();

    NiTexturingProperty* capture = p.getBloomCaptureTexturingProperty();
    const auto* texturing =
        static_cast<const NiTexturingProperty*>(state->GetProperty(NiProperty::TEXTURING));
    const NiTexturingProperty::Map* glowMap =
        texturing ? texturing->GetMap(NiTexturingProperty::GLOW_INDEX) : nullptr;
    // The glow map has to be read before the properties are exchanged, while the state still holds
    // the geometry's own texturing. It is copied into the base slot, so the standard material
    // draws it as an ordinary texture.
    if (glowMap)
    {
        auto* copy = new NiTexturingProperty::Map(*glowMap);
        copy->SetTextureIndex(0);
        // The base map's texture animation moves the glow with it.
        const NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
        if (copy->GetTextureTransform() && base && base->GetTextureTransform())
            copy->SetTextureTransform(new NiTextureTransform(*base->GetTextureTransform()));
        capture->SetMap(NiTexturingProperty::BASE_INDEX, copy);
    }

    // The two exchanges around the draw must stay paired. If one were skipped, the capture list
    // would keep this geometry's properties and pass them on to the next.
    swapProperties(list, kNDLRendererBasicBloom::CAPTURE_PROPERTY_COUNT, state);
    // No lights while the glow is captured.
    g.setEffectState(nullptr);
    g.setDrawFlag(false);
    g.setMaterial(p.getStandardMaterial());
    drawGeometry(g);
    swapProperties(list, kNDLRendererBasicBloom::CAPTURE_PROPERTY_COUNT, state);
    // Drops the copied map, so a following geometry without a glow map does not show this one's.
    capture->SetMap(NiTexturingProperty::BASE_INDEX, nullptr);
    g.setEffectState(effects);
}

// Moves a map's texture transform, marking it changed only when it moves.
static void translateMap(NiTexturingProperty::ShaderMap* map, float u, float v)
{
    NiTextureTransform* t = map->GetTextureTransform();
    if (t && (t->GetTranslate().x != u || t->GetTranslate().y != v))
        t->SetTranslate(NiPoint2(u, v));
}

void kNDLRenderer::bloomTexture(NiRenderedTexture* source, NiRenderTargetGroup* sourceTarget,
                                NiRenderedTexture* work, NiRenderTargetGroup* workTarget)
{
    // Blurs source in two passes of seven taps, with work as the place in between. The result ends
    // in source, and work is left holding the half-done image.
    if (!source || !work)
        return;
    const float u = 1.0f / static_cast<float>(source->GetWidth());
    const float v = 1.0f / static_cast<float>(source->GetHeight());
    int weights[4];
    generateWeights7x7(weights, 433, 2.0f);
    const auto byte = [](int w) { return static_cast<std::uint8_t>(w); };
    // The four weights travel as the components of one constant colour, each cut to a byte.
    pl::gxSetTevKColor(1,
                       pl::GxColor{byte(weights[0]), byte(weights[1]), byte(weights[2]), byte(weights[3])});
    NiTexturingProperty& blur = *m_blurTexturing;
    // The two spare maps after the seven taps are cleared, so nothing they held earlier takes part
    // in the blur.
    for (unsigned int i = 7; i < blur.GetShaderMapCount(); ++i)
        blur.GetShaderMap(i)->SetTexture(nullptr);
    // The centre tap is 0x10, the others 0x10 plus their distance.
    const std::uint32_t ids[7] = {0x13, 0x12, 0x11, 0x10, 0x11, 0x12, 0x13};
    for (unsigned int i = 0; i < 7; ++i)
        blur.GetShaderMap(i)->m_uiID = ids[i];
    translateMap(blur.GetShaderMap(3), 0.0f, 0.0f);

    NiMaterial* standard = m_platformRenderer->getStandardMaterial();
    // Horizontal into work, then vertical back into source.
    const struct
    {
        NiRenderedTexture* from;
        NiRenderTargetGroup* to;
        float du, dv;
    } passes[2] = {{source, workTarget, u, 0.0f}, {work, sourceTarget, 0.0f, v}};
    for (const auto& pass : passes)
    {
        for (unsigned int i = 0; i < 7; ++i)
            blur.GetShaderMap(i)->SetTexture(pass.from);
        for (int k = 0; k < 3; ++k)
        {
            // Offsets are 1.5, 2.5 and 3.5 texels either side of the fixed centre in slot 3. With
            // k = 0 slots 2 and 4 are moved; on a source 160 wide slot 4 then reads at +1.5/160 =
            // 0.009375.
            const float d = static_cast<float>(k) + 1.5f;
            translateMap(blur.GetShaderMap(static_cast<unsigned int>(2 - k)), -d * pass.du, -d * pass.dv);
            translateMap(blur.GetShaderMap(static_cast<unsigned int>(4 + k)), d * pass.du, d * pass.dv);
        }
        setRenderTarget(pass.to, 0);
        renderFullscreenQuad(m_blurTexturing, standard, BLEND_NONE, true);
    }
}

// A light blur in two passes that, like bloomTexture, ends in source. Here the quad stays fixed
// and the camera is shifted instead.
void kNDLRenderer::blurTexture(NiRenderedTexture* source, NiRenderTargetGroup* sourceTarget,
                               NiRenderedTexture* work, NiRenderTargetGroup* workTarget)
{
    if (!source || !work)
        return;
    // Sampling half a texel off each way makes the bilinear filter average
    // neighbours; the two passes go opposite ways.
    const float t = 0.5f / static_cast<float>(source->GetWidth());
    NiMaterial* standard = m_platformRenderer->getStandardMaterial();
    const struct
    {
        NiRenderedTexture* from;
        NiRenderTargetGroup* to;
        float offset;
    } passes[2] = {{source, workTarget, -t}, {work, sourceTarget, t}};
    for (const auto& pass : passes)
    {
        // A source 256 wide gives t = 0.5/256, about 0.00195. The first pass shifts the camera by
        // -t on both axes and the second by +t, so the shifts cancel and the image does not
        // wander, even when the blur is repeated.
        const kCameraParams camera(kVectorF3(0.5f + pass.offset, 0.5f + pass.offset, -1.0f),
                                   kVectorF3(0.0f, 0.0f, 1.0f), kVectorF3(1.0f, 0.0f, 0.0f),
                                   kVectorF3(0.0f, -1.0f, 0.0f), 0.0f, 10000.0f, 1.0f, 1.0f,
                                   kViewport::FULLSCREEN, kCameraParams::PROJECTION_ORTHOGRAPHIC);
        setRenderTarget(pass.to, 0);
        setCamera(camera, false);
        // The last argument must be false: with screen-space camera data the shifted camera set
        // just above would be replaced and nothing would be blurred.
        renderFullscreenQuad(pass.from, standard, BLEND_NONE, FILTER_BILINEAR, false);
    }
}

// May come at any point of a frame. An open view is ended first, which draws what it had queued,
// and a frame is started if none is open, so the error text always has a frame and a view.
void kNDLRenderer::beginDvdErrorRender()
{
    m_savedInFrame = m_inFrame;
    m_savedInRender = m_inRender;
    if (m_inRender)
        endRender();
    if (!m_inFrame)
        startFrame();
    startRender(kCameraParams(), CLEAR_BACK, 0);
}

void kNDLRenderer::endDvdErrorRender()
{
    endRender();
    endFrame();
    // endFrame has presented the error screen, so the caller's frame is opened anew, with empty
    // text and statistics.
    if (m_savedInFrame)
        startFrame();
    // The reopened view has a default camera and no render flags. endFrame has reset the frame's
    // clear mark, so CLEAR_ALL_ONCE clears everything here.
    if (m_savedInRender)
        startRender(kCameraParams(), CLEAR_ALL_ONCE, 0);
}

void kNDLRenderer::debugLine(const kVectorF3& from, const kVectorF3& to, const kColour& colour)
{
    m_debug.addLine({from, to, colour});
}

void kNDLRenderer::debugSphere(const kVectorF3& centre, float radius, const kColour& colour)
{
    m_debug.addSphere({centre, radius, colour});
}

void kNDLRenderer::debugBox(const kVectorF3& centre, float size, const kQuatF4& rotation,
                            const kColour& colour)
{
    // The size is a whole edge and the box wants half of it: a size of 2 reaches 1 unit from the
    // centre along each axis.
    const float half = 0.5f * size;
    m_debug.addBox({centre, kVectorF3(half, half, half), rotation, colour});
}

void kNDLRenderer::debugDisc(const kVectorF3& centre, float inner, float outer, const kQuatF4& rotation,
                             const kColour& colour)
{
    m_debug.addDisc({centre, inner, outer, rotation, colour});
}

void kNDLRenderer::debugFrustum(const kFrustum& frustum, const kColour& colour)
{
    kVectorF3 corner[8];
    frustum.getDefiningPoints(corner);
    // Corners 0 to 3 form one end and 4 to 7 the other. Each turn adds an edge of both ends and
    // the one joining them, 12 lines in all; at i = 3 the remainder leads back to corner 0 and
    // closes the ring.
    for (std::int32_t i = 0; i < 4; ++i)
    {
        m_debug.addLine({corner[i], corner[(i + 1) % 4], colour});
        m_debug.addLine({corner[4 + i], corner[4 + (i + 1) % 4], colour});
        m_debug.addLine({corner[i], corner[4 + i], colour});
    }
}

void kNDLRenderer::debugText(const kString& text, unsigned long x, unsigned long y, const kColour& colour)
{
    m_debug.addText({text, x, y, colour});
}

void kNDLRenderer::renderDebug(const kCameraParams& camera)
{
    if (m_debug.getPrimitiveCount() == 0)
        return;
    // Outside a frame there is nothing to draw into, so the primitives are dropped instead of
    // piling up.
    if (!m_inFrame)
    {
        m_debug.clear();
        return;
    }
    // No clear flags, so the lines go over what the frame already shows. After this call the
    // primitives are gone; the first camera to come here is the only one that shows them.
    startRender(camera, 0, 0);
    NiLinesPtr lines = m_debug.makeLines();
    m_platformRenderer->renderLines(lines, m_debug.getPropertyState(), m_debug.getEffectState());
    endRender();
    // The texts go over everything, as the disc-error screen's do.
    for (const kNDLDebug::kNDLText& text : m_debug.getTexts())
        dvdErrorText(text.text, text.x, text.y, text.colour);
    m_debug.clear();
}

void kNDLRenderer::dvdErrorText(const kString& text, unsigned long x, unsigned long y, const kColour& colour)
{
    m_platformRenderer->renderText(text.c_str(), x, y,
                                   NiColor(colour.r, colour.g, colour.b));
    // The line is also noted for the frame, and endFrame moves the list to m_lastFrameText.
    tTextLine line;
    line.text = text;
    line.x = x;
    line.y = y;
    line.colour = colour;
    m_frameText.add(line);
}

kCameraParams kNDLRenderer::getProjectedShadowCamera(kABCShadow& shadow)
{
    kCameraParams camera;
    static_cast<kNDLProjectedShadow&>(shadow).getCamera(camera);
    return camera;
}

// A shadow without a light or a caster size is skipped: what its pass is
// given is neither drawn nor recorded.
void kNDLRenderer::startProjectedShadowRender(kABCShadow& s)
{
    m_inRender = true;
    if (!supportsProjectedShadows())
        return;
    auto& shadow = static_cast<kNDLProjectedShadow&>(s);
    kCameraParams camera;
    // With both handlers null, the casters submitted for this shadow are ignored until another
    // pass sets the handlers again.
    if (!shadow.getCamera(camera))
    {
        m_geometryHandler = nullptr;
        m_modelHandler = nullptr;
        return;
    }
    kNDLPlatformRenderer& p = *m_platformRenderer;
    NiColorA background;
    p.GetBackgroundColor(background);
    // The stencil is the same for all shadows, so it is drawn once, by the first projected shadow
    // that needs it.
    if (!p.isStencilDrawn())
    {
        // Cleared white, the work texture is drawn over the right half of
        // the black stencil.
        p.setStencilDrawn();
        // The background colour is what a clear writes, so it has to be set before each target
        // begins: white for the work texture, black for the stencil and for the shadow's own
        // target below.
        p.SetBackgroundColor(NiColor(1.0f, 1.0f, 1.0f));
        setRenderTarget(p.getProjectedShadowWorkTarget(), 1);
        p.SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
        setRenderTarget(p.getProjectedShadowStencilTarget(), 1);
        setCamera(kCameraParams(kVectorF3(0.5f, 0.5f, -1.0f), kVectorF3(0.0f, 0.0f, 1.0f),
                                kVectorF3(1.0f, 0.0f, 0.0f), kVectorF3(0.0f, -1.0f, 0.0f), 0.0f, 10000.0f,
                                1.0f, 1.0f, kViewport::HALF_VERTICAL_RIGHT,
                                kCameraParams::PROJECTION_ORTHOGRAPHIC),
                  false);
        renderFullscreenQuad(p.getProjectedShadowWorkTexture(), p.getStandardMaterial(), BLEND_NONE,
                             FILTER_POINT, false);
    }
    m_geometryHandler = &kNDLRenderer::renderProjectedShadowGeometry;
    m_modelHandler = &kNDLRenderer::renderProjectedShadowModel;
    p.SetBackgroundColor(NiColor(0.0f, 0.0f, 0.0f));
    setRenderTarget(shadow.getTarget(), 1);
    setCamera(camera, false);
    m_currentMaterial = p.getStandardMaterial();
    // The colour read at the start is put back once the last clear is done, so later views clear
    // with their own background.
    p.SetBackgroundColor(background);
    m_drawLog.clear();
    shadow.updateProjection(camera);
    m_shadowColour = shadow.getShadowColour();
    if (NiMaterialProperty* material = p.getProjectedShadowMaterial())
    {
        // The casters share this material, so its emittance carries the current shadow's colour
        // and is set again for each shadow.
        material->SetEmittance(NiColor(m_shadowColour.r, m_shadowColour.g, m_shadowColour.b));
        material->IncRevisionID();
    }
}

// Draws the caster at once instead of queueing it. Its own properties give way to the shadow's
// flat ones for the draw and return afterwards, together with its effects, since the same geometry
// may also be drawn in a view.
void kNDLRenderer::renderProjectedShadowGeometry(kNDLGeometry& g, bool flag)
{
    kNDLEffectState* effects = g.getEffectState();
    NiPropertyPtr* list = m_platformRenderer->getProjectedShadowPropertyList();
    NiPropertyState* state = g.getPropertyState();
    if (list && state)
        swapProperties(list, kNDLPlatformRenderer::PROJECTED_SHADOW_PROPERTY_COUNT, state);
    // Flat and unlit: no lights reach the caster.
    g.setDrawFlag(flag);
    g.setEffectState(nullptr);
    g.setMaterial(m_currentMaterial);
    drawGeometry(g);
    if (list && state)
        swapProperties(list, kNDLPlatformRenderer::PROJECTED_SHADOW_PROPERTY_COUNT, state);
    g.setEffectState(effects);
}

// Each head carries its batch.
void kNDLRenderer::renderProjectedShadowModel(kNDLModel& model, bool flag)
{
    for (kNDLGeometry* head : model.getBatchHeads())
        renderProjectedShadowGeometry(*head, flag);
}

// Twice through the shared work texture, whatever the shadow's size.
void kNDLRenderer::blurProjectedShadow(kABCShadow& s)
{
    if (!m_answers.projectedShadows || !m_answers.blurredProjectedShadows)
        return;
    auto& shadow = static_cast<kNDLProjectedShadow&>(s);
    kNDLPlatformRenderer& p = *m_platformRenderer;
    // Each round ends in the shadow's own texture, so the second blurs the result of the first.
    for (int i = 0; i < 2; ++i)
        blurTexture(shadow.getTexture(), shadow.getTarget(), p.getProjectedShadowWorkTexture(),
                    p.getProjectedShadowWorkTarget());
}

void kNDLRenderer::startProjectedShadowApply(kABCShadow& s)
{
    m_inRender = true;
    if (!supportsProjectedShadows())
        return;
    kCameraParams camera;
    // Without a usable camera the handlers are cleared and m_currentProjectedShadow is left unset,
    // so no receiver is asked to take a shadow that has no projection.
    if (!static_cast<kNDLProjectedShadow&>(s).getCamera(camera))
    {
        m_geometryHandler = nullptr;
        m_modelHandler = nullptr;
        return;
    }
    // Receivers behind the caster are inside the view.
    camera.m_far += 10000.0f;
    m_geometryHandler = &kNDLRenderer::applyProjectedShadowGeometry;
    m_modelHandler = &kNDLRenderer::applyProjectedShadowModel;
    setCamera(camera, false);
    m_currentProjectedShadow = &s;
}

void kNDLRenderer::endProjectedShadowApply()
{
    m_inRender = false;
    m_currentProjectedShadow = nullptr;
}

// Draws nothing: it gives the receiver the shadow's effects and notes the pair for removal. It
// needs the shadow that startProjectedShadowApply has set.
void kNDLRenderer::applyProjectedShadowGeometry(kNDLGeometry& g, bool)
{
    g.addProjectedShadow(*m_currentProjectedShadow);
    m_shadowedGeometries.add(tShadowed{&g, m_currentProjectedShadow});
}

void kNDLRenderer::applyProjectedShadowModel(kNDLModel& model, bool flag)
{
    for (kNDLGeometry* head : model.getBatchHeads())
        applyProjectedShadowGeometry(*head, flag);
}

void kNDLRenderer::removeProjectedShadowsFromAllReceivers()
{
    // Each entry undoes one addition. A geometry under two shadows is listed twice, once with each
    // shadow, and loses both.
    for (const tShadowed& entry : m_shadowedGeometries)
        entry.receiver->removeProjectedShadow(*entry.shadow);
    m_shadowedGeometries.setCount(0);
}

namespace
{
// Null when the light has no shadow map; every caller tests for that.
kNDLShadow* shadowOf(kABCLight& light)
{
    return static_cast<kNDLLight&>(light).getShadowMap();
}

// Straight up unless the direction is mostly vertical.
kVectorF3 upFor(const kVectorF3& direction)
{
    // Up must not be parallel to the direction, or the camera has no right axis. A light shining
    // straight down has |z| = 1 and gets the y axis; one along the ground has z = 0 and gets z.
    // The change comes at 60 degrees from the vertical.
    return kMath::fabsf(direction.normalized().z) > 0.5f ? kVectorF3(0.0f, 1.0f, 0.0f)
                                                         : kVectorF3(0.0f, 0.0f, 1.0f);
}

// What a split is drawn from when its corners give no area.
kCameraParams splitFallbackCamera()
{
    return kCameraParams(kVectorF3(0.0f, 0.0f, 0.0f), kVectorF3(0.0f, 1.0f, 0.0f),
                         kVectorF3(0.0f, 0.0f, 1.0f), 1.0f, 100.0f, 0.0f, 1.0f, kViewport::FULLSCREEN,
                         kCameraParams::PROJECTION_PERSPECTIVE);
}

// The light looks along the split's frustum from 400 units behind its
// sphere; the view is then narrowed to what the frustum's corners cover.
kCameraParams splitCamera(const kFrustum& split, const kVectorF3& direction)
{
    // The sphere around the split gives a first camera certain to hold it. With r = 50 the eye is
    // 450 units behind the centre and the far plane 500 away, just at the back of the sphere.
    const kSphere sphere = split.getBoundingSphere();
    const kVectorF3 c = sphere.getCentre();
    const float r = sphere.radius;
    const kCameraParams wide(c - direction * (400.0f + r), c, upFor(direction), 0.0f, 400.0f + 2.0f * r,
                             2.0f * r, 1.0f, kViewport::FULLSCREEN, kCameraParams::PROJECTION_ORTHOGRAPHIC);
    kVectorF3 corners[8];
    split.getDefiningPoints(corners);
    // Starting with lo at the upper limit and hi at the lower one, the first corner replaces both
    // on each axis.
    float lo[3] = {1.0f, 1.0f, 1.0f};
    float hi[3] = {-1.0f, -1.0f, -1.0f};
    for (const kVectorF3& corner : corners)
    {
        const kVectorF3 q = wide.worldToScreen(corner);
        const float v[3] = {q.x, q.y, q.z};
        for (int i = 0; i < 3; ++i)
        {
            // Corners are held to the screen range of -1 to 1, so rounding cannot make the
            // narrowed view larger than the wide one.
            const float clamped = v[i] < -1.0f ? -1.0f : (v[i] > 1.0f ? 1.0f : v[i]);
            lo[i] = clamped < lo[i] ? clamped : lo[i];
            hi[i] = clamped > hi[i] ? clamped : hi[i];
        }
    }
    // Catches a split with no extent on some axis; without it hy could be 0 and the aspect hx / hy
    // would divide by it.
    if (lo[0] == hi[0] || lo[1] == hi[1] || lo[2] == hi[2])
        return splitFallbackCamera();
    // Half extents as shares of the wide view. With r = 50, x from -0.5 to 0.5 and y from -0.25 to
    // 0.25, hx is 0.5 and hy 0.25: the view becomes 2 * 50 * 0.25 = 25 high with an aspect of 2,
    // so 50 wide.
    const float hx = (hi[0] - lo[0]) * 0.5f;
    const float hy = (hi[1] - lo[1]) * 0.5f;
    const kVectorF3 target =
        wide.screenToWorld(kVectorF3((lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, 1.0f));
    // The eye goes back from the target by the wide camera's whole far distance, so near and far
    // can be taken over unchanged.
    const kVectorF3 position = target - direction.normalized() * (400.0f + 2.0f * r);
    return kCameraParams(position, target, wide.m_up, wide.m_near, wide.m_far, 2.0f * r * hy, hx / hy,
                         kViewport::FULLSCREEN, kCameraParams::PROJECTION_ORTHOGRAPHIC);
}

// The axes of a cube face: view direction, up and right.
kCameraParams cubeFaceCamera(const kNDLLight& light, kShadow::keShadowFace face)
{
    // One row per cube face, indexed directly by the face's value. Each row lists direction, up
    // and right, while the camera below takes direction, right and up, hence v[2] before v[1].
    static const float axes[6][3][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}}, {{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    kVectorF3 v[3] = {kVectorF3(0.0f, 0.0f, 0.0f), kVectorF3(0.0f, 0.0f, 0.0f), kVectorF3(0.0f, 0.0f, 0.0f)};
    // A face that is not one of the cube's leaves the axes at zero, which avoids reading beyond
    // the table.
    if (face >= kShadow::FACE_CUBE_0 && face <= kShadow::FACE_CUBE_5)
        for (int i = 0; i < 3; ++i)
            v[i] = kVectorF3(axes[face][i][0], axes[face][i][1], axes[face][i][2]);
    // A view of 90 degrees with aspect 1 makes the six faces meet without gap or overlap. Near and
    // far follow the light's reach: a radius of 50 gives 0.1 and 50.
    return kCameraParams(light.getPosition(), v[0], v[2], v[1], 0.002f * light.getRadius(), light.getRadius(),
                         kMath::K_PI * 0.5f, 1.0f, kViewport::FULLSCREEN,
                         kCameraParams::PROJECTION_PERSPECTIVE);
}
} // namespace

kCameraParams kNDLRenderer::getShadowCamera(kABCLight& l, kShadow::keShadowFace face)
{
    const auto& light = static_cast<const kNDLLight&>(l);
    const kNDLShadow* shadow = light.getShadowMap();
    // A light without a shadow map gets a camera with no depth and no field of view, so the caller
    // needs no separate error path.
    if (!shadow)
        return kCameraParams(kVectorF3(0.0f, 0.0f, 0.0f), kVectorF3(0.0f, 1.0f, 0.0f),
                             kVectorF3(1.0f, 0.0f, 0.0f), kVectorF3(0.0f, 0.0f, 1.0f), 0.0f, 0.0f, 0.0f, 1.0f,
                             kViewport::FULLSCREEN, kCameraParams::PROJECTION_PERSPECTIVE);
    switch (shadow->getShadow().type)
    {
    case kShadow::SHADOW_POINT:
        return cubeFaceCamera(light, face);
    case kShadow::SHADOW_DIRECTIONAL:
        // A face that is not a split has no split frustum to look up.
        if (face < kShadow::FACE_SPLIT_0 || face > kShadow::FACE_SPLIT_2)
            return splitFallbackCamera();
        return splitCamera(shadow->getSplitFrustum(face - kShadow::FACE_SPLIT_0), light.getDirection());
    default:
    {
        const kVectorF3& p = light.getPosition();
        const kVectorF3& d = light.getDirection();
        // The remaining types look along the light's direction. The spot angle is measured from
        // the axis in degrees, so it is doubled for the field of view: 30 gives 60 degrees, about
        // 1.047 radians.
        return kCameraParams(p, p + d, upFor(d), 0.002f * light.getRadius(), light.getRadius(),
                             2.0f * light.getSpotAngle() * kMath::K_DEG_TO_RAD, 1.0f, kViewport::FULLSCREEN,
                             kCameraParams::PROJECTION_PERSPECTIVE);
    }
    }
}

void kNDLRenderer::startShadowRender(kABCLight& light, kShadow::keShadowFace face, unsigned long renderFlags)
{
    m_inRender = true;
    kNDLShadow* shadow = shadowOf(light);
    // endShadowRender makes the same test, so a light without a shadow, or a platform without
    // support, skips both ends of the pass.
    if (!shadow || !m_answers.shadows)
        return;
    kNDLPlatformRenderer& p = *m_platformRenderer;
    m_renderFlags = renderFlags;
    if (!m_answers.occlusionQueries)
        m_renderFlags &= ~RENDER_OCCLUSION;
    // The casters are queued as in a view and drawn at the end of the pass.
    m_geometryHandler = &kNDLRenderer::queueGeometry;
    m_modelHandler = &kNDLRenderer::queueModel;
    const kShadow::keShadowType type = shadow->getShadow().type;
    m_currentMaterial = p.getShadowCaptureMaterial(type, false);
    // Mode 7 clears colour, depth and stencil, so each face starts empty.
    setRenderTarget(shadow->getTarget(face), 7);
    // Cube faces are drawn mirrored.
    setCamera(getShadowCamera(light, face), type == kShadow::SHADOW_POINT);
    m_drawLog.clear();
    m_shadowMatrix = nullptr;
    if (type == kShadow::SHADOW_POINT)
    {
        shadow->updateLightPositionConstant();
        shadow->updateInvLightRadiusConstant();
    }
    else
    {
        if (type == kShadow::SHADOW_DIRECTIONAL)
        {
            for (int i = 0; i < kNDLShadow::SPLIT_COUNT; ++i)
                p.setShadowSplitDistance(i, shadow->getSplitDistances()[i]);
        }
        shadow->updateLightDirectionConstant();
        // This relies on setCamera having stored the light's camera in m_camera above. The matrix
        // is fetched only after this step, so that it includes the change.
        if (type != kShadow::SHADOW_DIRECTIONAL)
            p.linearizeProjectionMatrix(m_camera.m_far);
        m_shadowMatrix = shadow->getMatrix(face);
        p.getNativeShadowMatrix(m_shadowMatrix);
    }
    // One float, 4 bytes. A platform renderer without such a constant returns null and needs no
    // bias set.
    if (NiGlobalConstantEntry* bias = p.getShadowBiasEntry())
        bias->SetData(4, &kNDLShadow::SHADOW_BIAS);
    if (m_renderFlags & RENDER_OCCLUSION)
        p.startRenderOcclusionQueries();
}

// Only opaque casters throw shadows; those tested against alpha take the
// capture material that tests it.
void kNDLRenderer::endShadowRender(kABCLight& light, kShadow::keShadowFace)
{
    m_inRender = false;
    const kNDLShadow* shadow = shadowOf(light);
    if (!shadow || !m_answers.shadows)
        return;
    kNDLPlatformRenderer& p = *m_platformRenderer;
    const kShadow::keShadowType type = shadow->getShadow().type;
    NiMaterial* plain = p.getShadowCaptureMaterial(type, false);
    NiMaterial* tested = p.getShadowCaptureMaterial(type, true);
    const bool occlusion = (m_renderFlags & RENDER_OCCLUSION) != 0;
    // Queries are retrieved before the casters are drawn and generated after, so the order around
    // the loop has to stay.
    if (occlusion)
        p.retrieveOcclusionQueries();
    m_renderQueue.reset();
    kNDLGeometry* g = nullptr;
    // Only the texture groups are read. Blended, sorted geometry sits in the alpha list, which is
    // never popped here and is thrown away when the queue is emptied.
    while (m_renderQueue.texturePop(g))
    {
        const NiPropertyState* state = g->getPropertyState();
        const auto* alpha =
            state ? static_cast<const NiAlphaProperty*>(state->GetProperty(NiProperty::ALPHA)) : nullptr;
        // Replaces the material that queueGeometry gave the caster, since only now is its alpha
        // property looked at.
        g->setMaterial(alpha && alpha->GetAlphaTesting() ? tested : plain);
        if (NiGlobalConstantEntry* slope = p.getShadowSlopeBiasEntry())
        {
            // Skinned casters get a tenth of the bias of the others. It is set for each geometry,
            // just before its draw, because the constant is shared.
            const float bias = g->getSkinInstance() ? 0.001f : 0.01f;
            slope->SetData(4, &bias);
        }
        drawGeometry(*g, false);
    }
    if (occlusion)
    {
        // The point passed is the centre of the light camera's near plane.
        p.generateOcclusionQueries(m_camera.m_position + m_camera.m_direction * m_camera.m_near,
                                   (m_renderFlags & RENDER_OCCLUSION_ARG) != 0);
        p.endRenderOcclusionQueries();
    }
    m_renderQueue.empty();
    m_renderFlags = 0;
}

// Blurs one face of a point or spot shadow in place, once along each of two axes. Directional
// shadows are left as they are, as are all shadows on platforms without blurring.
void kNDLRenderer::blurShadowedFace(kABCLight& light, kShadow::keShadowFace face)
{
    const kNDLShadow* shadow = shadowOf(light);
    if (!m_answers.shadows || !m_answers.blurredShadows || !shadow || !shadow->getTexture())
        return;
    const kShadow::keShadowType type = shadow->getShadow().type;
    if (type == kShadow::SHADOW_DIRECTIONAL)
        return;
    kNDLPlatformRenderer& p = *m_platformRenderer;
    m_inRender = true;
    NiTexture* texture = shadow->getTexture();
    // Two texels as a share of the width: 2/512, about 0.0039, for a map 512 wide.
    const float t = 2.0f / static_cast<float>(texture->GetWidth());
    NiRenderTargetGroup* target = shadow->getTarget(face);
    // A cube face is blurred along the two axes that lie in it.
    int axes[2] = {0, 1};
    // The first two faces look along x, so their plane is y and z (1 and 2). The next two look
    // along y and use 0 and 2; the last two look along z and keep 0 and 1, as does a spot light's
    // map.
    if (face == kShadow::FACE_CUBE_0 || face == kShadow::FACE_CUBE_1)
    {
        axes[0] = 1;
        axes[1] = 2;
    }
    else if (face == kShadow::FACE_CUBE_2 || face == kShadow::FACE_CUBE_3)
    {
        axes[1] = 2;
    }
    for (int pass = 0; pass < 2; ++pass)
    {
        // Source and target are the same map, so the target is ended before each pass; the second
        // pass then reads what the first has written.
        setRenderTarget(nullptr, 0);
        NiMaterial* material = nullptr;
        if (type == kShadow::SHADOW_POINT)
        {
            p.setShadowGaussBlurConstants(face, t, axes[pass], 2.0f);
            material = p.getShadowGaussBlurMaterial(face);
        }
        else
        {
            p.setShadowGaussBlur2DConstants(t, pass, 2.0f);
            material = p.getShadowGaussBlur2DMaterial();
        }
        setRenderTarget(target, 0);
        renderFullscreenQuad(texture, material, BLEND_NONE, FILTER_BILINEAR, true);
    }
    m_inRender = false;
}
