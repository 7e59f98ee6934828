#pragma once
// The display renderer: the frame and view cycle with every clear and render
// flag, geometry and models queued during a view and drawn at its end in a
// fixed order (opaque grouped by base texture, then blended back to front),
// batches of a model's geometry sharing one render state, fog for one view,
// and the disc-error screen drawn between whatever frame and view it
// interrupts. Projected shadows have a
// render pass that draws their casters from the light and an apply pass
// that gives receivers the shadow's effects until the frame ends.
//
// The renderer owns the platform renderer: frames begin, end and are
// displayed through it, each view begins its render target with the clear
// and sends its camera, and the geometry of a view is drawn by it; every
// draw is also recorded (getDrawLog) for the host. Screen textures and the
// full-screen quad (one or two textures, or a texturing property of the
// caller's, with a blend and filter for one draw) are drawn at once.
//
// Bloomed views (render flags 0x08 and 0x80) are drawn into the bloomed
// target; its glowing geometries are drawn again into the capture target
// with only their glow, blurred at an eighth of the screen and added to the
// bloomed image. renderBloomed copies a captured one to the screen, or blurs an
// uncaptured one down through the quarter- and eighth-size targets and
// combines it on the screen.
//
// Shadow maps are drawn face by face: the casters are queued as in a view
// and drawn opaque-only with the platform's capture material into the
// face's target, seen from the face's camera.
//
// The capability answers are read from the platform renderer once at
// construction and can be replaced (setPlatformAnswers) so the host can
// drive other platforms' answers.
// Limitations:
// [ ] the full-screen quad baked into a display list: drawn afresh each time
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLDebug.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLModel.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLPlatformRenderer.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLProjectedShadow.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLScreenTexture.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLShadow.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyPool.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLRenderQueue.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLTextureData.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/Math/kMath_Frustum.h"
#include "scenegraph/main/NiMain_AlphaProperty.h"
#include "scenegraph/main/NiMain_FogProperty.h"
#include "scenegraph/main/NiMain_ScreenElements.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_Frustum.h"
#include "scenegraph/main/NiMain_Rect.h"

class kNDLRenderer : public kABCRenderer, public kPooledObject
{
public:
    // Clear flags of startRender.
    static constexpr unsigned long CLEAR_BACK = 0x01;
    static constexpr unsigned long CLEAR_DEPTH_STENCIL = 0x02;
    static constexpr unsigned long CLEAR_ALL_ONCE = 0x04;
    // Render flags of startRender.
    static constexpr unsigned long RENDER_OCCLUSION = 0x01;
    static constexpr unsigned long RENDER_OCCLUSION_ARG = 0x02;
    static constexpr unsigned long RENDER_SHADOW_RECEIVE = 0x04;
    static constexpr unsigned long RENDER_BLOOMED_TARGET = 0x08;
    static constexpr unsigned long RENDER_LIGHTING_1 = 0x10;
    static constexpr unsigned long RENDER_LIGHTING_2 = 0x20;
    static constexpr unsigned long RENDER_SWAP_LEFT_RIGHT = 0x40;
    static constexpr unsigned long RENDER_BLOOM_CAPTURE = 0x80;

    // heap: kept for the facade's callers; the platform renderer owns the
    // frame buffers.
    explicit kNDLRenderer(kABCHeap* heap = nullptr);
    ~kNDLRenderer() override;

