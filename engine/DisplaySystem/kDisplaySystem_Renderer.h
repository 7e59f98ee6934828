#pragma once
// The one renderer of the program, reached through the static facade
// kRenderer and used through its interface kABCRenderer.
// Limitations: the renderer behind the facade draws nothing yet (kDisplaySystem_NDLRenderer.h).
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kABCHeap;
class kTokenPath;

// Renderer data made from asset bytes; each is given back to the matching
// destroy operation.
class kABCGeometryData
{
public:
    virtual ~kABCGeometryData() = default;
};
class kABCModelData
{
public:
    virtual ~kABCModelData() = default;
};
class kABCMaterialData
{
public:
    virtual ~kABCMaterialData() = default;
};
class kABCTextureData
{
public:
    virtual ~kABCTextureData() = default;
};

struct kBloomParams
{
    float blurConstant0 = 2.0f;
    float blurConstant1 = 2.0f;
    float blurStepX = 1.0f;
    float blurStepY = 1.0f;
    kColour specularColour = kColour::WHITE;
    kColour glowColour = kColour(0.2f, 0.2f, 0.2f, 1.0f);
};

class kABCRenderer
{
public:
    virtual ~kABCRenderer() = default;

    virtual kABCGeometryData* createGeometryData(const void* data, unsigned long size, const kTokenPath& path,
                                                 kABCHeap& heap) = 0;
    virtual void destroyGeometryData(kABCGeometryData* data) = 0;
    virtual kABCModelData* createModelData(const void* data, unsigned long size, const kTokenPath& path,
                                           kABCHeap& heap) = 0;
    virtual void destroyModelData(kABCModelData* data) = 0;
    virtual kABCMaterialData* createMaterialData(const void* data, unsigned long size, const kTokenPath& path,
                                                 kABCHeap& heap) = 0;
    virtual void destroyMaterialData(kABCMaterialData* data) = 0;
    virtual kABCTextureData* createTextureData(const void* data, unsigned long size, const kTokenPath& path,
                                               kABCHeap& heap) = 0;
    virtual void destroyTextureData(kABCTextureData* data) = 0;

    virtual void startFrame() = 0;
    virtual void endFrame() = 0;
    virtual void startRender(const kCameraParams& camera, unsigned long clearFlags, unsigned long renderFlags) = 0;
    virtual void endRender() = 0;
    virtual void setVsync(bool on) = 0;
    virtual float timeToVBlank() = 0;
    virtual const kCameraParams& getCamera() const = 0;
    virtual unsigned getBackBufferWidth() const = 0;
    virtual unsigned getBackBufferHeight() const = 0;
    virtual float getAspectRatio() const = 0;
    virtual void flush() = 0;
    virtual void suspendUsage() = 0;
    virtual void resumeUsage() = 0;

    virtual void beginDvdErrorRender() = 0;
    virtual void endDvdErrorRender() = 0;
    virtual void dvdErrorText(const kString& text, unsigned long x, unsigned long y, const kColour& colour) = 0;
    virtual void renderBloomed(const kBloomParams& params) = 0;
    // What the hardware can draw; levels read them once when made.
    virtual bool supportsShadows() const { return false; }
    virtual bool supportsProjectedShadows() const { return false; }
};

class kRenderer
{
public:
    // Creates the renderer on heap unless one exists; answers whether one
    // exists afterwards.
    static bool create(kABCHeap& heap);
    static void destroy();
    static kABCRenderer* get() { return m_pRenderer; }
    static bool exists() { return m_pRenderer != nullptr; }

private:
    static kABCRenderer* m_pRenderer;
};

// Tells the renderer that loading work is going on; blocks nest.
class kRendererSuspendBlock
{
public:
    kRendererSuspendBlock()
    {
        if (kABCRenderer* r = kRenderer::get())
            r->suspendUsage();
    }
    ~kRendererSuspendBlock()
    {
        if (kABCRenderer* r = kRenderer::get())
            r->resumeUsage();
    }
    kRendererSuspendBlock(const kRendererSuspendBlock&) = delete;
    kRendererSuspendBlock& operator=(const kRendererSuspendBlock&) = delete;
};

kABCRenderer* createRenderer(kABCHeap& heap);
void destroyRenderer(kABCRenderer* renderer);
