#pragma once
// kVisualInstance: one placed copy of a visual element. It holds renderer
// geometry for its ring exactly while it is active in a ring the element
// has; moving between rings that use the same geometry data keeps the
// geometry it has. kGeometryInstance (with kGeometryElement) is the same for
// a mesh the game builds from vertices: one renderer geometry made from the
// element's geometry data, shared or the instance's own when dynamic.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/WorldSystem/kWorldSystem_Instance.h"

class kABCGeometry;
class kABCGeometryData;
class kVisualElement;

class kVisualInstance : public kRenderableInstance
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 1;

    kVisualInstance() = default;
    kVisualInstance(kElement& element, const kTransform& transform, float radius, std::uint32_t mask)
        : kRenderableInstance(element, transform, radius, mask)
    {
    }
    ~kVisualInstance() override;

    // Active in a ring the element has, inactive elsewhere; geometry for
    // the new ring at once when already active.
    void ring(std::int32_t oldRing, std::int32_t newRing) override;
    void onActivate() override { createGeometry(); }
    void onDeactivate() override { destroyGeometry(); }
    void onTransformModified() override;
    void onPropertyModified() override;
    void render(const kFrustum& frustum, bool inside) override;
    std::uint32_t getGeometryCount() const override
    {
        return static_cast<std::uint32_t>(m_geometries.getCount());
    }
    std::uint32_t getModelCount() const override { return 0; }
    kABCGeometry* getGeometry(std::uint32_t i) override;
    kABCModel* getModel(std::uint32_t) override { return nullptr; }

    std::int32_t getWantedRing() const { return m_wantedRing; }
    std::int32_t getBuiltRing() const { return m_builtRing; }
    // Whether the built geometry no longer fits the wanted ring.
    bool needsUpdating() const;
    void createGeometry();
    void destroyGeometry();

    // "kInstance", "kRenderableInstance", then an empty "kVisualInstance";
    // after loading it asks to receive shadows and be occlusion culled.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

private:
    kVisualElement* visualElement() const;

    std::int32_t m_wantedRing = -1;
    std::int32_t m_builtRing = -1;
    ktArray<kABCGeometry*> m_geometries;
    // For each geometry, its index in the ring's list: a geometry left out
    // moves the later ones down in m_geometries, not in the ring.
    ktArray<std::int32_t> m_sources;
};

void registerFactory_kVisualInstance();