    kABCGeometryData* createGeometryData(const void* data, unsigned long size, const kTokenPath& path,
                                         kABCHeap& heap) override;
    void destroyGeometryData(kABCGeometryData* data) override;
    kABCModelData* createModelData(const void* data, unsigned long size, const kTokenPath& path,
                                   kABCHeap& heap) override;
    void destroyModelData(kABCModelData* data) override;
    kABCMaterialData* createMaterialData(const void* data, unsigned long size, const kTokenPath& path,
                                         kABCHeap& heap) override;
    void destroyMaterialData(kABCMaterialData* data) override;
    kABCTextureData* createTextureData(const void* data, unsigned long size, const kTokenPath& path,
                                       kABCHeap& heap) override;
    void destroyTextureData(kABCTextureData* data) override;
    kABCGeometry* createGeometry(const kABCGeometryData& data, kABCHeap& heap) override;
    void destroyGeometry(kABCGeometry* geometry) override;
    kABCModel* createModel(const kABCModelData& data, kABCHeap& heap) override;
    void destroyModel(kABCModel* model) override;
    kABCLight* createLight(const kLight& light, kABCHeap& heap) override;
    void destroyLight(kABCLight* light) override;
    kABCShadow* createShadow(const kShadow& shadow, kABCHeap& heap) override;
    void destroyShadow(kABCShadow* shadow) override;
    kABCShadow* createProjectedShadow(const kShadow& shadow, kABCHeap& heap) override;
    void destroyProjectedShadow(kABCShadow* shadow) override;
    kABCScreenTexture* createScreenTexture(const kABCTextureData& texture, kABCHeap& heap) override;
    void destroyScreenTexture(kABCScreenTexture* texture) override;

    void startFrame() override;
    void endFrame() override;
    void startRender(const kCameraParams& camera, unsigned long clearFlags,
                     unsigned long renderFlags) override;
    void endRender() override;
    void setVsync(bool on) override
    {
        m_vsync = on;
        m_platformRenderer->setVsync(on);
    }
    float timeToVBlank() override { return 0.0f; }
    const kCameraParams& getCamera() const override { return m_camera; }
    unsigned getBackBufferWidth() const override { return m_platformRenderer->getBackBufferWidth(); }
    unsigned getBackBufferHeight() const override { return m_platformRenderer->getBackBufferHeight(); }
    float getAspectRatio() const override;
    void flush() override;
    void suspendUsage() override;
    void resumeUsage() override;

    void renderGeometry(kABCGeometry& geometry, bool flag) override;
    void renderCustomGeometry(kABCGeometry& geometry, bool flag) override;
    void renderModel(kABCModel& model, bool flag) override;
    void renderScreenTexture(kABCScreenTexture& texture) override;
    void renderFog(float depth, const kColour& colour, float start, float end) override;

    // Debug primitives wait in the debug store until renderDebug draws
    // them into a view; a box's size is its edge. The rectangle of trigger
    // zones, paths and constraints is not drawn.
    void debugLine(const kVectorF3& from, const kVectorF3& to, const kColour& colour) override;
    void debugSphere(const kVectorF3& centre, float radius, const kColour& colour) override;
    void debugBox(const kVectorF3& centre, float size, const kQuatF4& rotation,
                  const kColour& colour) override;
    void debugRectangle(const kVectorF3&, const kVectorF3&, const kQuatF4&, const kColour&) override {}
    void debugDisc(const kVectorF3& centre, float inner, float outer, const kQuatF4& rotation,
                   const kColour& colour) override;
    // The frustum's twelve edges as lines.
    void debugFrustum(const kFrustum& frustum, const kColour& colour) override;
    // At a position of the 640 x 480 screen.
    void debugText(const kString& text, unsigned long x, unsigned long y, const kColour& colour) override;
    // A view of the camera, clearing nothing, with every queued primitive;
    // the store is empty afterwards. Nothing is drawn outside a frame or
    // when nothing is queued.
    void renderDebug(const kCameraParams& camera) override;

    void beginDvdErrorRender() override;
    void endDvdErrorRender() override;
    void dvdErrorText(const kString& text, unsigned long x, unsigned long y, const kColour& colour) override;
    virtual bool supportsBloom() const { return m_answers.bloom; }
    void renderBloomed(const kBloomParams& params) override;
    bool supportsShadows() const override { return m_answers.shadows; }
    bool supportsProjectedShadows() const override { return m_answers.projectedShadows; }

