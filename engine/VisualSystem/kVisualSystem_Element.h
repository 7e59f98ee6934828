#pragma once
// kVisualElement: a static drawable object of a world. For each distance
// ring it loads the geometry assets the setup names and keeps each with the
// placement of its own path (a path whose request the asset system refused
// is left out together with its placement). Visual elements replicate.
#include <cstdint>

#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/Math/kMath_Transform.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/VisualSystem/kVisualSystem_Setup.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kABCGeometryData;
class kAssetGeometry;
class kSink;
class kTokenPath;

class kVisualElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t CURRENT_REVISION = 4;
    static constexpr std::int32_t MINIMUM_REVISION = 3;
    static constexpr unsigned char REPLICATION_MESSAGE = 5;
    // Visible, lit, shadow caster, reserved 0x10, unticked, shadow receiver
    // and occlusion culling.
    static constexpr std::uint32_t INSTANCE_PROPERTIES = 0x1821E;

    // One loaded geometry asset of a ring with the placement of its path.
    struct tPlacedGeometry
    {
        kAssetGeometry* asset = nullptr;
        kTransform transform;
    };
    using tRing = ktArray<tPlacedGeometry>;

    kVisualElement() = default;
    explicit kVisualElement(kWorldComponent& component) : kElement(component) {}
    ~kVisualElement() override;

    // Copies the setup and marks the element loaded.
    void loadElement(const kVisualSetup& setup);
    const kVisualSetup& getSetup() const { return m_setup; }

    bool isRingValid(std::int32_t ring) const { return ring >= 0 && ring < m_setup.m_rings.getCount(); }
    // Of the ring's loaded geometry (0 / null for a ring or index outside it).
    std::int32_t getGeometryCount(std::int32_t ring) const;
    kABCGeometryData* getGeometryData(std::int32_t ring, std::int32_t index) const;
    const kTransform* getGeometryTransform(std::int32_t ring, std::int32_t index) const;

    kInstance* createInstance(const kTransform& transform) override;
    bool isReplicable() const override { return true; }
    // Message kind 5, the id, the owning system's name, then the setup.
    bool generateReplicationMessage(kSink& sink, std::uint16_t id) const override;

    // Requests every ring's geometry (ASSETS_LOADING).
    std::uint32_t onAssetLoad() override;
    // LOAD_FAILED at the first failed asset, 0 (still loading) at the first
    // one not loaded, else ASSETS_LOADED.
    std::uint32_t onAssetUpdateLoad() override;
    void onAssetUnload() override { releaseAssets(); }
    // Gives every geometry asset back and empties the rings.
    void releaseAssets();

    // "kElement", then "kVisualElement" 4 with "VisualSetup"; revision 3
    // follows it with a "MemoryGroup" that is read and dropped.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

protected:
    // Where the element's geometry comes from and goes back to (the asset
    // system).
    virtual kAssetGeometry* requestGeometry(const kTokenPath& path);
    virtual void returnGeometry(kAssetGeometry& asset);

private:
    kVisualSetup m_setup;
    ktArray<tRing> m_geometry;
};

void registerFactory_kVisualElement();
