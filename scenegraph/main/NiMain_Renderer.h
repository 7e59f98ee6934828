#pragma once
// NiRenderer: the abstract renderer of the scene graph. One renderer is
// current at a time (the first one made); objects being destroyed reach it
// through the class-wide remove operations to drop what it keeps for them.
//
// The base holds the frame state (outside a frame, inside, ended) and the
// render-target-group-in-use flag; the public wrappers test them and call the
// protected Do_ operations only in the right state, so a call in the wrong
// state is ignored. It also holds the current accumulator (the sorter that
// scene drawing hands visible geometry to) and the property and effect
// states of the geometry being drawn.
//
// The operations that have no real work on the console answer fixed values
// here; a concrete renderer implements the pure virtual ones and may replace
// the others.
//
// Drawing particles, lines and screen textures does nothing here: a
// concrete renderer draws them.
#include <cstdint>

#include "scenegraph/main/NiMain_2DBuffer.h"
#include "scenegraph/main/NiMain_Color.h"
#include "scenegraph/main/NiMain_Frustum.h"
#include "scenegraph/main/NiMain_Point3.h"
#include "scenegraph/main/NiMain_Rect.h"
#include "scenegraph/main/NiMain_Texture.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiAccumulator;
class NiCamera;
class NiDynamicEffect;
class NiDynamicEffectState;
class NiDynamicTexture;
class NiFragmentMaterial;
class NiMaterialDescriptor;
class NiMaterialProperty;
class NiPixelData;
class NiPixelFormat;
class NiPlane;
class NiPropertyState;
class NiRenderTargetGroup;
class NiRenderedCubeMap;
class NiRenderedTexture;
class NiScreenTexture;
class NiShader;
class NiSkinInstance;
class NiSkinPartition;
class NiSourceCubeMap;
class NiSourceTexture;
class NiPalette;
class NiGeometry;
class NiGeometryData;
class NiTriShape;
class NiTriStrips;
class NiLines;
class NiParticles;

class NiRenderer : public NiObject
{
    NiDeclareRTTI

public:
    enum FrameState : std::int32_t
    {
        FRAMESTATE_OUTSIDE_FRAME = 0,
        FRAMESTATE_INSIDE_FRAME = 1,
        FRAMESTATE_INSIDE_OFFSCREEN_FRAME = 2,
        FRAMESTATE_WAITING_FOR_DISPLAY = 3,
    };

    // Stops being the current renderer (whichever renderer is current).
    ~NiRenderer() override;