    void startShadowRender(kABCLight& light, kShadow::keShadowFace face, unsigned long renderFlags) override;
    void endShadowRender(kABCLight& light, kShadow::keShadowFace face) override;
    void startProjectedShadowRender(kABCShadow& shadow) override;
    void endProjectedShadowRender() override { m_inRender = false; }
    void startProjectedShadowApply(kABCShadow& shadow) override;
    void endProjectedShadowApply() override;
    void blurShadowedFace(kABCLight& light, kShadow::keShadowFace face) override;
    void blurProjectedShadow(kABCShadow& shadow) override;
    kCameraParams getShadowCamera(kABCLight& light, kShadow::keShadowFace face) override;
    kCameraParams getProjectedShadowCamera(kABCShadow& shadow) override;
    void startCubeFaceCapture(unsigned long, const kCameraParams&, kCameraParams&, unsigned long) override {}
    void endCubeFaceCapture(unsigned long, const char*) override {}

    // How a full-screen draw meets what is in the target: 0 as the quad's
    // alpha property says (blending off), 1 alpha blending, others adding.
    enum keBlendMode : int
    {
        BLEND_NONE = 0,
        BLEND_ALPHA = 1,
        BLEND_ADD = 2,
    };
    // 1 the map's bilinear filter; others point sampling for one draw.
    enum keFilterMode : int
    {
        FILTER_POINT = 0,
        FILTER_BILINEAR = 1,
    };
    // One rectangle over the whole target with one or two textures (the
    // second in the glow-map slot) or a texturing property of the caller's;
    // screenSpace: the default screen-space camera instead of the view's.
    void renderFullscreenQuad(NiTexture* texture, NiMaterial* material, keBlendMode blend, keFilterMode filter,
                              bool screenSpace);
    void renderFullscreenQuad(NiTexture* base, NiTexture* second, NiMaterial* material, keBlendMode blend,
                              keFilterMode baseFilter, keFilterMode secondFilter, bool screenSpace);
    void renderFullscreenQuad(NiTexturingProperty* texturing, NiMaterial* material, keBlendMode blend,
                              bool screenSpace);
    NiScreenElements* getFullscreenQuad() const { return m_fullscreenQuad; }
    NiTexturingProperty* getBlurTexturing() const { return m_blurTexturing; }

    // --- bloom ---
    // Captures the glowing geometries of a view and blurs the capture into
    // the bloomed image.
    void renderWiiBloom(const ktArray<kNDLGeometry*>& glowing);
    // One glowing geometry with its glow map and colour only.
    void renderBloomedGeometry(kNDLGeometry& g);
    // A 7-tap Gaussian of source in place, horizontally into work and back
    // vertically.
    void bloomTexture(NiRenderedTexture* source, NiRenderTargetGroup* sourceTarget, NiRenderedTexture* work,
                      NiRenderTargetGroup* workTarget);
    // Two bilinear passes half a texel apart each way: source (square) into
    // work and back.
    void blurTexture(NiRenderedTexture* source, NiRenderTargetGroup* sourceTarget, NiRenderedTexture* work,
                     NiRenderTargetGroup* workTarget);
    NiTexturingProperty* getQuadTexturing() const { return m_quadTexturing; }

    // What the platform renderer can do.
    struct tPlatformAnswers
    {
        bool shadows = false;
        bool blurredShadows = false;
        bool projectedShadows = true;
        bool blurredProjectedShadows = true;
        bool bloom = true;
        bool occlusionQueries = false;
        // The platform renderer has a property list for bloom capture.
        bool bloomCaptureList = false;
    };
    const tPlatformAnswers& getPlatformAnswers() const { return m_answers; }
    void setPlatformAnswers(const tPlatformAnswers& answers) { m_answers = answers; }

    // The clear mode for clear flags (1 back buffer, 2 stencil, 4 depth);
    // a whole clear (0x04) happens once per frame.
    unsigned int getClearMode(unsigned long clearFlags);

