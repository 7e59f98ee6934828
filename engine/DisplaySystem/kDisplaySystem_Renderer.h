#pragma once
// The one renderer of the program, reached through the static facade
// kRenderer and used through its interface kABCRenderer, with the value
// types callers fill in (kBloomParams, kShadow, kScreenRect) and the
// interfaces of the resources the renderer hands out.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_CameraParams.h"
#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/Math/kMath_Colour.h"
#include "engine/Math/kMath_Geometry.h"
#include "engine/Math/kMath_Quaternion.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"

class kABCHeap;
class kToken;
class kTokenPath;
class kFrustum;
class kLight;

// Renderer data made from asset bytes and the drawable things made from it;
// each is given back to the matching destroy operation.
class kABCGeometryData
{
public:
    virtual ~kABCGeometryData() = default;
    // Builds the geometry of an empty object from a description.
    virtual void generate(const kGeometryDataDesc& description) = 0;
    // Rewriting dynamic generated geometry: updateLock, then the get
    // operations hand out staging buffers the caller fills completely, then
    // unlock copies what was handed out into the vertex data. False on
    // misuse (static geometry, locked twice, unlock without lock).
    virtual bool updateLock() = 0;
    virtual bool renderLock() = 0;
    virtual bool unlock(bool recalculateNormals) = 0;
    virtual ktBuffer<kVectorF3, 64>& getVertices() = 0;
    virtual ktBuffer<kTriangleI3, 64>& getTriangles() = 0;
    virtual ktBuffer<kUVCoordF2, 64>& getUVs() = 0;
    virtual ktBuffer<kColour, 64>& getColours() = 0;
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
    // Size in pixels of what the hardware draws.
    virtual unsigned long getWidth() const = 0;
    virtual unsigned long getHeight() const = 0;
};
// Material values and colours of placed geometry and models.
enum keMaterialValue : std::int32_t
{
    // Below 1 the geometry blends.
    MATERIAL_VALUE_ALPHA = 0,
};
enum keMaterialColour : std::int32_t
{
    MATERIAL_COLOUR_AMBIENT = 0,
    MATERIAL_COLOUR_DIFFUSE = 1,
    MATERIAL_COLOUR_SPECULAR = 2,
    MATERIAL_COLOUR_EMISSIVE = 3,
    // The colour glow maps are drawn with.
    MATERIAL_COLOUR_GLOW = 4,
};

class kABCShadow;

