#pragma once
// kGeometryElement and kGeometryInstance: a drawable mesh the game builds
// from vertices and triangles (weapon traces, cloth, test geometry). The
// element loads the setup's textures and makes the geometry data, shared by
// all its instances or, for a dynamic setup, one per instance; each
// instance owns one renderer geometry made from it. Animating code locks
// the instance's data, writes the vertices and unlocks it.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/DisplaySystem/kDisplaySystem_Renderer.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kAssetTexture;

class kGeometryElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();

    static constexpr std::int32_t CURRENT_REVISION = 2;
    static constexpr std::int32_t MINIMUM_REVISION = 1;
    // Visible, lit, shadow caster, reserved 0x10, unticked and occlusion culling.
    static constexpr std::uint32_t INSTANCE_PROPERTIES = 0x1021E;

    kGeometryElement() = default;
    explicit kGeometryElement(kWorldComponent& component) : kElement(component) {}
    ~kGeometryElement() override;

    // Copies the setup and marks the element loaded.
    void loadElement(const kGeometrySetup& setup);
    const kGeometrySetup& getSetup() const { return m_setup; }

    bool isRingValid(std::int32_t ring) const { return ring >= 0 && ring < m_setup.m_rings; }
    kInstance* createInstance(const kTransform& transform) override;

    // Dynamic: new data on every call; otherwise the shared data, made on
    // the first call. Null when the renderer makes none.
    kABCGeometryData* retrieveGeometryData();
    // Dynamic: the data is destroyed; otherwise it stays.
    void returnGeometryData(kABCGeometryData& data);
    kABCGeometryData* getSharedGeometryData() const { return m_shared; }

    // Requests the base, normal and glow textures that are named.
    std::uint32_t onAssetLoad() override;
    std::uint32_t onAssetUpdateLoad() override;
    void onAssetUnload() override { releaseAssets(); }
    // Destroys the shared data and gives the textures back.
    void releaseAssets();

    // "kElement", then "kGeometryElement" 2 with "GeometrySetup"; revision 1
    // follows it with a "MemoryGroup" that is read and dropped.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

protected:
    virtual kAssetTexture* requestTexture(const kTokenPath& path);
    virtual void returnTexture(kAssetTexture& asset);

private:
    kABCGeometryData* createGeometryData();

    kGeometrySetup m_setup;
    kAssetTexture* m_textures[3] = {nullptr, nullptr, nullptr};
    kABCGeometryData* m_shared = nullptr;
};

class kGeometryInstance : public kRenderableInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;

    kGeometryInstance() = default;
    kGeometryInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t mask)
        : kRenderableInstance(element, transform, radius, mask)
    {
    }
    ~kGeometryInstance() override;

    void tick(float) override {}
    void ring(std::int32_t oldRing, std::int32_t newRing) override;
    void onActivate() override;
    void onDeactivate() override { destroyGeometry(); }
    void onTransformModified() override;
    void onPropertyModified() override;
    void render(const kFrustum& frustum, bool inside) override;
    std::uint32_t getGeometryCount() const override { return m_geometry ? 1 : 0; }
    std::uint32_t getModelCount() const override { return 0; }
    kABCGeometry* getGeometry(std::uint32_t) override { return m_geometry; }
    kABCModel* getModel(std::uint32_t) override { return nullptr; }

    void createGeometry();
    void destroyGeometry();
    kABCGeometryData* getGeometryData() const { return m_data; }

    // Editing the mesh: lockGeometry (false without data), write through
    // getVertices, unlockGeometry(true). The last two need data.
    bool lockGeometry() { return m_data && m_data->updateLock(); }
    bool unlockGeometry(bool changed) { return m_data && m_data->unlock(changed); }
    ktBuffer<kVectorF3, 64>& getVertices() { return m_data->getVertices(); }

    // "kInstance", "kRenderableInstance", then an empty "kGeometryInstance";
    // after loading it asks to be occlusion culled.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

private:
    kGeometryElement* geometryElement() const;

    kABCGeometry* m_geometry = nullptr;
    kABCGeometryData* m_data = nullptr;
};

void registerFactory_kGeometryInstance();