    // --- what the view decided, for the host and its tests ---
    // Render flags of the current view after unsupported ones were removed.
    unsigned long getRenderFlags() const { return m_renderFlags; }
    // The clear mode and lighting mode of the last view.
    unsigned int getLastClearMode() const { return m_lastClearMode; }
    int getLightingMode() const { return m_lightingMode; }
    bool usesBloomedTarget() const { return m_bloomedTarget; }
    bool isBloomCaptured() const { return m_bloomCaptured; }
    bool isLeftRightSwapped() const { return m_swapLeftRight; }
    // What the view's camera gives the platform renderer: its world frustum,
    // the projection and the viewport with y counted from the bottom.
    const kFrustum& getViewFrustum() const { return m_viewFrustum; }
    const NiFrustum& getProjection() const { return m_projection; }
    const NiRect<float>& getViewport() const { return m_viewport; }
    kNDLPlatformRenderer& getPlatformRenderer() { return *m_platformRenderer; }
    const NiFogProperty* getFogProperty() const { return m_propertyPool.getFog(); }
    kNDLPropertyPool& getPropertyPool() { return m_propertyPool; }
    const kNDLDebug& getDebug() const { return m_debug; }

    // One draw call of the last view: a geometry alone, the head of a batch
    // or a member drawn with its head's state.
    enum eDraw
    {
        DRAW_SINGLE,
        DRAW_BATCH_HEAD,
        DRAW_BATCH_MEMBER,
    };
    struct tDraw
    {
        const kNDLGeometry* geometry;
        eDraw kind;
        bool flag;
        // The bloom glow colour set before the draw (geometry with a glow
        // map; a batch member draws with its head's).
        bool glowSet;
        kColour glow;
    };
    const ktArray<tDraw>& getDrawLog() const { return m_drawLog; }
    // The colour the casters of the last projected-shadow pass are drawn
    // with.
    const kColour& getShadowColour() const { return m_shadowColour; }
    // Receivers given a projected shadow this frame, with the shadow.
    struct tShadowed
    {
        kNDLGeometry* receiver;
        kABCShadow* shadow;
    };
    const ktArray<tShadowed>& getShadowedGeometries() const { return m_shadowedGeometries; }
    // The projection the last shadow-map pass had the platform fill (null
    // for a cube face).
    const float* getShadowMatrix() const { return m_shadowMatrix; }
    // Glowing geometries collected by the last captured view.
    std::int32_t getLastGlowCount() const { return m_lastGlowCount; }
    kNDLRenderQueue& getRenderQueue() { return m_renderQueue; }
    kNDLTexturePalette& getTexturePalette() { return *m_texturePalette; }

    // What a frame showed.
    struct tTextLine
    {
        kString text;
        unsigned long x, y;
        kColour colour;
    };
    std::uint32_t getPresentedFrames() const { return m_presentedFrames; }
    bool isFrameOpen() const { return m_inFrame; }
    bool isRenderOpen() const { return m_inRender; }
    std::int32_t getSuspendCount() const { return m_suspendCount; }
    bool getVsync() const { return m_vsync; }
    // The clear and render flags given to the last startRender.
    unsigned long getLastClearFlags() const { return m_clearFlags; }
    unsigned long getLastRenderFlags() const { return m_givenRenderFlags; }
    // The text lines of the last presented frame.
    const ktArray<tTextLine>& getLastFrameText() const { return m_lastFrameText; }

    // What the views of a frame drew: the vertices and triangles of skinned
    // and other geometry, the draws (a geometry alone or a batch's head)
    // and the geometry drawn with a batch's head. endFrame hands those of
    // the frame to the statistician when there is one, and, while it times
    // frames, the frame clock's start of the frame and the end before the
    // swap.
    struct tDrawStatistics
    {
        std::int32_t normalVertices = 0;
        std::int32_t skinnedVertices = 0;
        std::int32_t normalTriangles = 0;
        std::int32_t skinnedTriangles = 0;
        std::int32_t renderedObjects = 0;
        std::int32_t batchedObjects = 0;
    };
    // The frame so far (since startFrame).
    const tDrawStatistics& getFrameStatistics() const { return m_frameStatistics; }

private:
    using GeometryHandler = void (kNDLRenderer::*)(kNDLGeometry&, bool);
    using ModelHandler = void (kNDLRenderer::*)(kNDLModel&, bool);

