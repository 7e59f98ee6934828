#pragma once
// The display system's renderer on the console: the scene-graph GX
// renderer with what the NDL renderer needs of the console besides drawing
// scenes: the video mode (chosen from the console's settings and the
// television, then widened to fill the screen's sides), start-up with three
// cleared frames behind a black screen, drawing one queued geometry at a
// time, the capability answers, flushing whole frames, and text in the
// console's system font for the disc-error screen.
//
// It owns the bloom object (made at start-up) and hands out its targets,
// textures and capture properties, and the resources every projected shadow
// shares: the flat caster properties, the stencil texture and the work
// texture of the blur.
//
// This console draws without shader materials: the standard material, the
// blur and bloom materials and the shadow-map hooks answer null or 0 and
// the constant setters do nothing, as the NDL renderer expects of it.
//
// Limitations:
// [ ] shadow maps: the host makes none (setShadowMapResolution only lets it stand in
//     for a platform that has them)
// [ ] a list of projected-shadow properties: a fixed array of five
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Vector.h"
#include "platform/System/plSystem_Font.h"
#include "platform/Video/plVideo_Interface.h"
#include "scenegraph/main/NiMain_Lines.h"
#include "scenegraph/main/NiMain_Material.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

class NiGlobalConstantEntry;
class NiTriBasedGeom;

class kNDLPlatformRenderer : public NiNGCRenderer
{
public:
    kNDLPlatformRenderer();
    ~kNDLPlatformRenderer() override;

    // --- drawing one geometry (its states made current first) ---
    void renderGeometry(NiTriBasedGeom* geometry, bool);
    void beginBatch(NiTriBasedGeom* geometry, bool);
    // With the current states left as they are.
    void batchGeometry(NiTriBasedGeom* geometry);
    void endBatch() {}
    // Line segments in the given states.
    void renderLines(NiLines* lines, NiPropertyState* properties, NiDynamicEffectState* effects);

    // --- answers ---
    unsigned getBackBufferWidth() const { return GetBackbufferWidth(); }
    unsigned getBackBufferHeight() const { return GetBackbufferHeight(); }
    // 16:9 or 4:3 from the console's setting.
    float getAspectRatio() const;
    float getTargetAspect() const { return m_targetAspect; }
    bool supportsShadows() const { return false; }
    bool supportsHardwareShadows() const { return false; }
    bool supportsBlurredShadows() const { return false; }
    bool supportsProjectedShadows() const { return true; }
    bool supportsBlurredProjectedShadows() const { return true; }
    bool supportsBloom() const { return true; }
    bool supportsOcclusionQueries() const { return false; }
    void setVsync(bool) {}
    void suspendUsage() {}
    void resumeUsage() {}
    void setupBasicBloom();
    void freeBasicBloom();
    void setupProjectedShadows();
    void freeProjectedShadows();

    // --- projected shadows ---
    // Side of a shadow texture by quality.
    static constexpr std::uint32_t PROJECTED_SHADOW_RESOLUTION[3] = {128, 64, 32};
    static constexpr int PROJECTED_SHADOW_PROPERTY_COUNT = 5;
    // A square texture for a shadow of the quality (the coarsest for a
    // quality out of range).
    NiRenderedTexture* createProjectedShadowTexture(kShadow::keShadowQuality quality);
    // Null for a null texture.
    NiRenderTargetGroup* createProjectedShadowTarget(NiRenderedTexture* texture);
    // Sets up the shared resources first.
    NiRenderedTexture* getProjectedShadowStencilTexture();
    NiRenderTargetGroup* getProjectedShadowStencilTarget() const { return m_stencilTarget; }
    NiRenderedTexture* getProjectedShadowWorkTexture() const { return m_workTexture; }
    NiRenderTargetGroup* getProjectedShadowWorkTarget() const { return m_workTarget; }
    // Its emissive colour is the colour of the shadow being drawn.
    NiMaterialProperty* getProjectedShadowMaterial() const { return m_projectedShadowMaterial; }
    // Swapped into casters while they are drawn into a shadow texture; null
    // when not set up.
    NiPropertyPtr* getProjectedShadowPropertyList()
    {
        return m_projectedShadowsSetUp ? m_projectedShadowProperties : nullptr;
    }
    // The stencil is drawn once, at the first render pass with this
    // renderer (a renderer made again draws its own).
    bool isStencilDrawn() const { return m_stencilDrawn; }
    void setStencilDrawn() { m_stencilDrawn = true; }

