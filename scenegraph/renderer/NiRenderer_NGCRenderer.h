#pragma once
// NiNGCRenderer: the scene-graph renderer on the console's graphics
// processor (GX) and video interface (VI).
//
// Set-up (Initialize) chooses the render mode, makes the command FIFO, the
// two external frame buffers (XFB) and the two vertex formats the drawing
// code uses, and installs three interrupt-time callbacks. Frame pacing: each
// displayed frame records where its commands end in the FIFO and a break
// point is armed there; the frame stays in a five-slot render queue until
// the graphics processor reaches that break point and, when the frame's
// copy would overwrite the XFB on show, until a retrace has moved the
// display off it. The main thread sleeps at the start of a frame while two
// frames are queued. The retrace flips to the buffer a finished copy wrote
// (known from a draw-sync token).
//
// Geometry (triangle shapes and strips, singly or in batches) is drawn
// through a companion per geometry data (NiNGCGeometryData): vertex arrays
// copied on change into one of two buffers and index lists kept in display
// lists; purged companions are freed only two frames after their last use.
//
// Palettes of dynamic textures are rebuilt on the main thread at the start
// of a frame, after waiting for the graphics processor to be idle, rather
// than in the break-point interrupt (where rebuilding would use the heap at
// interrupt time).
//
// Static geometry can be baked (PrecacheGeometry) into a display list that
// carries the vertex values themselves, as 16-bit fixed point where the
// data asks for it and the values fit.
//
// A render-target group over a rendered texture draws into the embedded
// frame buffer at the texture's size; ending the group copies the picture
// into the texture's block.
//
// Screen textures are drawn as screen-aligned quads in frame-buffer pixels;
// blit sources are written into the frame buffer pixel by pixel.
//
// Particles are drawn as squares facing the camera, their corners made on
// the processor as they are sent.
//
// Limitations:
// [ ] splitting meshes of more than 65,535 indices, or whose indices reach past their
//     vertices: they are refused
// [ ] the processor's quantised-load registers: baked values are converted in software
#include <cstdint>
#include <type_traits>

#include "platform/Threads/plThreads_Queue.h"
#include "platform/Video/plVideo_Interface.h"
#include "scenegraph/main/NiMain_2DBuffer.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_PixelFormat.h"
#include "scenegraph/main/NiMain_Point2.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_RenderTargetGroup.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_TArray.h"
#include "scenegraph/main/NiMain_Transform.h"

class NiNGCAlphaState;
class NiNGCDitherState;
class NiNGCFogState;
class NiNGCGeometryData;
class NiNGCLightState;
class NiNGCRenderedTextureData;
class NiNGCStencilState;
class NiNGCTexturePipeline;
class NiNGCZBufferState;
class NiBltSource;
class NiSkinInstance;
class NiTriBasedGeomData;

// The renderer data of the back buffer (and, later, of rendered textures'
// buffers): its pixel format, kept by value, and the rendered texture it
// belongs to (null for the back buffer).
class NiNGCRenderedTexture2DBufferRendererData : public Ni2DBuffer::RendererData
{
public:
    NiNGCRenderedTexture2DBufferRendererData(const NiPixelFormat& format, NiRenderedTexture* texture)
        : m_kFormat(format), m_pkTexture(texture)
    {
        m_pkPixelFormat = &m_kFormat;
    }
    NiRenderedTexture* GetTexture() const { return m_pkTexture; }

private:
    NiPixelFormat m_kFormat;
    NiRenderedTexture* m_pkTexture;
};

class NiNGCRenderer : public NiRenderer
{
    NiDeclareRTTI

        public :
        // How a vertex attribute reaches the processor.
        enum RenderAttribute : std::uint8_t {
            ATTRIBUTE_ABSENT = 0,
            ATTRIBUTE_INDEXED = 1,
            ATTRIBUTE_DIRECT = 2,
        };

    // Five frames in a ring: where each frame's commands end in the FIFO and
    // the XFB it is copied into. Misuse halts the program.
    struct RenderQItem
    {
        void* m_pvFifoEnd = nullptr;
        void* m_pvXfb = nullptr;
    };
    struct RenderQueue
    {
        static constexpr std::uint16_t SLOTS = 5;
        static constexpr std::uint16_t EMPTY = SLOTS;
        RenderQItem m_akItems[SLOTS];
        std::uint16_t m_usTail = EMPTY;
        std::uint16_t m_usHead = 0;

