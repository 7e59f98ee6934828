// The shadow manager's life, its shadowed lights, the map pools, the
// per-tick distribution of shadow maps and their fades. Faces are in
// kLightSystem_ShadowFaces.cpp, projected shadows in
// kLightSystem_ProjectedShadows.cpp.
#include "engine/LightSystem/kLightSystem_ShadowManager.h"

#include <algorithm>

#include "engine/LightSystem/kLightSystem_Heap.h"
#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/Math/kMath.h"
#include "engine/TaskSystem/kTaskSystem.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

namespace
{
// The shadow a light type casts; false for ambient lights (and any other).
bool kslShadowTypeOf(kLight::keLightType type, kShadow::keShadowType& out)
{
    switch (type)
    {
    case kLight::LIGHT_DIRECTIONAL:
        out = kShadow::SHADOW_DIRECTIONAL;
        return true;
    case kLight::LIGHT_POINT:
        out = kShadow::SHADOW_POINT;
        return true;
    case kLight::LIGHT_SPOT:
        out = kShadow::SHADOW_SPOT;
        return true;
    default:
        // The out value is left untouched here, so a caller may read it only after a true result.
        return false;
    }
}
} // namespace

kShadowManager::kShadowedLight::kShadowedLight(kLightInstance& l, kShadow::keShadowType t,
                                               kInstanceCollection& collection, bool isDynamic)
    : rendererLight(l.getRendererLight()), light(&l), type(t), instances(collection), dynamic(isDynamic)
{
    // Each face points back to this record and its index doubles as its face number, so the record
    // has to stay at one address for as long as faces are in use.
    for (std::int32_t i = 0; i < FACES_PER_LIGHT; ++i)
    {
        faces[i].light = this;
        faces[i].face = static_cast<kShadow::keShadowFace>(i);
    }
}

kShadowManager::kShadowManager(kWorld& world, kLightRegistry& registry) : m_world(world), m_registry(registry)
{
    kABCRenderer* renderer = kRenderer::get();
    // Projected mode is the fallback for a renderer that lacks shadow maps. With no renderer at
    // all the manager runs in shadow-map mode with empty pools.
    m_projectedMode = renderer && !renderer->supportsShadows() && renderer->supportsProjectedShadows();
    m_idleCheck = m_activeFaces.end();
}

kShadowManager::~kShadowManager()
{
    for (auto it = m_shadowedLights.begin(); it != m_shadowedLights.end(); ++it)
    {
        // Releasing needs both the record and its pool entry, so it comes before the delete here
        // and before freeMaps at the end. It also detaches each renderer light from a shadow that
        // is about to be destroyed.
        releaseShadowMap(*it->data());
        delete it->data();
    }
    m_shadowedLights.clear();
    m_selectedLights.clear();
    for (auto it = m_shadowedInstances.begin(); it != m_shadowedInstances.end(); ++it)
        releaseProjectedShadowMap(it->data());
    m_shadowedInstances.clear();
    freeMaps();
}

kABCLightShadows* kShadowManager::make(kWorld& world, kLightRegistry& registry, kABCHeap& heap)
{
    kShadowManager* manager = new (heap) kShadowManager(world, registry);
    if (!manager)
        return nullptr;
    if (kTaskSystem* tasks = kTaskSystem::get())
        tasks->executeContinuous(manager, static_cast<eTaskPriority>(TASK_PRIORITY),
                                 kTaskSystem::tCompletion());
    else
    {
        // Without a scheduler the owner runs the stage itself.
        manager->resetTask();
        manager->setupStages();
    }
    return manager;
}

kShadowManager::kShadowedLight* kShadowManager::getShadowedLight(kLightInstance& light)
{
    auto found = m_shadowedLights.find(&light);
    return found != m_shadowedLights.end() ? found->data() : nullptr;
}

void kShadowManager::tick(float seconds)
{
    ++m_frame;
    // Maps are made by onLightAddition with the first shadow-casting light; until then only the
    // frame number advances.
    if (!m_mapsAllocated)
        return;
    if (m_projectedMode)
    {
        distributeProjectedMaps(false);
        updateProjectedFade(seconds);
    }
    else
    {
        // Distribution only marks the winners. The fade step then hands out and takes back maps by
        // those marks, so in this order a newly chosen light can get its map in the same tick.
        distributeMaps(false);
        updateFade(seconds);
    }
}

void kShadowManager::redistributeShadows()
{
    if (!m_mapsAllocated)
        return;
    // Only the choice of lights is redone here. In shadow-map mode no map changes hands until the
    // next tick runs updateFade.
    ++m_frame;
    if (m_projectedMode)
        distributeProjectedMaps(true);
    else
        distributeMaps(true);
}

void kShadowManager::clearAllShadows()
{
    // Selection marks stay as they are, so a light that is still selected asks for a map again at
    // the next updateFade and fades in from zero.
    for (auto it = m_shadowedLights.begin(); it != m_shadowedLights.end(); ++it)
        releaseShadowMap(*it->data());
}