    // Five cleared frames to the display; a frame open at entry is open
    // (a new one) at return.
    void flush();
    // Text over everything in the system font, kept inside a tenth of the
    // target from each side (the colour is not used).
    void renderText(const char* text, unsigned long x, unsigned long y, const NiColor& colour);

    // The display renderer's camera for the target in use (skipped outside
    // a frame or without a target).
    void setCameraData(const NiPoint3& location, const NiPoint3& direction, const NiPoint3& up,
                       const NiPoint3& right, const NiFrustum& frustum, const NiRect<float>& viewport)
    {
        if (IsDrawing())
            Do_SetCameraData(location, direction, up, right, frustum, viewport, 0.0f, 1.0f);
    }

    // --- bloom (null before setupBasicBloom or after freeBasicBloom) ---
    kNDLRendererBasicBloom* getBloom() const { return m_bloom; }
    NiRenderedTexture* getBloomedTexture() const { return m_bloom ? m_bloom->getFullTexture(0) : nullptr; }
    NiRenderedTexture* getBloomCaptureTexture() const
    {
        return m_bloom ? m_bloom->getFullTexture(1) : nullptr;
    }
    NiRenderTargetGroup* getBloomedRenderTarget() const
    {
        return m_bloom ? m_bloom->getFullTarget(0) : nullptr;
    }
    NiRenderTargetGroup* getBloomCaptureTarget() const
    {
        return m_bloom ? m_bloom->getFullTarget(1) : nullptr;
    }
    // There is one quarter-size image: the index is not used.
    NiRenderedTexture* getSmallTexture(long) const { return m_bloom ? m_bloom->getSmallTexture() : nullptr; }
    NiRenderTargetGroup* getSmallTarget(long) const { return m_bloom ? m_bloom->getSmallTarget() : nullptr; }
    NiRenderedTexture* getSmallerTexture(long i) const
    {
        return m_bloom ? m_bloom->getSmallerTexture(static_cast<int>(i)) : nullptr;
    }
    NiRenderTargetGroup* getSmallerTarget(long i) const
    {
        return m_bloom ? m_bloom->getSmallerTarget(static_cast<int>(i)) : nullptr;
    }
    NiPropertyPtr* getBloomCapturePropertyList() const
    {
        return m_bloom ? m_bloom->getCaptureProperties() : nullptr;
    }
    NiMaterialProperty* getBloomCaptureMaterialProperty() const
    {
        return m_bloom ? m_bloom->getCaptureMaterial() : nullptr;
    }
    NiTexturingProperty* getBloomCaptureTexturingProperty() const
    {
        return m_bloom ? m_bloom->getCaptureTexturing() : nullptr;
    }
    // This console has no shader materials or blur constants for bloom.
    NiMaterial* getStandardMaterial() const { return m_standardMaterial; }
    NiMaterial* getGaussBlurMaterial() const { return nullptr; }
    NiMaterial* getBloomBlurMaterial() const { return nullptr; }
    NiMaterial* getBloomRenderMaterial() const { return nullptr; }
    NiTexture* getBloomedFrontBufferTexture() const { return nullptr; }
    void setBloomSpecularColor(const kColour&) {}
    void setBloomGlowColor(const kColour&) {}
    void setGaussBlurConstants(float, float, float, float) {}
    void setBloomBlurConstants(float, float, float, float) {}
    void setBloomMaterialGlowColor(const kColour&) {}