    // Resource T loaded from a NIF buffer through a stream that knows the
    // renderer's textures; null when the buffer or the object refuses.
    template <class T>
    T* createData(const void* data, unsigned long size, kABCHeap& heap, const kTokenPath& path);
    void queueGeometry(kNDLGeometry& geometry, bool flag);
    void queueModel(kNDLModel& model, bool flag);
    // The geometry alone or with its batch; applyConstants: its lights'
    // shadow constants first.
    void drawGeometry(kNDLGeometry& geometry, bool applyConstants = true);
    void renderProjectedShadowGeometry(kNDLGeometry& geometry, bool flag);
    void renderProjectedShadowModel(kNDLModel& model, bool flag);
    void applyProjectedShadowGeometry(kNDLGeometry& geometry, bool flag);
    void applyProjectedShadowModel(kNDLModel& model, bool flag);
    // Called at the end of the frame and whenever geometry or a model goes.
    void removeProjectedShadowsFromAllReceivers();
    void setCamera(const kCameraParams& camera, bool swapLeftRight);
    static void swapProperties(NiPropertyPtr* list, int count, NiPropertyState* state);
    void makeFullscreenQuad();
    // Begins target with the clear mode unless it is already in use (then
    // only clears); a null target only ends the one in use.
    void setRenderTarget(NiRenderTargetGroup* target, unsigned int clearMode);
    // Counts a drawn geometry and, when it heads a batch, its members.
    void countDraw(const kNDLGeometry& geometry);
    void publishStatistics() const;

    NiPointer<kNDLPlatformRenderer> m_platformRenderer;
    NiScreenElementsPtr m_fullscreenQuad;
    NiTexturingPropertyPtr m_quadTexturing;
    NiAlphaPropertyPtr m_quadAlpha;
    NiTexturingPropertyPtr m_blurTexturing;
    tPlatformAnswers m_answers;
    kNDLTexturePalettePtr m_texturePalette;
    kNDLPropertyPool m_propertyPool;
    kNDLRenderQueue m_renderQueue;
    bool m_clearedThisFrame = false;
    bool m_bloomCaptured = false;
    kCameraParams m_camera;
    // What queued geometry is drawn with (the platform's standard or
    // shadow-capture material).
    NiMaterial* m_currentMaterial = nullptr;
    GeometryHandler m_geometryHandler = nullptr;
    ModelHandler m_modelHandler = nullptr;
    bool m_inFrame = false;
    bool m_inRender = false;
    bool m_savedInFrame = false;
    bool m_savedInRender = false;
    unsigned long m_renderFlags = 0;
    std::int32_t m_suspendCount = 0;
    kNDLDebug m_debug;

    unsigned long m_clearFlags = 0;
    unsigned long m_givenRenderFlags = 0;
    unsigned int m_lastClearMode = 0;
    int m_lightingMode = 0;
    bool m_bloomedTarget = false;
    bool m_swapLeftRight = false;
    kFrustum m_viewFrustum;
    NiFrustum m_projection;
    NiRect<float> m_viewport;
    ktArray<tDraw> m_drawLog;
    ktArray<tShadowed> m_shadowedGeometries;
    kABCShadow* m_currentProjectedShadow = nullptr;
    kColour m_shadowColour;
    float* m_shadowMatrix = nullptr;
    std::int32_t m_lastGlowCount = 0;
    std::uint32_t m_presentedFrames = 0;
    bool m_vsync = true;
    ktArray<tTextLine> m_frameText;
    ktArray<tTextLine> m_lastFrameText;
    tDrawStatistics m_frameStatistics;
};