        unsigned int Count() const
        {
            if (m_usTail == EMPTY)
                return 0;
            return m_usTail >= m_usHead ? m_usTail - m_usHead + 1u : m_usTail + 6u - m_usHead;
        }
        void EnQueue(const RenderQItem& item);
        void DeQueue();
        const RenderQItem& Front() const;
    };

    static constexpr std::uint32_t FIFO_SIZE = 0x40000;
    static constexpr unsigned int MAX_QUEUED_FRAMES = 2;
    static constexpr std::uint32_t SCREENSHOT_BUFFER_SIZE = 8192;
    static constexpr unsigned int RENDERER_FLAGS = 0x469;
    // Purged companions used within this many frames wait for the deferred
    // free.
    static constexpr std::uint32_t PURGE_GRACE_FRAMES = 3;

    NiNGCRenderer();
    ~NiNGCRenderer() override;

    // Sets up video, FIFO, frame buffers and the caches. mode: the render
    // mode (null: chosen by the television format); initVI: start the video
    // interface first; startBlack: the screen stays black until lifted.
    // False when no render mode can be found (the renderer then has no
    // frame buffers and must not be drawn with).
    virtual bool Initialize(unsigned int width, unsigned int height, const pl::GxRenderMode* mode,
                            bool initVI, bool startBlack);