    // --- shadow maps ---
    std::uint32_t getShadowResolution(kShadow::keShadowType, kShadow::keShadowQuality) const
    {
        return m_shadowMapResolution;
    }
    void setShadowMapResolution(std::uint32_t side) { m_shadowMapResolution = side; }
    // The layout of shadow maps: the console has no depth layout, so its
    // maps (when made at all) are 32-bit colour.
    NiTexture::FormatPrefs getShadowFormat() const
    {
        NiTexture::FormatPrefs prefs;
        prefs.m_ePixelLayout = NiTexture::FormatPrefs::TRUE_COLOR_32;
        prefs.m_eAlphaFmt = 0;
        prefs.m_eMipMapped = 1;
        return prefs;
    }
    NiDepthStencilBuffer* getShadowDepthStencil(kShadow::keShadowType, kShadow::keShadowQuality) const
    {
        return nullptr;
    }
    NiMaterial* getShadowCaptureMaterial(kShadow::keShadowType, bool) const { return nullptr; }
    NiMaterial* getShadowGaussBlurMaterial(kShadow::keShadowFace) const { return nullptr; }
    NiMaterial* getShadowGaussBlur2DMaterial() const { return nullptr; }
    NiGlobalConstantEntry* getShadowBiasEntry() const { return nullptr; }
    NiGlobalConstantEntry* getShadowSlopeBiasEntry() const { return nullptr; }
    void getNativeShadowMatrix(float*) {}
    void createHardwareShadowBuffer(std::uint32_t, NiTexturePtr&, NiRenderTargetGroupPtr&) {}
    void setShadowGaussBlurConstants(kShadow::keShadowFace, float, int, float) {}
    void setShadowGaussBlur2DConstants(float, int, float) {}
    void setShadowSplitDistance(int, float) {}
    void prepareShadowRender(const kVectorF3&, const kVectorF3&) {}
    void linearizeProjectionMatrix(float) {}
    void startRenderOcclusionQueries() {}
    void endRenderOcclusionQueries() {}
    void generateOcclusionQueries(const kVectorF3&, bool) {}
    void retrieveOcclusionQueries() {}
    void endFrameOcclusionQueries() {}

    const pl::OsFontHeader* getFont() const { return m_font; }
    kFrustum& getViewFrustum() { return m_viewFrustum; }

    // --- the video mode ---
    // The mode for the console's settings and television (null for an
    // unknown television format); timingTest: a progressive mode whose
    // timing must be measured first.
    static const pl::GxRenderMode* chooseRenderMode(bool& timingTest);
    static const pl::GxRenderMode* getInterlacedGXRenderMode(bool& timingTest);
    // Moves the picture up to 15 pixels left and widens it twice that.
    static void widenRenderMode(pl::GxRenderMode& mode);
    static pl::GxRenderMode s_horizStretchedGXRenderMode;

private:
    // Begins a frame if none is open, clears the back buffer and shows it.
    void clearedFrame();
    // Lines wrap at the right margin before a character that would cross
    // it, wherever that falls in a word.
    void drawString(unsigned long x, unsigned long y, const char* text, unsigned int width,
                    unsigned int height);
    void drawCell(std::int32_t x, std::int32_t y, std::int32_t s, std::int32_t t);
    void drawByType(NiTriBasedGeom* geometry);
    // The format of shadow and stencil textures: as deep as the screen.
    NiTexture::FormatPrefs projectedShadowFormat();

    float m_targetAspect = 0.0f;
    kFrustum m_viewFrustum;
    kVectorF3 m_cameraVectors[3];
    pl::OsFontHeader* m_font = nullptr;
    kNDLRendererBasicBloom* m_bloom = nullptr;
    NiMaterialPtr m_standardMaterial;
    bool m_projectedShadowsSetUp = false;
    bool m_stencilDrawn = false;
    NiMaterialPropertyPtr m_projectedShadowMaterial;
    NiPropertyPtr m_projectedShadowProperties[PROJECTED_SHADOW_PROPERTY_COUNT];
    NiRenderedTexturePtr m_stencilTexture;
    NiRenderTargetGroupPtr m_stencilTarget;
    NiRenderedTexturePtr m_workTexture;
    NiRenderTargetGroupPtr m_workTarget;
    std::uint32_t m_shadowMapResolution = 0;
};