class kABCGeometry
{
public:
    virtual ~kABCGeometry() = default;
    virtual void setWorldTransform(const kTransform& transform) = 0;
    // Restoring takes the value or colour back from the geometry's file.
    virtual void setValue(keMaterialValue value, float x) = 0;
    virtual void restoreValue(keMaterialValue value) = 0;
    virtual void setColour(keMaterialColour colour, const kColour& c) = 0;
    virtual void restoreColour(keMaterialColour colour) = 0;
    virtual void addProjectedShadow(kABCShadow& shadow) = 0;
    virtual void removeProjectedShadow(kABCShadow& shadow) = 0;
    virtual void setUseOcclusionCulling(bool on) = 0;
    virtual void setAlphaLayer(unsigned long layer) = 0;
    // Of the shared geometry's bound, whatever this placement.
    virtual float getRadius() const = 0;
};
class kABCModel
{
public:
    virtual ~kABCModel() = default;
    virtual long getGeometryCount() const = 0;
    // Each piece's transform relative to the frame it hangs from.
    virtual void setLocalTransforms(const ktArray<kTransform>& transforms) = 0;
    // Places the pieces for this frame: a skinned piece takes as many bytes
    // of skinBones as its skin has bones, each an index into bones; a rigid
    // piece takes one byte of attachBones, the bone it hangs from.
    virtual void update(const kTransform& world, const ktArray<kTransform>& bones,
                        const unsigned char* skinBones, unsigned long skinBoneCount,
                        const unsigned char* attachBones, unsigned long attachBoneCount) = 0;
    // The index of the group of these pieces (in this order), registered
    // when new; registering regenerates every render state, so earlier
    // material changes are lost.
    virtual unsigned long registerGroup(const ktArray<unsigned long>& pieces) = 0;
    virtual void setValue(keMaterialValue value, float x) = 0;
    virtual void setValue(keMaterialValue value, unsigned long group, float x) = 0;
    virtual void restoreValue(keMaterialValue value) = 0;
    virtual void restoreValue(keMaterialValue value, unsigned long group) = 0;
    virtual void setColour(keMaterialColour colour, const kColour& c) = 0;
    virtual void setColour(keMaterialColour colour, unsigned long group, const kColour& c) = 0;
    virtual void restoreColour(keMaterialColour colour) = 0;
    virtual void restoreColour(keMaterialColour colour, unsigned long group) = 0;
    // type: 0 U translation, 1 V translation, 2 U scale, 3 V scale, 4 rotation.
    virtual void setTextureTransform(unsigned long group, int type, float value) = 0;
    // Maps whose texture's file name contains name show texture instead.
    virtual void swapTexture(const kToken& name, const kABCTextureData* texture) = 0;
    virtual void restoreTexture(const kToken& name) = 0;
    virtual void addProjectedShadow(kABCShadow& shadow) = 0;
    virtual void removeProjectedShadow(kABCShadow& shadow) = 0;
    virtual void setUseOcclusionCulling(bool on) = 0;
    virtual void setAlphaLayer(unsigned long layer) = 0;
};
class kABCLight
{
public:
    virtual ~kABCLight() = default;
    // What a light lights; remove everything before destroying the light.
    virtual void addGeometry(kABCGeometry& geometry) = 0;
    virtual void removeGeometry(kABCGeometry& geometry) = 0;
    virtual void addModel(kABCModel& model) = 0;
    virtual void removeModel(kABCModel& model) = 0;
    virtual void setPosition(const kVectorF3& position) = 0;
    virtual void setDirection(const kVectorF3& direction) = 0;
    virtual void setStrength(float strength) = 0;
    // The shadow the light casts (null for none); not owned.
    virtual void setShadow(kABCShadow* shadow) = 0;
};
class kABCShadow
{
public:
    virtual ~kABCShadow() = default;
    // The light the shadow falls from (set before it is rendered or applied)
    // and the sphere around what casts it; a kind of shadow that does not
    // use one leaves it alone.
    virtual void setLight(kABCLight*) {}
    virtual void setCasterBounds(const kSphere&) {}
    virtual void setFade(float) {}
    virtual void setSplitFrustum(unsigned long, const kFrustum&) {}
};
// One rectangle of a screen texture: its corners on the screen and in the
// texture.
struct kScreenRect
{
    kScreenRect(float x, float y, float width, float height, float u, float v, float uWidth, float vHeight,
                const kColour& c)
        : colour(c), left(x), top(y), right(x + width), bottom(y + height), uLeft(u), vTop(v),
          uRight(u + uWidth), vBottom(v + vHeight)
    {
    }

    kColour colour;
    float left, top, right, bottom;
    float uLeft, vTop, uRight, vBottom;
};

class kABCScreenTexture
{
public:
    virtual ~kABCScreenTexture() = default;
    // Replaces every rectangle; corners are fractions of a 4:3 screen.
    virtual void setRectangles(const ktArray<kScreenRect>& rectangles) = 0;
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

struct kShadow
{
    enum keShadowType : std::int32_t
    {
        // A map split into three parts along the view.
        SHADOW_DIRECTIONAL = 0,
        // A cube map.
        SHADOW_POINT = 1,
        // One square map (also any other value).
        SHADOW_SPOT = 2,
    };
    // Picks map resolution and projected-shadow texture size (0 is the finest).
    enum keShadowQuality : std::int32_t
    {
        QUALITY_HIGH = 0,
        QUALITY_MEDIUM = 1,
        QUALITY_LOW = 2,
    };
    enum keShadowFace : std::int32_t
    {
        FACE_CUBE_0 = 0,
        FACE_CUBE_1 = 1,
        FACE_CUBE_2 = 2,
        FACE_CUBE_3 = 3,
        FACE_CUBE_4 = 4,
        FACE_CUBE_5 = 5,
        FACE_SPLIT_0 = 7,
        FACE_SPLIT_1 = 8,
        FACE_SPLIT_2 = 9,
    };

    kShadow(keShadowType t, keShadowQuality q) : type(t), quality(q) {}

