// Projected shadows: the two projected shadows shared among the casters lit
// by a directional light, nearest to the viewers first, with a fade that
// only times the hand-over, and their per-frame rendering.
#include <algorithm>

#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/LightSystem/kLightSystem_Manager.h"
#include "engine/LightSystem/kLightSystem_ShadowManager.h"
#include "engine/Math/kMath.h"
#include "engine/WorldSystem/kWorldSystem_World.h"

// Only the low 32 bits of each address survive the casts, so distinct pairs can share a value.
// Both halves of the key take part because one caster may hold an entry for each of several
// lights.
void kShadowManager::hashShadowedInstance(const kShadowedInstanceSort& key, std::uint32_t& result)
{
    result = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key.instance)) ^
             static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key.light) >> 4);
}

void kShadowManager::releaseShadowedInstances(const kRenderableInstance* caster, const kLightInstance* light)
{
    // A null argument matches nothing, so a caller can release by caster alone, by light alone or
    // by both.
    for (auto it = m_shadowedInstances.begin(); it != m_shadowedInstances.end(); ++it)
        if ((caster && it->data().instance == caster) || (light && it->data().light == light))
        {
            // The map goes back to the pool first, because the entry holds the pointer to it and
            // is about to vanish.
            releaseProjectedShadowMap(it->data());
            it = m_shadowedInstances.removeit(it);
        }
}

void kShadowManager::distributeProjectedMaps(bool)
{
    // Distances matter only when casters outnumber the maps. With two casters and two maps the
    // weights stay 0 and the candidates keep the order of the caster map.
    const bool weighted = m_projectedCasters.getCount() > m_projectedMapCount;
    kVectorF3 viewers[MAX_VIEWERS];
    const std::int32_t viewerCount = weighted ? readViewers(viewers) : 0;

    m_weightedCasters.clear();
    m_weightedCasters.reserve(1000);
    for (auto it = m_projectedCasters.begin(); it != m_projectedCasters.end(); ++it)
    {
        kRenderableInstance& caster = *it->key();
        if (!caster.isActive() || !(caster.getPropertyMask() & kInstance::PROPERTY_VISIBLE))
            continue;
        // Looked up without adding: an unlit caster has no collection.
        const auto collection = m_registry.getInstanceMap().find(&caster);
        if (collection == m_registry.getInstanceMap().end())
            continue;
        const kLightCollection::tLightSet* lights = &collection->data().getLights();
        float weight = 0.0f;
        const kVectorF3 at = caster.getTransform().getTranslate();
        // The weight is the sum over the viewers, not the nearest distance: a caster 3 away from
        // one viewer and 10 from another weighs 13.
        for (std::int32_t v = 0; v < viewerCount; ++v)
            weight += (at - viewers[v]).length();
        for (const auto& entry : *lights)
        {
            kLightInstance* light = entry.key();
            if (light->getLight().m_type == kLight::LIGHT_DIRECTIONAL)
                m_weightedCasters.add({&caster, light, weight});
        }
    }

    if (weighted)
    {
        // Nearest first; equal weights keep their order.
        bubbleSort(m_weightedCasters, [](const kShadowInstanceWeighted& a, const kShadowInstanceWeighted& b)
                   { return b.weight < a.weight; });
    }

    // Everything is deselected first, so an entry whose pair does not make the cut below is left
    // for updateProjectedFade to fade out.
    for (auto it = m_shadowedInstances.begin(); it != m_shadowedInstances.end(); ++it)
        it->data().selected = false;

    std::uint32_t budget = m_projectedMapCount;
    for (const kShadowInstanceWeighted& candidate : m_weightedCasters)
    {
        if (budget == 0)
            break;
        // A candidate uses up budget whether or not it already has an entry. Entries that are
        // fading out are not counted, though they may still hold a map.
        --budget;
        const kShadowedInstanceSort key = {candidate.instance, candidate.light};
        auto shadowed = m_shadowedInstances.find(key);
        if (shadowed != m_shadowedInstances.end())
            shadowed->data().selected = true;
        else
        {
            // No map is handed out here; updateProjectedFade takes one from the pool once it has
            // one to give.
            kShadowedInstance fresh;
            fresh.instance = candidate.instance;
            fresh.light = candidate.light;
            fresh.selected = true;
            m_shadowedInstances.insert(key, fresh);
        }
    }
}

void kShadowManager::updateProjectedFade(float seconds)
{
    for (auto it = m_shadowedInstances.begin(); it != m_shadowedInstances.end(); ++it)
    {
        kShadowedInstance& e = it->data();
        if (e.selected)
        {
            // A selected entry without a map tries again on each call, until an outgoing entry has
            // returned one.
            if (!e.map && !m_freeProjected.isEmpty())
            {
                kShadowEntry* map = m_freeProjected.tail();
                m_freeProjected.delTail();
                map->shadow->setLight(e.light->getRendererLight());
                e.map = map;
                e.fade = 0.0f;
            }
            // The fade rises only while a map is held. An entry selected again at 0.6 keeps its
            // map and climbs from there.
            if (e.map)
                e.fade = std::min(e.fade + seconds, 1.0f);
            continue;
        }
        // The map stays with the outgoing entry until the fade reaches 0: from 0.4 in steps of
        // 0.25 it goes to 0.15, then to 0 and release.
        const float f = std::max(e.fade - seconds, 0.0f);
        if (f == 0.0f)
        {
            releaseProjectedShadowMap(e);
            it = m_shadowedInstances.removeit(it);
            continue;
        }
        e.fade = f;
    }
}

void kShadowManager::releaseProjectedShadowMap(kShadowedInstance& e)
{
    // Entries still waiting for a map may be passed too.
    if (!e.map)
        return;
    // The light is cleared before pooling, so an idle shadow does not keep pointing at a light
    // that may be gone.
    e.map->shadow->setLight(nullptr);
    m_freeProjected.add(e.map);
    e.map = nullptr;
}

void kShadowManager::renderProjectedMaps(const kCameraParams&)
{
    // renderProjectedInstance uses the map unchecked, so waiting entries have to be filtered out
    // here.
    for (auto it = m_shadowedInstances.begin(); it != m_shadowedInstances.end(); ++it)
        if (it->data().map)
            renderProjectedInstance(it->data());
}

void kShadowManager::renderProjectedInstance(kShadowedInstance& e)
{
    kABCRenderer* renderer = kRenderer::get();
    // The light is looked up by address in the registry, so an entry whose light has left it draws
    // nothing.
    if (!renderer || !m_registry.hasLight(*e.light))
        return;
    kABCShadow& shadow = *e.map->shadow;
    shadow.setCasterBounds(e.instance->getSphere());
    renderer->startProjectedShadowRender(shadow);
    kFrustum frustum;
    renderer->getCamera().getFrustum(frustum);
    e.instance->render(frustum, false);
    renderer->endProjectedShadowRender();
    e.map->lastRenderedFrame = m_frame;
    renderer->blurProjectedShadow(shadow);
    // The second pass: the visible shadow receivers of the world are drawn again with the
    // finished, blurred map.
    renderer->startProjectedShadowApply(shadow);
    renderWorldWithoutFog(kInstance::PROPERTY_VISIBLE | kInstance::PROPERTY_SHADOW_RECEIVER);
    renderer->endProjectedShadowApply();
}
