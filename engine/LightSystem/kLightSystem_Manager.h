#pragma once
// Which light reaches which renderable instance. kLightView turns a world's
// committed transactions into registry calls; kLightManager, a time-sliced
// task, does the geometry: a static light collects the instances in reach
// once (kLightCollector, a world query) and instances that activate or move
// are re-tested against every static light from a queue; a dynamic light
// runs a kLightTask, a pebble task whose one ring is the light's reach.
// Only lit (PROPERTY_LIT) renderable instances take part.
#include <cstdint>

#include "engine/Math/kMath_Geometry.h"
#include "engine/StandardLibrary/kStandardLibrary_HashMap.h"
#include "engine/StandardLibrary/kStandardLibrary_LinkedList.h"
#include "engine/TaskSystem/kTaskSystem_ManagedTask.h"
#include "engine/LightSystem/kLightSystem_Registry.h"
#include "engine/WorldSystem/kWorldSystem_PebbleTask.h"
#include "engine/WorldSystem/kWorldSystem_SceneDatabase.h"

class kLightInstance;
class kRenderableInstance;
class kWorld;

// The sphere a light reaches: its position, its radius times its scale.
kSphere lightReachOf(const kInstance& light);
// A lit, renderable instance.
bool isLightable(const kInstance& instance);

class kLightView : public kABCSceneView, public kPooledObject
{
public:
    explicit kLightView(kLightRegistry& registry) : m_registry(registry) {}
    void onTransaction(const kTransaction& transaction) override;
    const char* taskName() const { return "kLightView"; }

private:
    kLightRegistry& m_registry;
};

class kLightCollector : public kABCSpatialQuery
{
public:
    kLightCollector(kLightRegistry& registry, kLightInstance& light);
    keOverlap intersects(const kSphere& sphere) const override;
    bool maskInstance(const kInstance& instance) const override { return isLightable(instance); }
    void onInstanceSelect(kInstance& instance, keOverlap overlap) override;

private:
    kLightRegistry& m_registry;
    kLightInstance& m_light;
    kSphere m_sphere;
};

class kLightTask : public kPebbleTask
{
public:
    kLightTask(kWorld& world, kLightRegistry& registry, kLightInstance& light);
    const char* taskName() const override { return "kLightTask"; }
    void setPosition(const kVectorF3& position, float radius);
    bool maskInstance(const kInstance& instance) const override { return isLightable(instance); }
    void onInstanceUpdate(kInstance& instance, std::int32_t oldRing, std::int32_t newRing) override;
    void onInstanceRemove(kInstance& instance, std::int32_t oldRing) override;

private:
    kLightInstance& m_light;
    kLightRegistry& m_registry;
};

class kLightManager : public kManagedTask, public kABCRegistryView
{
public:
    static constexpr std::int32_t TASK_PRIORITY = 4;

    kLightManager(kWorld& world, kLightRegistry& registry) : m_world(world), m_registry(registry) {}
    ~kLightManager() override;
    const char* taskName() const override { return "kLightManager"; }
    void onReset() override {}
    void onSetupStages() override;

    void onLightAddition(kLightInstance& light) override;
    void onLightRemoval(kLightInstance& light) override;
    void onLightUpdate(kLightInstance& light) override;
    void onInstanceActivation(kRenderableInstance& instance) override { queueInstance(instance); }
    void onInstanceRemoval(kRenderableInstance& instance) override;
    void onInstanceUpdate(kRenderableInstance& instance) override { queueInstance(instance); }

    // Queues the instance for a re-test unless it waits already.
    void queueInstance(kRenderableInstance& instance);
    // The one stage: re-tests queued instances against every static light
    // until the slice is up (STAGE_AGAIN) or the queue is empty (STAGE_YIELD).
    eStageResult processInstances();

    std::int32_t getQueuedCount() const { return m_queue.getCount(); }
    bool isStatic(kLightInstance& light) const { return m_staticLights.exists(&light); }
    kLightTask* getLightTask(kLightInstance& light);

private:
    // A static light with its reach as last reported (at its addition and
    // every update), kept apart from the set so that re-testing walks one
    // array; the set's order (the newest light first) is the array's from
    // its end.
    struct tStaticReach
    {
        kLightInstance* light;
        kSphere reach;
    };

    kWorld& m_world;
    kLightRegistry& m_registry;
    ktHashMap<kLightInstance*, kEmptyType, 1, 31, 32> m_staticLights;
    ktArray<tStaticReach> m_staticReaches;
    ktHashMap<kLightInstance*, kLightTask*, 0, 31, 32> m_lightTasks;
    ktHashMap<kRenderableInstance*, kEmptyType, 0, 31, 32> m_queued;
    ktLinkedList<kRenderableInstance*> m_queue;
};
