/*
 * Decides which lights are offered to which renderable instances and reports the results to the
 * registry. Committed transactions enter through the view, and the registry's calls then reach the
 * manager. Static lights gather their instances with one world query and are afterwards tested
 * against a queue of changed instances, while dynamic lights each get a pebble task that reports
 * arrivals and departures. The queue and the tables hold plain pointers, so the removal calls must
 * come before a light or instance is destroyed.
 */
#include "engine/LightSystem/kLightSystem_Manager.h"

#include <cmath>
#include <limits>

#include "engine/LightSystem/kLightSystem_Heap.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

kSphere lightReachOf(const kInstance& light)
{
    return light.getSphere();
}

bool isLightable(const kInstance& instance)
{
    return (instance.getPropertyMask() & kInstance::PROPERTY_LIT) != 0 &&
           tessan_is_kind_of<kRenderableInstance>(&instance);
}

void kLightView::onTransaction(const kTransaction& t)
{
    kInstance& instance = t.getInstance();
    const std::uint32_t changes = t.getChangeMask();
    if (tessan_is_type<kLightInstance>(&instance))
    {
        auto& light = static_cast<kLightInstance&>(instance);
        // The change bit only says that the active state changed; which way is read from the light
        // itself. A move committed together with an activation needs no separate update, because
        // the addition reads the light's present sphere.
        if (changes & kInstance::REQUEST_ACTIVE)
        {
            if (light.isActive())
                m_registry.addLight(light);
            else
                m_registry.removeLight(light);
        }
        else if (light.isActive() && (changes & (kInstance::REQUEST_TRANSFORM | kInstance::REQUEST_RADIUS)))
            m_registry.updateLight(light);
        return;
    }
    if (!tessan_is_kind_of<kRenderableInstance>(&instance))
        return;
    auto& renderable = static_cast<kRenderableInstance&>(instance);
    const bool lit = (instance.getPropertyMask() & kInstance::PROPERTY_LIT) != 0;
    const bool litChanged = (t.getPropertyDifference() & kInstance::PROPERTY_LIT) != 0;
    // The order of these cases matters. An instance that has just lost PROPERTY_LIT must be
    // withdrawn before the test for unlit ones returns, and destruction must be seen before the
    // tests of the active state, or an instance destroyed while inactive would be passed over.
    if (litChanged && !lit)
        m_registry.removeInstance(renderable);
    else if ((changes & kInstance::REQUEST_DESTROY) && lit)
        m_registry.removeInstance(renderable);
    else if (!lit)
        return;
    else if ((changes & kInstance::REQUEST_ACTIVE) && !instance.isActive())
        m_registry.removeInstance(renderable);
    else if (!instance.isActive())
        return;
    else if (changes & kInstance::REQUEST_ACTIVE)
        m_registry.activateInstance(renderable);
    else if (changes & (kInstance::REQUEST_TRANSFORM | kInstance::REQUEST_RADIUS))
        m_registry.updateInstance(renderable);
}

kLightCollector::kLightCollector(kLightRegistry& registry, kLightInstance& light)
    : m_registry(registry), m_light(light), m_sphere(lightReachOf(light))
{
}

keOverlap kLightCollector::intersects(const kSphere& s) const
{
    // With a reach of 10 and an instance radius of 2, a distance of 5 gives 7 <= 10, inside; 11
    // gives 13 > 10 but 11 <= 12, intersecting; 13 is outside. Spheres that just touch count as
    // intersecting, and two equal spheres at one place count as inside because that test comes
    // first.
    const float dx = s.x - m_sphere.x;
    const float dy = s.y - m_sphere.y;
    const float dz = s.z - m_sphere.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float R = m_sphere.radius;
    const float r = s.radius;
    if (d + r <= R)
        return OVERLAP_INSIDE;
    if (d + R <= r)
        return OVERLAP_CONTAINS;
    if (d <= R + r)
        return OVERLAP_INTERSECTING;
    return OVERLAP_OUTSIDE;
}

void kLightCollector::onInstanceSelect(kInstance& instance, keOverlap)
{
    // The cast relies on maskInstance letting only renderable instances through.
    m_registry.addInstanceToLight(m_light, static_cast<kRenderableInstance&>(instance));
}