    // --- frames and targets (ignored in the wrong state) ---
    void BeginFrame();
    void EndFrame();
    void DisplayFrame();
    // A null group is refused with a warning given once per run.
    void BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, unsigned int clearMode);
    void BeginUsingDefaultRenderTargetGroup(unsigned int clearMode);
    void EndUsingRenderTargetGroup();
    bool IsRenderTargetGroupActive() const { return m_bRenderTargetGroupActive; }
    bool IsInsideFrame() const
    {
        return m_eFrameState == FRAMESTATE_INSIDE_FRAME || m_eFrameState == FRAMESTATE_INSIDE_OFFSCREEN_FRAME;
    }
    // Whether drawing reaches the renderer: inside a frame with a group in use.
    bool IsDrawing() const { return IsInsideFrame() && m_bRenderTargetGroupActive; }
    FrameState GetFrameState() const { return m_eFrameState; }
    std::uint32_t GetFrameID() const { return m_uiFrameID; }
    // The camera's position, its three axes, frustum and viewport, with the
    // depth range 0 to 1.
    void SetCameraData(const NiCamera* camera);
    // Inside a frame with a group in use only, like every drawing call.
    void ClearBuffer(const NiRect<float>* rect, unsigned int clearMode)
    {
        if (IsDrawing())
            Do_ClearBuffer(rect, clearMode);
    }
    // A null viewport means the whole target.
    void SetScreenSpaceCameraData(const NiRect<float>* viewport)
    {
        if (IsDrawing())
            Do_SetScreenSpaceCameraData(viewport);
    }
    // The drawing calls of the geometry leaves (after they made their
    // states current).
    void RenderShape(NiTriShape* shape)
    {
        if (IsDrawing())
            Do_RenderShape(shape);
    }
    void RenderTristrips(NiTriStrips* strips)
    {
        if (IsDrawing())
            Do_RenderTristrips(strips);
    }
    void RenderLines(NiLines* lines)
    {
        if (IsDrawing())
            Do_RenderLines(lines);
    }
    void RenderPoints(NiParticles* particles)
    {
        if (IsDrawing())
            Do_RenderPoints(particles);
    }
    void RenderScreenTexture(NiScreenTexture* screenTexture)
    {
        if (IsDrawing())
            Do_RenderScreenTexture(screenTexture);
    }
    // Batched drawing: the geometry's states become current, then it is
    // drawn when drawing is possible.
    void BatchRenderShape(NiTriShape* shape) { Do_BatchRenderShape(shape); }
    void BatchRenderStrips(NiTriStrips* strips) { Do_BatchRenderStrips(strips); }

    // --- the sorter scene drawing hands visible geometry to ---
    NiAccumulator* GetSorter() const;
    void SetSorter(NiAccumulator* accumulator);

    // --- the states of the geometry being drawn (not counted) ---
    void BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState);
    NiPropertyState* GetCurrentPropertyState() const { return m_pkCurrProp; }
    NiDynamicEffectState* GetCurrentEffectState() const { return m_pkCurrEffects; }
    void SetCurrentStates(NiPropertyState* propertyState, NiDynamicEffectState* effectState)
    {
        m_pkCurrProp = propertyState;
        m_pkCurrEffects = effectState;
    }
    bool IsBatchOpen() const { return m_bBatchOpen; }
    NiCriticalSection& GetSourceDataCriticalSection() { return m_kSourceDataCriticalSection; }

    // --- what the concrete renderer must answer ---
    virtual unsigned int GetFlags() const = 0;
    virtual NiRenderTargetGroup* GetDefaultRenderTargetGroup() const = 0;
    virtual NiRenderTargetGroup* GetCurrentRenderTargetGroup() const = 0;
    virtual bool CreateRenderedTextureRendererData(NiRenderedTexture* texture,
                                                   Ni2DBuffer::MultiSamplePreference ms) = 0;

    // --- fixed answers ---
    virtual void SetStencilClear(unsigned int) {}
    virtual bool ValidateRenderTargetGroup(NiRenderTargetGroup*) { return true; }
    virtual bool IsDepthBufferCompatible(Ni2DBuffer*, NiDepthStencilBuffer*) { return false; }
    virtual NiDepthStencilBuffer* GetDefaultDepthStencilBuffer() const { return nullptr; }
    // Buffer 0 of the default group (null without one).
    virtual Ni2DBuffer* GetDefaultBackBuffer() const;
    virtual const NiPixelFormat* FindClosestDepthStencilFormat(const NiPixelFormat*) const { return nullptr; }
    virtual const NiPixelFormat* FindClosestDepthStencilFormat(const NiPixelFormat*, unsigned int, unsigned int) const
    {
        return nullptr;
    }
    virtual unsigned int GetMaxBuffersPerRenderTargetGroup() const { return 1; }
    virtual bool GetIndependentBufferBitDepths() const { return true; }
    virtual void UseLegacyPipelineAsDefaultMaterial() {}
    virtual bool SetMipmapSkipLevel(unsigned int) { return false; }
    virtual unsigned int GetMipmapSkipLevel() const { return 0; }
    // Textures are made ready when first drawn and freed with their
    // texture: nothing to load ahead or to purge.
    virtual bool PrecacheTexture(NiTexture*, bool, bool) { return false; }
    virtual bool PurgeTexture(NiTexture*) { return false; }
    virtual bool PurgeAllTextures(bool) { return false; }
    virtual bool PrecacheGeometry(NiGeometry*, unsigned int, unsigned int, unsigned int) { return false; }
    virtual void PurgeGeometryData(NiGeometryData*) {}
    virtual void PurgeMaterial(NiMaterialProperty*) {}
    virtual void PurgeEffect(NiDynamicEffect*) {}
    virtual void PurgeScreenTextureRendererData(NiScreenTexture*) {}
    virtual void PurgeSkinPartitionRendererData(NiSkinPartition*) {}
    virtual void PurgeSkinInstance(NiSkinInstance*) {}
    virtual NiPixelData* TakeScreenShot(const NiRect<unsigned int>*, const NiRenderTargetGroup*) { return nullptr; }
    virtual bool FastCopy(const Ni2DBuffer*, Ni2DBuffer*, const NiRect<unsigned int>*, unsigned int, unsigned int)
    {
        return false;
    }
    virtual bool Copy(const Ni2DBuffer*, Ni2DBuffer*, const NiRect<unsigned int>*, const NiRect<unsigned int>*,
                      Ni2DBuffer::CopyFilterPreference)
    {
        return false;
    }
    virtual bool GetLeftRightSwap() const { return false; }
    virtual bool SetLeftRightSwap(bool) { return false; }
    virtual float GetMaxFogValue() const { return 1.0f; }
    virtual void SetMaxFogValue(float) {}
    virtual NiShader* GetErrorShader() const { return nullptr; }
    virtual void SetErrorShader(NiShader*) {}
    virtual bool PreloadTexture(NiTexture*) { return true; }
    // True when the texture has renderer data afterwards; this base makes
    // none, so only a texture that has some already succeeds.
    virtual bool CreateSourceTextureRendererData(NiSourceTexture* texture);
    // True when the palette has what the renderer needs; this base needs
    // nothing.
    virtual bool CreatePaletteRendererData(NiPalette*) { return true; }
    virtual bool CreateSourceCubeMapRendererData(NiSourceCubeMap*) { return true; }
    virtual bool CreateRenderedCubeMapRendererData(NiRenderedCubeMap*) { return false; }
    virtual bool CreateDynamicTextureRendererData(NiDynamicTexture*) { return false; }
    virtual bool CreateDepthStencilRendererData(NiDepthStencilBuffer*, const NiPixelFormat*,
                                                Ni2DBuffer::MultiSamplePreference)
    {
        return false;
    }
    virtual void* LockDynamicTexture(const NiTexture::RendererData*, int&) { return nullptr; }
    virtual bool UnLockDynamicTexture(const NiTexture::RendererData*) { return false; }
    virtual NiShader* GetFragmentShader(NiMaterialDescriptor*) { return nullptr; }
    virtual void SetDefaultProgramCache(NiFragmentMaterial*) {}
    virtual void SetDefaultProgramCache(NiFragmentMaterial*, bool, bool, bool, bool, const char*) {}
    // The back buffer's size in pixels: that of the default back buffer, 0
    // while there is none.
    virtual unsigned int GetBackbufferWidth() const
    {
        const Ni2DBuffer* buffer = GetDefaultBackBuffer();
        return buffer ? buffer->GetWidth() : 0;
    }
    virtual unsigned int GetBackbufferHeight() const
    {
        const Ni2DBuffer* buffer = GetDefaultBackBuffer();
        return buffer ? buffer->GetHeight() : 0;
    }
    // W-buffering is not available: true only when asked to leave it off.
    virtual bool SetUseWBuffer(bool enable) { return !enable; }
    virtual void UseClipPlanes(NiPlane**, unsigned int, unsigned int, unsigned int) {}
    // Closes the batch opened by BeginBatch.
    virtual void EndBatch() { m_bBatchOpen = false; }

    // --- class-wide ---
    // Hands the effect to the current renderer's PurgeEffect; nothing
    // without a renderer.
    static void RemoveEffect(NiDynamicEffect* effect);
    static void RemoveMaterial(NiMaterialProperty* material);
    static void RemoveGeometryData(NiGeometryData* data);
    static void RemoveScreenTextureRendererData(NiScreenTexture* texture);
    static void RemoveSkinPartitionRendererData(NiSkinPartition* partition);
    // The renderer's warning sink: produces no output, only counts.
    static void Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static unsigned int GetWarningCount() { return ms_uiWarnings; }
    static void _SDMShutdown();

    static NiRenderer* ms_pkRenderer;
    static char ms_acErrorString[256];

