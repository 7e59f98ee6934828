#pragma once
// The display renderer. On this host it keeps the frame and view state that
// its callers rely on (which frame and pass are open, the current camera,
// suspension, the disc-error frames and their text) and presents each frame
// through the graphics processor's copy into its external frame buffer; the
// scene-graph drawing joins it with the scene-graph renderer.
//
// Limitations: draws nothing yet (no scene-graph drawing, batching, shadows,
// cube maps or bloom), so a presented frame holds only the clear colour.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class kNDLRenderer : public kABCRenderer, public kPooledObject
{
public:
    // heap: where the external frame buffer is taken from (at the first
    // frame; without it frames are presented without a picture).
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

    void startFrame() override;
    void endFrame() override;
    void startRender(const kCameraParams& camera, unsigned long clearFlags, unsigned long renderFlags) override;
    void endRender() override;
    void setVsync(bool on) override { m_vsync = on; }
    float timeToVBlank() override { return 0.0f; }
    const kCameraParams& getCamera() const override { return m_camera; }
    unsigned getBackBufferWidth() const override { return 640; }
    unsigned getBackBufferHeight() const override { return 480; }
    float getAspectRatio() const override;
    void flush() override {}
    void suspendUsage() override { ++m_suspendCount; }
    void resumeUsage() override
    {
        if (m_suspendCount > 0)
            --m_suspendCount;
    }

    void beginDvdErrorRender() override;
    void endDvdErrorRender() override;
    void dvdErrorText(const kString& text, unsigned long x, unsigned long y, const kColour& colour) override;
    void renderBloomed(const kBloomParams& params) override;

    // What a frame showed, for the host and its tests.
    struct tTextLine
    {
        kString text;
        unsigned long x, y;
        kColour colour;
    };
    std::uint32_t getPresentedFrames() const { return m_presentedFrames; }
    bool isFrameOpen() const { return m_frameOpen; }
    bool isRenderOpen() const { return m_renderOpen; }
    std::int32_t getSuspendCount() const { return m_suspendCount; }
    bool getVsync() const { return m_vsync; }
    unsigned long getLastClearFlags() const { return m_clearFlags; }
    unsigned long getLastRenderFlags() const { return m_renderFlags; }
    // The text lines of the last presented frame.
    const ktArray<tTextLine>& getLastFrameText() const { return m_lastFrameText; }

private:
    kCameraParams m_camera;
    unsigned long m_clearFlags = 0;
    unsigned long m_renderFlags = 0;
    std::uint32_t m_presentedFrames = 0;
    std::int32_t m_suspendCount = 0;
    bool m_frameOpen = false;
    bool m_renderOpen = false;
    bool m_vsync = true;
    // State saved by beginDvdErrorRender.
    bool m_dvdHadFrame = false;
    bool m_dvdHadRender = false;
    ktArray<tTextLine> m_frameText;
    ktArray<tTextLine> m_lastFrameText;
    kABCHeap* m_heap = nullptr;
    void* m_frameBuffer = nullptr;
};
