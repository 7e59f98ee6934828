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
// textures and capture properties.
//
// Limitations: projected shadows and the standard material do not exist
// yet: their accessors answer null (setupProjectedShadows makes nothing).
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_NDLBloom.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Vector.h"
#include "platform/System/plSystem_Font.h"
#include "platform/Video/plVideo_Interface.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

class NiMaterial;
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
    void setupProjectedShadows() {}
    void freeProjectedShadows() {}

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
    NiMaterial* getStandardMaterial() const { return nullptr; }
    NiMaterial* getGaussBlurMaterial() const { return nullptr; }
    NiMaterial* getBloomBlurMaterial() const { return nullptr; }
    NiMaterial* getBloomRenderMaterial() const { return nullptr; }
    NiTexture* getBloomedFrontBufferTexture() const { return nullptr; }
    void setBloomSpecularColor(const kColour&) {}
    void setBloomGlowColor(const kColour&) {}
    void setGaussBlurConstants(float, float, float, float) {}
    void setBloomBlurConstants(float, float, float, float) {}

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
    void drawString(unsigned long x, unsigned long y, const char* text, unsigned int width,
                    unsigned int height);
    void drawCell(std::int32_t x, std::int32_t y, std::int32_t s, std::int32_t t);
    void drawByType(NiTriBasedGeom* geometry);

    float m_targetAspect = 0.0f;
    kFrustum m_viewFrustum;
    kVectorF3 m_cameraVectors[3];
    pl::OsFontHeader* m_font = nullptr;
    kNDLRendererBasicBloom* m_bloom = nullptr;
};