protected:
    // Becomes the current renderer when there is none.
    NiRenderer();

    virtual void Do_LockRenderer() {}
    virtual void Do_UnlockRenderer() {}
    virtual bool Do_BeginFrame() = 0;
    virtual bool Do_EndFrame() = 0;
    virtual bool Do_DisplayFrame() = 0;
    virtual bool Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, unsigned int clearMode) = 0;
    virtual bool Do_EndUsingRenderTargetGroup() = 0;
    virtual void Do_SetCameraData(const NiPoint3& location, const NiPoint3& direction, const NiPoint3& up,
                                  const NiPoint3& right, const NiFrustum& frustum, const NiRect<float>& viewport,
                                  float nearDepth, float farDepth) = 0;
    virtual void Do_BeginBatch(NiPropertyState* propertyState, NiDynamicEffectState* effectState)
    {
        SetCurrentStates(propertyState, effectState);
    }
    virtual void Do_ClearBuffer(const NiRect<float>* rect, unsigned int clearMode) = 0;
    virtual void Do_SetScreenSpaceCameraData(const NiRect<float>* viewport) = 0;
    virtual void Do_BatchRenderShape(NiTriShape* shape);
    virtual void Do_BatchRenderStrips(NiTriStrips* strips);
    virtual void Do_RenderShape(NiTriShape* shape) = 0;
    virtual void Do_RenderTristrips(NiTriStrips* strips) = 0;
    virtual void Do_RenderPoints(NiParticles*) {}
    virtual void Do_RenderLines(NiLines*) {}
    virtual void Do_RenderScreenTexture(NiScreenTexture*) {}

    NiPropertyState* m_pkCurrProp = nullptr;
    NiDynamicEffectState* m_pkCurrEffects = nullptr;
    NiCriticalSection m_kSourceDataCriticalSection;
    FrameState m_eFrameState = FRAMESTATE_OUTSIDE_FRAME;
    std::uint32_t m_uiFrameID = 0;
    bool m_bRenderTargetGroupActive = false;
    bool m_bBatchOpen = false;
    NiPointer<NiAccumulator> m_spAccum;

    static bool ms_bWarnedNullTarget;
    static unsigned int ms_uiWarnings;
};

NiSmartPointer(NiRenderer);