    keShadowType type;
    keShadowQuality quality;
};

// Operations in the order of the interface's table.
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
    virtual kABCGeometry* createGeometry(const kABCGeometryData& data, kABCHeap& heap) = 0;
    virtual void destroyGeometry(kABCGeometry* geometry) = 0;
    virtual kABCModel* createModel(const kABCModelData& data, kABCHeap& heap) = 0;
    virtual void destroyModel(kABCModel* model) = 0;
    virtual kABCLight* createLight(const kLight& light, kABCHeap& heap) = 0;
    virtual void destroyLight(kABCLight* light) = 0;
    virtual kABCShadow* createShadow(const kShadow& shadow, kABCHeap& heap) = 0;
    virtual void destroyShadow(kABCShadow* shadow) = 0;
    virtual kABCShadow* createProjectedShadow(const kShadow& shadow, kABCHeap& heap) = 0;
    virtual void destroyProjectedShadow(kABCShadow* shadow) = 0;
    virtual kABCScreenTexture* createScreenTexture(const kABCTextureData& texture, kABCHeap& heap) = 0;
    virtual void destroyScreenTexture(kABCScreenTexture* texture) = 0;

    virtual void startFrame() = 0;
    virtual void endFrame() = 0;
    virtual void startRender(const kCameraParams& camera, unsigned long clearFlags,
                             unsigned long renderFlags) = 0;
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

    virtual void renderGeometry(kABCGeometry& geometry, bool flag) = 0;
    virtual void renderCustomGeometry(kABCGeometry& geometry, bool flag) = 0;
    virtual void renderModel(kABCModel& model, bool flag) = 0;
    virtual void renderScreenTexture(kABCScreenTexture& texture) = 0;
    virtual void renderFog(float depth, const kColour& colour, float start, float end) = 0;

    virtual void debugLine(const kVectorF3& from, const kVectorF3& to, const kColour& colour) = 0;
    virtual void debugSphere(const kVectorF3& centre, float radius, const kColour& colour) = 0;
    virtual void debugBox(const kVectorF3& centre, float size, const kQuatF4& rotation,
                          const kColour& colour) = 0;
    virtual void debugRectangle(const kVectorF3& centre, const kVectorF3& size, const kQuatF4& rotation,
                                const kColour& colour) = 0;
    virtual void debugDisc(const kVectorF3& centre, float inner, float outer, const kQuatF4& rotation,
                           const kColour& colour) = 0;
    virtual void debugFrustum(const kFrustum& frustum, const kColour& colour) = 0;
    virtual void debugText(const kString& text, unsigned long x, unsigned long y, const kColour& colour) = 0;
    virtual void renderDebug(const kCameraParams& camera) = 0;

    virtual void beginDvdErrorRender() = 0;
    virtual void endDvdErrorRender() = 0;
    virtual void dvdErrorText(const kString& text, unsigned long x, unsigned long y,
                              const kColour& colour) = 0;
    virtual void renderBloomed(const kBloomParams& params) = 0;
    // What the hardware can draw; levels read them once when made.
    virtual bool supportsShadows() const = 0;
    virtual bool supportsProjectedShadows() const = 0;

    virtual void startShadowRender(kABCLight& light, kShadow::keShadowFace face,
                                   unsigned long clearFlags) = 0;
    virtual void endShadowRender(kABCLight& light, kShadow::keShadowFace face) = 0;
    virtual void startProjectedShadowRender(kABCShadow& shadow) = 0;
    virtual void endProjectedShadowRender() = 0;
    virtual void startProjectedShadowApply(kABCShadow& shadow) = 0;
    virtual void endProjectedShadowApply() = 0;
    virtual void blurShadowedFace(kABCLight& light, kShadow::keShadowFace face) = 0;
    virtual void blurProjectedShadow(kABCShadow& shadow) = 0;
    virtual kCameraParams getShadowCamera(kABCLight& light, kShadow::keShadowFace face) = 0;
    virtual kCameraParams getProjectedShadowCamera(kABCShadow& shadow) = 0;
    virtual void startCubeFaceCapture(unsigned long face, const kCameraParams& camera,
                                      kCameraParams& faceCamera, unsigned long clearFlags) = 0;
    virtual void endCubeFaceCapture(unsigned long face, const char* name) = 0;

    // Why the last geometry, model or texture data made from bytes was
    // refused ("" when the renderer gives no cause): the asset system
    // names it in its load message.
    const kString& getLastDataError() const { return m_lastDataError; }

protected:
    kString m_lastDataError;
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
    // Puts a renderer the caller owns in place (a test's recording one) and
    // answers the one it replaced; the caller puts that back before
    // destroying its own, as destroy() is only for renderers create() made.
    static kABCRenderer* exchange(kABCRenderer* renderer)
    {
        kABCRenderer* old = m_pRenderer;
        m_pRenderer = renderer;
        return old;
    }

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
