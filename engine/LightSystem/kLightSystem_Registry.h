#pragma once
// The light registry of a world: which lights reach which renderable
// instances, both ways, and the one place where that changes. Each instance
// takes at most a fixed number of lights of each kind (process-wide limits);
// a full instance keeps the lights of strongest influence at its position.
// The registry keeps the renderer's light-to-geometry attachments in step
// through the light instances and tells its views of every change.
#include <cstdint>

#include "engine/DisplaySystem/kDisplaySystem_GeometrySetup.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/Math/kMath_Vector.h"
#include "engine/MemorySystem/kMemorySystem_PooledObject.h"
#include "engine/StandardLibrary/kStandardLibrary_Array.h"
#include "engine/StandardLibrary/kStandardLibrary_ArrayMap.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"

class kLightInstance;
class kRenderableInstance;

// The value stored under key, or null; never inserts (a map's get does).
template <class MAP, class K> auto* findValue(MAP& map, const K& key)
{
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->data();
}

// What the registry reports. The light manager and the shadow manager
// listen; the defaults ignore what a view does not need.
class kABCRegistryView
{
public:
    virtual ~kABCRegistryView() = default;
    virtual void onLightAddition(kLightInstance& light) = 0;
    virtual void onLightRemoval(kLightInstance& light) = 0;
    virtual void onLightUpdate(kLightInstance&) {}
    virtual void onInstanceActivation(kRenderableInstance& instance) = 0;
    // The instance got its first light (a collection was made for it).
    virtual void onInstanceAddition(kRenderableInstance&) {}
    // The instance lost its last light, or left the registry.
    virtual void onInstanceRemoval(kRenderableInstance& instance) = 0;
    virtual void onInstanceUpdate(kRenderableInstance& instance) = 0;
    virtual void onInstanceToLightAddition(kLightInstance&, kRenderableInstance&) {}
    virtual void onInstanceFromLightRemoval(kLightInstance&, kRenderableInstance&) {}
};

// A light as the key of a light set: it stands for the light itself (a
// pointer), and orders lights by the order they were made in, not by
// their addresses, which change with the heap's layout.
class kLightSetKey
{
public:
    kLightSetKey(kLightInstance* light) : m_light(light) {}
    operator kLightInstance*() const { return m_light; }
    kLightInstance* operator->() const { return m_light; }
    bool operator<(const kLightSetKey& other) const
    {
        return m_light->getCreationOrder() < other.m_light->getCreationOrder();
    }

private:
    kLightInstance* m_light;
};

// The lights of one instance, kept in the order the lights were made in,
// with a count per kind.
class kLightCollection
{
public:
    using tLightSet = ktArrayMap<kLightSetKey, kEmptyType>;

    // Per kind (indexed by light type; spot lights count as point lights,
    // index 3 is unused): at most this many lights per instance.
    static std::int8_t MAX_LIGHTS[4];

    static void setMaximumLightCount(kLight::keLightType type, std::int32_t count);
    // The kind a light counts under.
    static std::int32_t kindOf(kLight::keLightType type)
    {
        return type == kLight::LIGHT_SPOT ? static_cast<std::int32_t>(kLight::LIGHT_POINT) : type;
    }

    // The light itself when it was taken in with room to spare; the light
    // it evicted when the kind was full and it was at least as strong as
    // the weakest (the first of equal weakest in set order); null when it
    // was refused.
    kLightInstance* addLight(const kRenderableInstance& instance, kLightInstance& light);
    // Takes the light out; false when it was not in.
    bool removeLight(kLightInstance& light);
    bool hasLight(kLightInstance& light) const { return m_lights.exists(&light); }
    // A one-word filter of the lights held (no bit: certainly not held), so
    // that a test against many lights seldom searches the set.
    static std::uint64_t filterBit(const kLightInstance* light)
    {
        return std::uint64_t(1) << ((reinterpret_cast<std::uintptr_t>(light) >> 6) & 63);
    }
    // Whether addLight would refuse the light: its kind is full and it is
    // weaker at position than the weakest held light of that kind.
    // weakest caches that influence per kind for one position (NaN: not
    // worked out yet); it holds while the set does not change.
    bool wouldRefuse(const kLightInstance& light, const kVectorF3& position, float (&weakest)[4]) const;
    static std::uint64_t filterOf(const kLightCollection* lights)
    {
        std::uint64_t bits = 0;
        if (lights)
            for (const auto& entry : lights->m_lights)
                bits |= filterBit(entry.key());
        return bits;
    }
    bool isEmpty() const { return m_lights.isEmpty(); }
    const tLightSet& getLights() const { return m_lights; }
    std::int32_t getCount(std::int32_t kind) const { return m_counts[kind]; }