void kShadowManager::onLightAddition(kLightInstance& light)
{
    if (!light.castsShadows())
        return;
    allocateMaps();
    kShadow::keShadowType type;
    if (!kslShadowTypeOf(light.getLight().m_type, type))
        return;
    // The light must already be in the registry, because its instance collection is dereferenced
    // below. A repeated announcement keeps the existing record.
    if (!m_registry.hasLight(light) || m_shadowedLights.exists(&light))
        return;
    kInstanceCollection* instances = m_registry.getInstanceCollection(light);
    kShadowedLight* shadowed =
        new (lightHeapOf(this)) kShadowedLight(light, type, *instances, light.getUpdateMode() != 0);
    if (shadowed)
        m_shadowedLights.insert(&light, shadowed);
}

void kShadowManager::onLightRemoval(kLightInstance& light)
{
    if (kShadowedLight* shadowed = getShadowedLight(light))
    {
        // The selected map holds the same record pointer, so the light leaves it before the record
        // is deleted.
        m_selectedLights.remove(&light);
        releaseShadowMap(*shadowed);
        m_shadowedLights.remove(&light);
        // The frame's sorted faces point into the record: those still
        // waiting would be read after it is gone, and those already drawn
        // move the next index along with them.
        for (std::int32_t i = 0; i < m_sortedFaces.getCount();)
        {
            if (m_sortedFaces[i]->light == shadowed)
            {
                m_sortedFaces.remove(m_sortedFaces.begin() + i);
                // Keeps the index on the same waiting face: with 3 as the next index, removing
                // entry 1 shifts that face to 2. Removing entry 3 itself needs no change, since
                // its successor slides into place.
                if (i < m_nextFace)
                    --m_nextFace;
            }
            else
                ++i;
        }
        delete shadowed;
    }
    // Every pair of the light lets its projected shadow go now, shadow-casting
    // or not: the light's renderer light is about to be destroyed, and a
    // shadow must not keep pointing at it while it fades out.
    if (m_projectedMode)
        releaseShadowedInstances(nullptr, &light);
}

void kShadowManager::allocateMaps()
{
    if (m_mapsAllocated)
        return;
    // Set before the renderer is looked up, so the work is tried once. Without a renderer the
    // pools stay empty and distributeMaps can select no light.
    m_mapsAllocated = true;
    kABCRenderer* renderer = kRenderer::get();
    if (!renderer)
        return;
    kABCHeap& heap = lightHeapOf(this);
    if (m_projectedMode)
    {
        m_projectedMaps.reserve(static_cast<std::int32_t>(m_projectedMapCount));
        for (std::uint32_t i = 0; i < m_projectedMapCount; ++i)
        {
            kShadowEntry entry;
            entry.shadow = renderer->createProjectedShadow(
                kShadow(kShadow::SHADOW_DIRECTIONAL, kShadow::QUALITY_HIGH), heap);
            if (entry.shadow)
                m_projectedMaps.add(entry);
        }
        // Addresses are taken only after the last add, because growing the array could move its
        // entries.
        for (kShadowEntry& entry : m_projectedMaps)
            m_freeProjected.add(&entry);
        return;
    }
    for (std::int32_t t = 0; t < SHADOW_TYPES; ++t)
    {
        // Room first: the free stack points into the pool.
        m_pools[t].reserve(MAP_COUNT[t]);
        for (std::int32_t i = 0; i < MAP_COUNT[t]; ++i)
        {
            kShadowEntry entry;
            entry.shadow = renderer->createShadow(
                kShadow(static_cast<kShadow::keShadowType>(t), kShadow::QUALITY_HIGH), heap);
            // A shadow the renderer could not make is left out, so the pool's count, not
            // MAP_COUNT, is the real budget that distributeMaps uses.
            if (entry.shadow)
                m_pools[t].add(entry);
        }
        for (kShadowEntry& entry : m_pools[t])
            m_free[t].push(&entry);
    }
}

void kShadowManager::freeMaps()
{
    kABCRenderer* renderer = kRenderer::get();
    for (std::int32_t t = 0; t < SHADOW_TYPES; ++t)
    {
        if (renderer)
            for (kShadowEntry& entry : m_pools[t])
                renderer->destroyShadow(entry.shadow);
        m_pools[t].clear();
        m_free[t].clear();
    }
    if (renderer)
        for (kShadowEntry& entry : m_projectedMaps)
            renderer->destroyProjectedShadow(entry.shadow);
    m_projectedMaps.clear();
    m_freeProjected.clear();
}

std::int32_t kShadowManager::readViewers(kVectorF3* positions) const
{
    // The world may have more viewers than the measure keeps.
    const std::int32_t count = std::min(m_world.getViewerCount(), MAX_VIEWERS);
    // The caller's array needs room for MAX_VIEWERS positions.
    for (std::int32_t i = 0; i < count; ++i)
        positions[i] = m_world.getViewerPosition(i);
    return count;
}

