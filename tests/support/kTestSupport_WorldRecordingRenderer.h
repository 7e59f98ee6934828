/*
 * Implements the renderer interface for geometry, lights and shadows with small record objects
 * that tests can inspect. A create call puts a new record in one of the renderer's vectors and
 * returns a plain pointer to it; the matching destroy call removes and deletes it, so what is left
 * in the vectors is what the world code still holds. Geometry data, geometries and lights draw
 * their ids from one counter, and log lines name them by id. Lights write to the renderer's log
 * through a reference. The scope class at the end connects the renderer to the facade.
 */
#pragma once
// A world-side renderer that draws nothing and remembers what it was asked: the
// objects it made and still holds, what each light lights, where lights and
// geometry were placed, and a log of the calls that matter to world code.
// Whether it supports shadow maps and projected shadows is the test's
// choice. Install it with the facade's exchange (RecordingRendererScope).
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"

namespace rectest
{
class RecordingRenderer;

// Models the update lock as one flag: updateLock succeeds only while it is clear, and unlock only
// while it is set. A run of updateLock, updateLock, unlock, unlock returns true, false, true,
// false and leaves unlocks at 1.
struct RecGeometryData : kABCGeometryData
{
    explicit RecGeometryData(int n) : id(n) {}
    int id;
    // Shows only that generate was called; the description is ignored and the buffers stay as they
    // were.
    bool generated = false;
    bool locked = false;
    int unlocks = 0;
    // The getters hand out these buffers whether or not the lock is held, so a test that cares
    // about locking checks locked and unlocks.
    ktBuffer<kVectorF3, 64> vertices;
    ktBuffer<kTriangleI3, 64> triangles;
    ktBuffer<kUVCoordF2, 64> uvs;
    ktBuffer<kColour, 64> colours;
    void generate(const kGeometryDataDesc&) override { generated = true; }
    // When the flag is clear, the assignment both sets it and supplies the true that is returned.
    bool updateLock() override { return locked ? false : (locked = true); }
    // Always granted and leaves the flag alone, so it neither blocks updateLock nor counts as a
    // lock for unlock.
    bool renderLock() override { return true; }
    bool unlock(bool) override
    {
        if (!locked)
            return false;
        locked = false;
        ++unlocks;
        return true;
    }
    ktBuffer<kVectorF3, 64>& getVertices() override { return vertices; }
    ktBuffer<kTriangleI3, 64>& getTriangles() override { return triangles; }
    ktBuffer<kUVCoordF2, 64>& getUVs() override { return uvs; }
    ktBuffer<kColour, 64>& getColours() override { return colours; }
};

// Points at its geometry data without owning it, so the data must outlive any use of that pointer.
// Material values, colours and projected shadows are dropped.
struct RecGeometry : kABCGeometry
{
    RecGeometry(int n, const kABCGeometryData& d) : id(n), data(&d) {}
    int id;
    const kABCGeometryData* data;
    kTransform world;
    // Stays 99 until setAlphaLayer is called, so a test can tell a layer set to 0 from one never
    // set.
    unsigned long alphaLayer = 99;
    bool culling = false;
    void setWorldTransform(const kTransform& t) override { world = t; }
    void setValue(keMaterialValue, float) override {}
    void restoreValue(keMaterialValue) override {}
    void setColour(keMaterialColour, const kColour&) override {}
    void restoreColour(keMaterialColour) override {}
    void addProjectedShadow(kABCShadow&) override {}
    void removeProjectedShadow(kABCShadow&) override {}
    void setUseOcclusionCulling(bool on) override { culling = on; }
    void setAlphaLayer(unsigned long layer) override { alphaLayer = layer; }
    float getRadius() const override { return 1.0f; }
};

// Keeps its own copy of the light settings, but only plain pointers to what it lights. Destroying
// a geometry does not take it out of these lists, so removeGeometry has to come first, while the
// geometry can still be read for its id.
struct RecLight : kABCLight
{
    RecLight(int n, const kLight& l, std::vector<std::string>& log) : id(n), light(l), m_log(log) {}
    int id;
    kLight light;
    // Position and direction start at zero and change only through the setters; they are not
    // filled from the settings in light.
    kVectorF3 position{0, 0, 0};
    kVectorF3 direction{0, 0, 0};
    std::vector<kABCGeometry*> geometries;
    std::vector<kABCModel*> models;
    void addGeometry(kABCGeometry& g) override
    {
        // There is no check for duplicates: a geometry added twice is listed twice and logged
        // twice, for example as "light 3 + geometry 2".
        geometries.push_back(&g);
        m_log.push_back("light " + std::to_string(id) + " + geometry " +
                        std::to_string(static_cast<RecGeometry&>(g).id));
    }
    void removeGeometry(kABCGeometry& g) override
    {
        // Takes out every entry for this geometry, so one call undoes two adds. The line is logged
        // even if the geometry was not in the list.
        geometries.erase(std::remove(geometries.begin(), geometries.end(), &g), geometries.end());
        m_log.push_back("light " + std::to_string(id) + " - geometry " +
                        std::to_string(static_cast<RecGeometry&>(g).id));
    }
    // Models are listed but not logged, so their order relative to other calls cannot be seen.
    void addModel(kABCModel& m) override { models.push_back(&m); }
    void removeModel(kABCModel& m) override
    {
        models.erase(std::remove(models.begin(), models.end(), &m), models.end());
    }
    void setPosition(const kVectorF3& p) override { position = p; }
    void setDirection(const kVectorF3& d) override { direction = d; }
    void setStrength(float) override {}
    void setShadow(kABCShadow*) override {}

private:
    std::vector<std::string>& m_log;
};

struct RecShadow : kABCShadow
{
    explicit RecShadow(const kShadow& s) : shadow(s) {}
    kShadow shadow;
};

// The log is declared before the lights, which hold a reference to it, so it is destroyed after
// them.
class RecordingRenderer : public kABCRenderer
{
public:
    // A test sets these before the world code asks. They change only the two supports answers;
    // createShadow and createProjectedShadow make an object either way.
    bool shadows = false;
    bool projectedShadows = false;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecGeometryData>> data;
    std::vector<std::unique_ptr<RecGeometry>> geometries;
    std::vector<std::unique_ptr<RecLight>> lights;
    std::vector<std::unique_ptr<RecShadow>> shadowObjects;
    // Shared by three kinds of object, so data, a geometry on it and a light made in that order
    // get 1, 2 and 3. Shadows take no id, and ids are not reused.
    int nextId = 1;