    // How strongly the light reaches position, for ranking only: the sum of
    // the ambient and (but for ambient lights) diffuse colours times the
    // strength; point and spot lights divided by their attenuation at the
    // distance (0 where it is not positive); spot lights times the cone
    // factor. A light type outside 0..3 has no influence.
    static float getLightInfluence(const kLightInstance& light, const kVectorF3& position);
    static float getLightInfluence(const kLight& light, const kVectorF3& lightPosition, const kVectorF3& axis,
                                   const kVectorF3& position);

private:
    tLightSet m_lights;
    std::int8_t m_counts[4] = {0, 0, 0, 0};
};

// The instances one light reaches.
class kInstanceCollection
{
public:
    using tInstanceSet = ktHashMap<kRenderableInstance*, kEmptyType, 1, 61, 32>;

    tInstanceSet& getInstances() { return m_instances; }
    const tInstanceSet& getInstances() const { return m_instances; }

private:
    tInstanceSet m_instances;
};

class kLightRegistry : public kPooledObject
{
public:
    struct kInstanceLightPair
    {
        kRenderableInstance* instance;
        kLightInstance* light;
    };
    using tInstanceMap = ktHashMap<kRenderableInstance*, kLightCollection, 1, 239, 128>;
    using tLightMap = ktHashMap<kLightInstance*, kInstanceCollection, 0, 31, 32>;

    kLightRegistry() = default;
    kLightRegistry(const kLightRegistry&) = delete;
    kLightRegistry& operator=(const kLightRegistry&) = delete;
    ~kLightRegistry();

    void addView(kABCRegistryView& view) { m_views.add(&view); }
    void removeView(kABCRegistryView& view) { m_views.del(&view); }

    void addLight(kLightInstance& light);
    // Detaches the light from every instance, then lets it go; nothing for
    // a light the registry does not hold.
    void removeLight(kLightInstance& light);
    void updateLight(kLightInstance& light);
    void activateInstance(kRenderableInstance& instance);
    void updateInstance(kRenderableInstance& instance);
    // Detaches every light of the instance; the instance removal is
    // reported in every case.
    void removeInstance(kRenderableInstance& instance);
    // Offers the pair under the limits (see kLightCollection::addLight).
    void addInstanceToLight(kLightInstance& light, kRenderableInstance& instance);
    void removeInstanceFromLight(kLightInstance& light, kRenderableInstance& instance);

    kInstanceCollection* getInstanceCollection(kLightInstance& light)
    {
        return findValue(m_lightMap, &light);
    }
    const kLightCollection::tLightSet* getLightCollection(kRenderableInstance& instance);
    const kLightCollection* findLightCollection(kRenderableInstance& instance)
    {
        return findValue(m_instanceMap, &instance);
    }
    bool hasLight(kLightInstance& light) const { return m_lightMap.exists(&light); }

    // Detaches every attached pair and offers them again under the current
    // limits.
    void recalculateLights();

    const tInstanceMap& getInstanceMap() const { return m_instanceMap; }
    const tLightMap& getLightMap() const { return m_lightMap; }

private:
    void notifyInstanceFromLightRemoval(kLightInstance& light, kRenderableInstance& instance);
    void notifyInstanceRemoval(kRenderableInstance& instance);

    tInstanceMap m_instanceMap;
    tLightMap m_lightMap;
    ktArray<kABCRegistryView*> m_views;
};