kLightTask::kLightTask(kWorld& world, kLightRegistry& registry, kLightInstance& light)
    : kPebbleTask(world), m_light(light), m_registry(registry)
{
    // The light acts as the task's single viewer, with its reach as the only radius: ring 0 is
    // within reach and -1 is beyond it. The ring is counted only if the pebble was really added.
    const kSphere reach = lightReachOf(light);
    kPebble pebble;
    pebble.setPosition(kVectorF3(reach.x, reach.y, reach.z));
    pebble.getRadiuses().add(reach.radius);
    if (m_viewers.add(pebble))
        m_ringCount = 1;
}

void kLightTask::setPosition(const kVectorF3& position, float radius)
{
    if (m_viewers.isEmpty())
        return;
    // The pebble made by the constructor is changed in place, radius included, so a rescaled light
    // is followed as well as a moved one.
    m_viewers[0].setPosition(position);
    m_viewers[0].getRadiuses()[0] = radius;
}

void kLightTask::onInstanceUpdate(kInstance& instance, std::int32_t, std::int32_t newRing)
{
    auto& renderable = static_cast<kRenderableInstance&>(instance);
    if (newRing == -1)
        m_registry.removeInstanceFromLight(m_light, renderable);
    else
        m_registry.addInstanceToLight(m_light, renderable);
}

void kLightTask::onInstanceRemove(kInstance& instance, std::int32_t)
{
    m_registry.removeInstanceFromLight(m_light, static_cast<kRenderableInstance&>(instance));
}

kLightManager::~kLightManager()
{
    // The pointers are gathered first so that no task is destroyed while the map is being walked.
    ktArray<kLightTask*> tasks;
    m_lightTasks.forEachInChains([&](auto& entry) { tasks.add(entry.data()); });
    for (kLightTask* task : tasks)
    {
        // A task must be stopped and out of the world's list before it is deleted, or either could
        // still reach freed memory. onLightRemoval keeps the same order.
        task->stopTask();
        m_world.unregisterPebbleTask(*task);
        delete task;
    }
    m_lightTasks.clear();
}

void kLightManager::onSetupStages()
{
    addStage(tStage(this, &kLightManager::processInstances, getHeap()));
}

kLightTask* kLightManager::getLightTask(kLightInstance& light)
{
    // Static lights are not in this map, so a null result is how removal and update tell them from
    // dynamic ones.
    kLightTask** task = findValue(m_lightTasks, &light);
    return task ? *task : nullptr;
}

void kLightManager::onLightAddition(kLightInstance& light)
{
    if (light.getUpdateMode() == LIGHT_UPDATE_STATIC)
    {
        // The collector offers the instances in reach right away; only those that activate or move
        // later go through the queue.
        kLightCollector collector(m_registry, light);
        m_world.query(collector);
        m_staticLights.insert(&light, kEmptyType());
        m_staticReaches.add(tStaticReach{&light, lightReachOf(light)});
        return;
    }
    auto* task = new (lightHeapOf(this)) kLightTask(m_world, m_registry, light);
    if (!task)
        return;
    m_world.registerPebbleTask(*task);
    if (kTaskSystem* tasks = kTaskSystem::get())
    {
        const auto priority = static_cast<eTaskPriority>(TASK_PRIORITY);
        if (light.getUpdateMode() == LIGHT_UPDATE_DYNAMIC_IMMEDIATE)
            tasks->executeContinuousIm(task, priority, kTaskSystem::tCompletion());
        else
            tasks->executeContinuous(task, priority, kTaskSystem::tCompletion());
    }
    else
    {
        // Without a scheduler the owner runs the task's stages itself.
        task->resetTask();
        task->setupStages();
    }
    m_lightTasks.insert(&light, task);
}

void kLightManager::onLightRemoval(kLightInstance& light)
{
    if (kLightTask* task = getLightTask(light))
    {
        task->stopTask();
        m_world.unregisterPebbleTask(*task);
        delete task;
        m_lightTasks.remove(&light);
        return;
    }
    m_staticLights.remove(&light);
    for (std::int32_t i = 0; i < m_staticReaches.getCount(); ++i)
        if (m_staticReaches[i].light == &light)
        {
            m_staticReaches.remove(m_staticReaches.begin() + i);
            break;
        }
}