    // Erases the element whose address is p, which deletes the object; null or an unknown address
    // changes nothing. The comparison is between plain addresses, so it relies on the interface
    // part starting where the record itself starts, which an extra base class placed first would
    // upset.
    template <class T> static void drop(std::vector<std::unique_ptr<T>>& v, const void* p)
    {
        v.erase(std::remove_if(v.begin(), v.end(), [p](const std::unique_ptr<T>& e) { return e.get() == p; }),
                v.end());
    }
    // Counts by position among the lights still alive, not by id, so destroying an earlier light
    // moves the later ones down. Past the end it gives null.
    RecLight* light(std::size_t i) { return i < lights.size() ? lights[i].get() : nullptr; }
    void note(const std::string& s) { log.push_back(s); }

    kABCGeometryData* createGeometryData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        data.push_back(std::make_unique<RecGeometryData>(nextId++));
        note("create data " + std::to_string(data.back()->id));
        return data.back().get();
    }
    void destroyGeometryData(kABCGeometryData* d) override
    {
        // The id is read before drop deletes the object. The pointer must be one that this
        // renderer made and still holds, and the same goes for geometries and lights below.
        note("destroy data " + std::to_string(static_cast<RecGeometryData*>(d)->id));
        drop(data, d);
    }
    kABCModelData* createModelData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        return nullptr;
    }
    void destroyModelData(kABCModelData*) override {}
    kABCMaterialData* createMaterialData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        return nullptr;
    }
    void destroyMaterialData(kABCMaterialData*) override {}
    kABCTextureData* createTextureData(const void*, unsigned long, const kTokenPath&, kABCHeap&) override
    {
        return nullptr;
    }
    void destroyTextureData(kABCTextureData*) override {}
    kABCGeometry* createGeometry(const kABCGeometryData& d, kABCHeap&) override
    {
        // The record stores the address of d, not a copy of the data.
        geometries.push_back(std::make_unique<RecGeometry>(nextId++, d));
        note("create geometry " + std::to_string(geometries.back()->id));
        return geometries.back().get();
    }
    void destroyGeometry(kABCGeometry* g) override
    {
        note("destroy geometry " + std::to_string(static_cast<RecGeometry*>(g)->id));
        drop(geometries, g);
    }
    kABCModel* createModel(const kABCModelData&, kABCHeap&) override { return nullptr; }
    void destroyModel(kABCModel*) override {}
    kABCLight* createLight(const kLight& l, kABCHeap&) override
    {
        lights.push_back(std::make_unique<RecLight>(nextId++, l, log));
        note("create light " + std::to_string(lights.back()->id));
        return lights.back().get();
    }
    void destroyLight(kABCLight* l) override
    {
        note("destroy light " + std::to_string(static_cast<RecLight*>(l)->id));
        drop(lights, l);
    }
    kABCShadow* createShadow(const kShadow& s, kABCHeap&) override
    {
        shadowObjects.push_back(std::make_unique<RecShadow>(s));
        return shadowObjects.back().get();
    }
    void destroyShadow(kABCShadow* s) override { drop(shadowObjects, s); }
    kABCShadow* createProjectedShadow(const kShadow& s, kABCHeap& heap) override
    {
        // Both kinds of shadow share one list, so shadowObjects counts them together. Neither
        // creating nor destroying one is logged.
        return createShadow(s, heap);
    }
    void destroyProjectedShadow(kABCShadow* s) override { destroyShadow(s); }
    kABCScreenTexture* createScreenTexture(const kABCTextureData&, kABCHeap&) override { return nullptr; }
    void destroyScreenTexture(kABCScreenTexture*) override {}

    void startFrame() override {}
    void endFrame() override {}
    void startRender(const kCameraParams&, unsigned long, unsigned long) override {}
    void endRender() override {}
    void setVsync(bool) override {}
    float timeToVBlank() override { return 0.0f; }
    const kCameraParams& getCamera() const override { return m_camera; }
    unsigned getBackBufferWidth() const override { return 640; }
    unsigned getBackBufferHeight() const override { return 480; }
    float getAspectRatio() const override { return 4.0f / 3.0f; }
    void flush() override {}
    void suspendUsage() override {}
    void resumeUsage() override {}

    void renderGeometry(kABCGeometry& g, bool flag) override
    {
        // A true flag adds " inside" to the line, as in "render geometry 2 inside"; a false one
        // adds nothing.
        note("render geometry " + std::to_string(static_cast<RecGeometry&>(g).id) + (flag ? " inside" : ""));
    }
    void renderCustomGeometry(kABCGeometry& g, bool flag) override
    {
        note("render custom " + std::to_string(static_cast<RecGeometry&>(g).id) + (flag ? " inside" : ""));
    }
    void renderModel(kABCModel&, bool) override {}
    void renderScreenTexture(kABCScreenTexture&) override {}
    void renderFog(float depth, const kColour& c, float start, float end) override
    {
        char text[128];
        // Writes depth, then red, green and blue in brackets, then start and end: depth 10 with a
        // mid grey from 1 to 100 gives "fog 10 (0.5 0.5 0.5) 1 100". Alpha is left out.
        std::snprintf(text, sizeof text, "fog %g (%g %g %g) %g %g", depth, c.r, c.g, c.b, start, end);
        note(text);
    }

    void debugLine(const kVectorF3&, const kVectorF3&, const kColour&) override {}
    void debugSphere(const kVectorF3&, float, const kColour&) override {}
    void debugBox(const kVectorF3&, float, const kQuatF4&, const kColour&) override {}
    void debugRectangle(const kVectorF3&, const kVectorF3&, const kQuatF4&, const kColour&) override {}
    void debugDisc(const kVectorF3&, float, float, const kQuatF4&, const kColour&) override {}
    void debugFrustum(const kFrustum&, const kColour&) override {}
    void debugText(const kString&, unsigned long, unsigned long, const kColour&) override {}
    void renderDebug(const kCameraParams&) override {}

    void beginDvdErrorRender() override {}
    void endDvdErrorRender() override {}
    void dvdErrorText(const kString&, unsigned long, unsigned long, const kColour&) override {}
    void renderBloomed(const kBloomParams&) override {}
    bool supportsShadows() const override { return shadows; }
    bool supportsProjectedShadows() const override { return projectedShadows; }

    void startShadowRender(kABCLight&, kShadow::keShadowFace, unsigned long) override {}
    void endShadowRender(kABCLight&, kShadow::keShadowFace) override {}
    void startProjectedShadowRender(kABCShadow&) override {}
    void endProjectedShadowRender() override {}
    void startProjectedShadowApply(kABCShadow&) override {}
    void endProjectedShadowApply() override {}
    void blurShadowedFace(kABCLight&, kShadow::keShadowFace) override {}
    void blurProjectedShadow(kABCShadow&) override {}
    kCameraParams getShadowCamera(kABCLight&, kShadow::keShadowFace) override { return m_camera; }
    kCameraParams getProjectedShadowCamera(kABCShadow&) override { return m_camera; }
    void startCubeFaceCapture(unsigned long, const kCameraParams&, kCameraParams&, unsigned long) override {}
    void endCubeFaceCapture(unsigned long, const char*) override {}

private:
    kCameraParams m_camera;
};

// Installs a recording renderer for the scope's life and puts back what
// was there.
class RecordingRendererScope
{
public:
    // The renderer member is declared before m_old, so it is fully built by the time the facade
    // receives its address.
    RecordingRendererScope() : m_old(kRenderer::exchange(&renderer)) {}
    // The destructor body runs before the members are destroyed, so the facade has let go of the
    // renderer before it disappears. Nested scopes must end in reverse order, or the wrong
    // renderer is put back.
    ~RecordingRendererScope() { kRenderer::exchange(m_old); }
    RecordingRendererScope(const RecordingRendererScope&) = delete;
    RecordingRendererScope& operator=(const RecordingRendererScope&) = delete;

    RecordingRenderer renderer;

private:
    // Held only to be put back; the scope does not own or delete it.
    kABCRenderer* m_old;
};
} // namespace rectest