    // --- answers ---
    unsigned int GetFlags() const override { return RENDERER_FLAGS; }
    const char* GetDriverInfo() const { return nullptr; }
    unsigned int GetBackbufferWidth() const override { return m_uiBackBufferWidth; }
    unsigned int GetBackbufferHeight() const override { return m_uiBackBufferHeight; }
    unsigned int GetBackbufferBitsPerPixel() const;
    NiRenderTargetGroup* GetDefaultRenderTargetGroup() const override { return m_spDefaultGroup; }
    NiRenderTargetGroup* GetCurrentRenderTargetGroup() const override { return m_pkCurrentGroup; }
    // An RGBA8 texture block the frame buffer is copied into, and the
    // buffer's renderer data pointing at the texture; multisampling fails.
    bool CreateRenderedTextureRendererData(NiRenderedTexture* texture,
                                           Ni2DBuffer::MultiSamplePreference preference) override;
    // The frame buffer's pixels in the rectangle (inclusive; width and
    // height rounded up to 4) as new RGBA32 pixel data.
    NiPixelData* TakeScreenShot(const NiRect<unsigned int>* rect);
    // Of another group: none.
    using NiRenderer::TakeScreenShot;
    // Writes the source's pixels into the frame buffer at (x, y): the
    // rectangle of the source (its right and bottom edges excluded), or the
    // whole source.
    virtual void ImageBlt(NiBltSource* source, const NiRect<unsigned int>* rect, unsigned int x,
                          unsigned int y);
    // The console keeps no texture manager: no statistics to give (the
    // counts are left as they were) and no status text.
    virtual bool GetTextureMemoryStats(unsigned int& /*textureBytes*/, unsigned int& /*freeBytes*/) const
    {
        return false;
    }
    virtual bool GetTextureStats(unsigned int& /*textures*/, unsigned int& /*textureBytes*/) const { return false; }
    virtual const char* GetTextureManagerStatus() const { return nullptr; }
    // True when the source has renderer data afterwards.
    virtual bool CreateBltSourceRendererData(NiBltSource* source);
    // The format the console keeps for a texture of those preferences:
    // by pixel layout, and alpha format non-zero for alpha; null for
    // layouts it has no answer for.
    static const NiPixelFormat* FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs);
    // The texture's console texture (Texture data); at once true when the
    // texture has renderer data already.
    bool CreateSourceTextureRendererData(NiSourceTexture* texture) override;
    // Does nothing (the renderer keeps nothing of an effect that goes away).
    void PurgeEffect(NiDynamicEffect* effect) override;
    // The light state forgets the light (a non-light effect: nothing).
    virtual void PurgeEffect(const NiDynamicEffect* effect);

    // --- background and depth clear ---
    void SetBackgroundColor(const NiColorA& colour);
    void SetBackgroundColor(const NiColor& colour);
    void GetBackgroundColor(NiColorA& colour) const;
    void SetDepthClear(float value);
    float GetDepthClear() const { return 0.0f; }
    unsigned int GetStencilClear() const { return 0; }
    std::uint32_t GetDepthClearValue() const { return m_uiDepthClear; }

    // --- drawing (besides the base class's wrappers) ---
    void EndBatch() override;
    void PurgeGeometryData(NiGeometryData* data) override;
    // Bakes static triangle or strip data into a display list of vertex
    // values; the last two arguments are not used. True when baked.
    bool PrecacheGeometry(NiGeometry* geometry, unsigned int textureMask, unsigned int,
                          unsigned int) override;
    // Keeps only the arrays the data's keep flags name.
    static void ClearUnkeptData(NiTriBasedGeomData* data);
    // The model-view matrix and the camera in model space for a model at T.
    void SetModelTransform(const NiTransform& transform);
    // Bytes of a display list of n vertices (rounded up to 32).
    static std::uint32_t CalculateDLLengthInBytes(bool direct, std::uint16_t vertices,
                                                  std::uint16_t textureSets, bool normals, bool colours,
                                                  bool textures, std::uint8_t quantisation);
    // Frees purged companions that the processor can no longer read (all
    // of them when forced).
    void DeferredFree(bool force);

    // --- what the platform renderer and tests reach ---
    NiNGCAlphaState* GetAlphaState() const { return m_pkAlphaState; }
    NiNGCZBufferState* GetZBufferState() const { return m_pkZBufferState; }
    NiNGCLightState* GetLightState() const { return m_pkLightState; }
    NiNGCTexturePipeline* GetTexturePipeline() const { return m_pkTexturePipeline; }
    // Replaces the texture pipeline (the renderer owns the new one).
    void SetTexturePipeline(NiNGCTexturePipeline* pipeline);
    const pl::GxRenderMode* GetRenderMode() const { return m_pkRenderMode; }
    std::uint32_t GetXfbLines() const { return m_uiXfbLines; }
    std::uint32_t GetXfbSize() const { return m_uiXfbSize; }
    void SetDisplayCopyKeepsEFB(bool keep) { m_bDisplayCopyKeepsEFB = keep; }
    bool GetDisplayCopyKeepsEFB() const { return m_bDisplayCopyKeepsEFB; }
    const float (*GetViewMatrix() const)[4] { return m_afView; }
    const float (*GetModelViewMatrix() const)[4] { return m_afModelView; }
    const NiPoint3& GetModelCameraUp() const { return m_kModelUp; }
    const NiPoint3& GetModelCameraRight() const { return m_kModelRight; }
    const NiPoint3& GetModelCameraPosition() const { return m_kModelCameraPosition; }
    float GetNear() const { return m_fNear; }
    float GetFar() const { return m_fFar; }
    bool GetBloomPipeline() const { return m_bBloomPipeline; }
    void SetBloomPipeline(bool on) { m_bBloomPipeline = on; }
    NiPropertyState* GetOwnPropertyState() { return &m_kOwnPropertyState; }

    // --- class-wide state shared with the interrupt callbacks ---
    static void* ms_pvFB0Addr;
    static void* ms_pvFB1Addr;
    static void* ms_pvFBCopy;
    static void* ms_pvFBDisplay;
    static void* ms_pvFIFO;
    static bool ms_bRenderBPSet;
    static bool ms_bRenderBPWait;
    static bool ms_bRenderBPGo;
    static std::uint16_t ms_usLastToken;
    static std::uint16_t ms_usNewToken;
    static pl::OsThreadQueue ms_WaitingOSThreads;
    static RenderQueue ms_kRenderQueue;
    // Textures whose palettes must be rebuilt once the processor is idle.
    using PaletteRebuild = bool (*)(void* texture);
    static NiTPrimitiveArray<void*>* ms_pkDynamicTextures;
    static PaletteRebuild ms_pfnRebuildPalette;
    static NiTPrimitiveArray<NiNGCGeometryData*>* ms_pkPurgedGeometry;
    static std::uint32_t ms_uiFrameID;
    static bool ms_bEFBDestAlpha;
    static bool ms_turnOffBlackScreen;
    static const std::uint32_t ms_aeTextureAttrs[8];

    // Interrupt callbacks.
    static void BPCallback();
    static void VIPreCallback(std::uint32_t retraceCount);
    static void VIPostCallback(std::uint32_t retraceCount);
    // Queues a texture (and how to rebuild its palette) for the next safe
    // point; rebuilt textures are forgotten.
    static void AddDynamicTexture(void* texture);
    // The safe point: waits for the processor to finish, then rebuilds the
    // queued palettes.
    static void RebuildDynamicPalettes();