void kLightManager::onLightUpdate(kLightInstance& light)
{
    const kSphere reach = lightReachOf(light);
    if (kLightTask* task = getLightTask(light))
    {
        task->setPosition(kVectorF3(reach.x, reach.y, reach.z), reach.radius);
        return;
    }
    // A moved static light keeps its instances; the next re-tests use where it is now.
    for (tStaticReach& entry : m_staticReaches)
        if (entry.light == &light)
            entry.reach = reach;
}

void kLightManager::onInstanceRemoval(kRenderableInstance& instance)
{
    // The set answers quickly for the many instances that are not waiting, and the list is
    // searched only for one that is. A waiting instance has to leave both, or processInstances
    // would later use a pointer to something gone.
    if (!m_queued.exists(&instance))
        return;
    m_queued.remove(&instance);
    auto it = m_queue.find(&instance);
    if (it != m_queue.end())
        m_queue.remove(it);
}

void kLightManager::queueInstance(kRenderableInstance& instance)
{
    // The set mirrors the list. An instance that moves ten times before its turn is tested once,
    // with the sphere it has by then.
    if (m_queued.exists(&instance))
        return;
    m_queued.insert(&instance, kEmptyType());
    m_queue.pushTail(&instance);
}

eStageResult kLightManager::processInstances()
{
    // Time is checked only between instances, so an instance once taken from the queue is tested
    // against the whole array of static lights.
    while (!timeUp())
    {
        if (m_queue.empty())
            return STAGE_YIELD;
        kRenderableInstance* instance = m_queue.popHead();
        // Leaving the set together with the list lets a later move queue the instance again.
        m_queued.remove(instance);
        const kSphere sphere = instance->getSphere();
        // Offers and withdrawals that would change nothing are not made:
        // only lights newly in reach are offered and only held ones that
        // left it are withdrawn (the registry ignores the others anyway).
        const kLightCollection* held = m_registry.findLightCollection(*instance);
        // The filter is a cheap first test: a clear bit means the light is not held, while a set
        // bit may be shared and needs hasLight to confirm it. The collection can be null, so the
        // code below relies on the filter of null having no bits set.
        std::uint64_t heldBits = kLightCollection::filterOf(held);
        const kVectorF3 position = instance->getTransform().getTranslate();
        // NaN marks a value that has not been worked out yet. The array is passed to wouldRefuse
        // for light after light and is valid only while the collection stays unchanged.
        const float unknown = std::numeric_limits<float>::quiet_NaN();
        float weakest[4] = {unknown, unknown, unknown, unknown};
        for (std::int32_t l = m_staticReaches.getCount() - 1; l >= 0; --l)
        {
            kLightInstance* light = m_staticReaches[l].light;
            const kSphere& reach = m_staticReaches[l].reach;
            const float dx = sphere.x - reach.x;
            const float dy = sphere.y - reach.y;
            const float dz = sphere.z - reach.z;
            const float limit = reach.radius + sphere.radius;
            // Comparing squares avoids a square root: a reach of 10 and an instance of 2 give a
            // limit of 12, so a distance of 11 passes as 121 <= 144. Touching counts as in reach,
            // as it does in kLightCollector::intersects.
            const bool inReach = dx * dx + dy * dy + dz * dz <= limit * limit;
            const bool holds = (heldBits & kLightCollection::filterBit(light)) && held->hasLight(*light);
            if (inReach && !holds)
            {
                // An offer the registry would refuse changes nothing.
                if (held && held->wouldRefuse(*light, position, weakest))
                    continue;
                m_registry.addInstanceToLight(*light, *instance);
            }
            else if (!inReach && holds)
                m_registry.removeInstanceFromLight(*light, *instance);
            else
                continue;
            // The registry call may have changed the instance's collection, so the pointer, the
            // filter and the remembered weakest values are all renewed before the next light is
            // tested.
            held = m_registry.findLightCollection(*instance);
            heldBits = kLightCollection::filterOf(held);
            for (float& w : weakest)
                w = unknown;
        }
    }
    return STAGE_AGAIN;
}
