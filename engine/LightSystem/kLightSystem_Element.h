#pragma once
// kLightElement: the shared description of a light of a world (the
// renderer's kLight, whether it casts shadows, how its reach is tracked),
// and the seed that replicates it. A light has no assets: it is complete the
// moment it is loaded.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/Foundation/kFoundation_Factory.h"
#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "engine/WorldSystem/kWorldSystem_Element.h"

class kSink;

// How a light finds the instances it reaches.
enum keLightUpdateMode : std::int32_t
{
    // Collected once when the light is added; instances re-tested when they activate or move.
    LIGHT_UPDATE_STATIC = 0,
    // A pebble task tracks the reach continuously.
    LIGHT_UPDATE_DYNAMIC = 1,
    // As dynamic, its task started with the immediate variant.
    LIGHT_UPDATE_DYNAMIC_IMMEDIATE = 2,
};

// The payload of a light element's replication message, in sink order.
struct kLightElementSeed
{
    std::uint16_t id = 0;
    kString systemName;
    kLight light;
    bool castsShadows = false;
    keLightUpdateMode mode = LIGHT_UPDATE_STATIC;

    // Writes or reads the fields in order; false when the sink went bad.
    bool sink(kSink& sink);
};

class kLightElement : public kElement
{
    TESSAN_DECLARE_TYPEINFO();
    TESSAN_DECLARE_FACTORY();

    static constexpr std::int32_t LIGHT_REVISION = 1;
    static constexpr unsigned char REPLICATION_MESSAGE = 3;
    // Light instances are neither visible, lit nor casters, and never ticked.
    static constexpr std::uint32_t INSTANCE_PROPERTIES = 0x200;

    // For loading: the archive names the component.
    kLightElement() = default;
    explicit kLightElement(kWorldComponent& component) : kElement(component) {}
    ~kLightElement() override = default;

    void loadElement(const kLight& light, bool castsShadows, keLightUpdateMode mode);
    // A new instance with the light's radius; null when it cannot be allocated.
    kInstance* createInstance(const kTransform& transform) override;
    bool isReplicable() const override { return true; }
    // Message kind 3, then the seed.
    bool generateReplicationMessage(kSink& sink, std::uint16_t id) const override;

    // "kElement", then "kLightElement": "Light", "Shadows", "Mode". A light
    // type outside 0..3 or an update mode outside 0..2 fails the load.
    virtual void scribecall_transcribe(kScribe& scribe);
    void scribecall_onPostLoad(kScribe& scribe) override;

    const kLight& getLight() const { return m_light; }
    bool castsShadows() const { return m_castsShadows; }
    keLightUpdateMode getUpdateMode() const { return m_mode; }

private:
    kLight m_light;
    bool m_castsShadows = false;
    keLightUpdateMode m_mode = LIGHT_UPDATE_STATIC;
};

// The "Light" record of a world file (with the unused "Direction" written as
// zeros and dropped on reading).
void transcribeLight(kScribe& scribe, kLight& light);

void registerFactory_kLightElement();