protected:
    void InitToDefault();
    // The stored camera's projection, orthographic or perspective.
    void LoadProjection();
    // Each rectangle as a screen-aligned quad in frame-buffer pixels.
    void Do_RenderScreenTexture(NiScreenTexture* screenTexture) override;
    // The size drawn into: the texture target's, else the back buffer's.
    void TargetSize(float& width, float& height) const;

    bool Do_BeginFrame() override;
    bool Do_EndFrame() override { return true; }
    bool Do_DisplayFrame() override;
    bool Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, unsigned int clearMode) override;
    bool Do_EndUsingRenderTargetGroup() override;
    void Do_SetCameraData(const NiPoint3& location, const NiPoint3& direction, const NiPoint3& up,
                          const NiPoint3& right, const NiFrustum& frustum, const NiRect<float>& viewport,
                          float, float) override;
    void Do_SetScreenSpaceCameraData(const NiRect<float>* viewport) override;
    void Do_ClearBuffer(const NiRect<float>* rect, unsigned int clearMode) override;
    void Do_BeginBatch(NiPropertyState* properties, NiDynamicEffectState* effects) override;
    void Do_RenderShape(NiTriShape* shape) override;
    void Do_RenderTristrips(NiTriStrips* strips) override;
    void Do_RenderLines(NiLines* lines) override;
    void Do_RenderPoints(NiParticles* particles) override;
    void Do_BatchRenderShape(NiTriShape* shape) override;
    void Do_BatchRenderStrips(NiTriStrips* strips) override;

    // The companion of data, made when missing (new: made now).
    NiNGCGeometryData* Companion(NiGeometryData* data, bool& isNew);
    // The companion, marked used this frame, with the geometry's model
    // matrices loaded; null when it cannot be had.
    NiNGCGeometryData* StartDraw(const NiGeometry* geometry, NiGeometryData* data, bool& isNew);
    // Applies the caches for the current states (wireframe latched).
    void SetRenderStates(const NiGeometry* geometry, unsigned int textureSets, bool colours, bool normals);
    // The shared steps of drawing shapes and strips; applyStates false skips
    // the state caches (later geometry of a batch).
    void RenderTriBased(NiGeometry* geometry, NiTriBasedGeomData* data, bool strips, bool applyStates);
    // How the vertices reach GX: every attribute through the arrays, with
    // normals or (lines) without; or, for particles, whose corners are made
    // as they are sent, positions, normals and one texture set in the
    // command stream and only the colours through an array.
    enum VertexArrays
    {
        ARRAYS_WITH_NORMALS,
        ARRAYS_WITHOUT_NORMALS,
        ARRAYS_PARTICLES,
    };
    void ConfigureVertexArrays(NiGeometryData* data, NiNGCGeometryData* companion, NiSkinInstance* skin,
                               bool isNew, bool& rebuild, bool& formatChanged, std::uint32_t& format,
                               VertexArrays arrays = ARRAYS_WITH_NORMALS);
    // Reflection vectors (an environment sphere map) or tangent frames (an
    // emboss bump map) in place of plain normals, when the texture pipeline
    // asks for them, once a frame into alternating arrays; once used, a mesh
    // keeps drawing through frames. False: plain normals.
    bool UpdateDynamicNormals(NiTriBasedGeomData* data, NiNGCGeometryData* companion,
                              const NiPoint3* positions, const NiPoint3* normals, bool skinned,
                              bool& formatChanged, const NiPoint3*& frames);
    // Normal, tangent and binormal of every vertex from its triangles and
    // texture set, normalised.
    static void CalculateNBTArray(NiPoint3* frames, NiTriBasedGeomData* data, const NiPoint3* positions,
                                  const NiPoint3* normals, unsigned int textureSet);
    static void FindNBT(NiPoint3* frame, const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2,
                        const NiPoint2& uv0, const NiPoint2& uv1, const NiPoint2& uv2,
                        const NiPoint3& normal);
    // The skin's deformed arrays for this frame (deformed once a frame into
    // the pair not drawn last); false when the skin does not fit the mesh.
    bool DeformSkinInstance(NiGeometryData* data, NiSkinInstance* skin, const NiPoint3*& positions,
                            const NiPoint3*& normals);
    void UpdateDisplayList(NiTriBasedGeomData* data, NiNGCGeometryData* companion, bool strips, bool rebuild,
                           bool formatChanged, std::uint32_t format);
    static void ReleaseQueuedFrame();
    // The baked list of data (one segment per strip for strips); false when
    // it cannot be made.
    bool CreateDisplayListDirect(NiTriBasedGeomData* data, NiNGCGeometryData* companion, bool strips,
                                 unsigned int textureMask);
    // Format 0 and the descriptors as a baked list lays its vertices out.
    static void SetBakedVertexFormat(const NiNGCGeometryData* companion);

    // Caches (owned).
    NiNGCAlphaState* m_pkAlphaState = nullptr;
    NiNGCDitherState* m_pkDitherState = nullptr;
    NiNGCFogState* m_pkFogState = nullptr;
    NiNGCLightState* m_pkLightState = nullptr;
    NiNGCStencilState* m_pkStencilState = nullptr;
    NiNGCTexturePipeline* m_pkTexturePipeline = nullptr;
    NiNGCZBufferState* m_pkZBufferState = nullptr;

    bool m_bWireframe = false;
    bool m_bBatch = false;
    NiPropertyState m_kOwnPropertyState;
    NiPointer<NiAlphaProperty> m_spAlphaProperty;
    float m_afModelView[3][4];
    std::uint8_t m_aucBackground[4] = {0, 0, 0, 0};
    std::uint32_t m_uiDepthClear = 0xFFFFFF;
    float m_afView[3][4];
    NiPoint3 m_kWorldUp = NiPoint3(0.0f, 1.0f, 0.0f);
    NiPoint3 m_kWorldRight = NiPoint3(1.0f, 0.0f, 0.0f);
    NiPoint3 m_kWorldCameraPosition = NiPoint3(0.0f, 0.0f, 0.0f);
    NiPoint3 m_kModelUp = NiPoint3(0.0f, 1.0f, 0.0f);
    NiPoint3 m_kModelRight = NiPoint3(1.0f, 0.0f, 0.0f);
    NiPoint3 m_kModelCameraPosition = NiPoint3(0.0f, 0.0f, 0.0f);
    NiFrustum m_kFrustum = NiFrustum(-0.5f, 0.5f, 0.5f, -0.5f, 1.0f, 10000.0f, false);
    float m_fFar = 1.0f;
    float m_fNear = 0.0f;
    unsigned int m_uiBackBufferWidth = 0;
    unsigned int m_uiBackBufferHeight = 0;
    float m_afViewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    pl::GxRenderMode m_kRenderMode;
    const pl::GxRenderMode* m_pkRenderMode = nullptr;
    std::uint32_t m_uiXfbLines = 0;
    std::uint32_t m_uiXfbSize = 0;
    bool m_bDisplayCopyKeepsEFB = false;
    bool m_bBackgroundSet = false;
    bool m_bBloomPipeline = true;
    std::uint8_t m_ucQuantisationHeadroom = 5;
    NiRenderTargetGroupPtr m_spDefaultGroup;
    NiRenderTargetGroup* m_pkCurrentGroup = nullptr;
    void* m_pvScreenshotBuffer = nullptr;
    // The texture data of the rendered texture being drawn into; null while
    // drawing to the back buffer.
    NiNGCRenderedTextureData* m_pkCurrentTextureTarget = nullptr;
};