void kShadowManager::distributeMaps(bool)
{
    if (m_shadowedLights.isEmpty())
        return;
    // This has to be settled before candidates are gathered. Once a directional light exists,
    // point and spot lights are passed over, lose their mark below and fade out.
    m_directionalPresent = false;
    for (auto it = m_shadowedLights.begin(); it != m_shadowedLights.end(); ++it)
        if (it->data()->type == kShadow::SHADOW_DIRECTIONAL)
            m_directionalPresent = true;

    kVectorF3 viewers[MAX_VIEWERS];
    const std::int32_t viewerCount = readViewers(viewers);

    ktArray<kShadowedLight*> candidates;
    candidates.reserve(static_cast<std::int32_t>(m_shadowedLights.getCount()));
    for (auto it = m_shadowedLights.begin(); it != m_shadowedLights.end(); ++it)
    {
        kShadowedLight* s = it->data();
        if (m_directionalPresent && s->type != kShadow::SHADOW_DIRECTIONAL)
            continue;
        const kVectorF3 at = s->light->getTransform().getTranslate();
        // With one viewer the squared distance ranks lights the same as the distance and saves a
        // square root.
        if (viewerCount == 1)
            s->weight = (at - viewers[0]).squaredLength();
        else
        {
            // Several viewers need true lengths, as sums of squares can rank differently:
            // distances 0 and 8 sum to 8 and beat 5 and 5 with 10, yet their squares give 64
            // against 50. With no viewers all weights are 0 and the map's order decides.
            s->weight = 0.0f;
            for (std::int32_t v = 0; v < viewerCount; ++v)
                s->weight += (at - viewers[v]).length();
        }
        candidates.add(s);
    }

    // Nearest first; equal weights keep their order.
    bubbleSort(candidates,
               [](const kShadowedLight* a, const kShadowedLight* b) { return b->weight < a->weight; });

    // Only the mark is cleared. A light that loses its place stays in the selected map, still
    // holding its shadow, until updateFade has faded it out.
    for (auto it = m_selectedLights.begin(); it != m_selectedLights.end(); ++it)
        it->data()->selected = false;

    std::int32_t counts[SHADOW_TYPES] = {0, 0, 0};
    for (kShadowedLight* s : candidates)
    {
        // Each type has its own budget. With four spot maps the counts 0 to 3 pass, and the fifth
        // nearest spot light sees 4 and is refused.
        if (counts[s->type]++ < m_pools[s->type].getCount())
        {
            s->selected = true;
            // A light chosen again while fading out is still listed, so it keeps its map and its
            // visibility rises from where it stood.
            if (!m_selectedLights.exists(s->light))
                m_selectedLights.insert(s->light, s);
        }
    }
}

void kShadowManager::updateFade(float seconds)
{
    for (auto it = m_selectedLights.begin(); it != m_selectedLights.end(); ++it)
    {
        kShadowedLight& s = *it->data();
        if (s.selected)
        {
            // All maps of the type may still be held by lights fading out. The assignment then
            // fails and is tried again on the next tick.
            if (!s.map)
                assignShadowMap(s);
            else if (s.complete)
            {
                // Visibility rises only once every face has been rendered, so a half-drawn map is
                // not shown. Fade is its inverse: 0.25 plus half a second gives 0.75, a fade of
                // 0.25.
                s.visibility = std::min(s.visibility + seconds, 1.0f);
                s.map->shadow->setFade(1.0f - s.visibility);
            }
            continue;
        }
        const float v = std::max(s.visibility - seconds, 0.0f);
        // The exact comparison works because the clamp above yields 0 itself: 0.3 less half a
        // second becomes 0. A light that never got a map is already at 0 and leaves at once.
        if (v == 0.0f)
        {
            releaseShadowMap(s);
            it = m_selectedLights.removeit(it);
            continue;
        }
        s.visibility = v;
        if (s.map)
            s.map->shadow->setFade(1.0f - v);
    }
}

bool kShadowManager::assignShadowMap(kShadowedLight& s)
{
    ktStack<kShadowEntry*>& free = m_free[s.type];
    if (free.isEmpty())
        return false;
    kShadowEntry* map = free.top();
    free.pop();
    if (s.rendererLight)
        s.rendererLight->setShadow(map->shadow);
    s.map = map;
    s.complete = false;
    map->shadow->setFade(1.0f - s.visibility);
    activateAllFaces(s, ACTIVATION_MAP_ASSIGNED);
    // The new map starts fully faded, even if the light had visibility left from a map it lost.
    // With complete false, updateFade holds it there until the faces are drawn.
    s.visibility = 0.0f;
    map->shadow->setFade(1.0f);
    return true;
}

void kShadowManager::releaseShadowMap(kShadowedLight& s)
{
    // Callers release lights without asking whether they hold a map. This check also stops an
    // entry from being pushed on the free stack twice.
    if (!s.map)
        return;
    // The renderer light lets go before the entry is free again, so two lights do not share one
    // shadow after the next assignment.
    if (s.rendererLight)
        s.rendererLight->setShadow(nullptr);
    kShadowEntry* map = s.map;
    s.map = nullptr;
    s.complete = false;
    // Faces of a light without a map must not stay queued for rendering, as the entry may soon
    // belong to another light.
    removeAllActiveFaces(s);
    m_free[s.type].push(map);
}
