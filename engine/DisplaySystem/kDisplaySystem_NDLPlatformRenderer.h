#pragma once
// The display system's renderer on the console: the scene-graph GX
// renderer with what the NDL renderer needs of the console besides drawing
// scenes: the video mode (chosen from the console's settings and the
// television, then widened to fill the screen's sides), start-up with three
// cleared frames behind a black screen, drawing one queued geometry at a
// time, the capability answers, flushing whole frames, and text in the
// console's system font for the disc-error screen.
//
// Limitations: bloom, projected shadows and the standard material do not
// exist yet: their accessors answer null (setupBasicBloom and
// setupProjectedShadows make nothing).
#include <cstdint>

#include "engine/Math/kMath_Frustum.h"
#include "engine/Math/kMath_Vector.h"
#include "platform/System/plSystem_Font.h"
#include "platform/Video/plVideo_Interface.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"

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
    void setupBasicBloom() {}
    void freeBasicBloom() {}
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
};
