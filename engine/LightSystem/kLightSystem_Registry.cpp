/*
 * Decides which lights each renderable instance keeps and stores the relation in two maps that
 * have to agree, from instance to lights and from light to instances. kLightCollection applies the
 * limit per kind and, when a kind is full, ranks the lights by their influence at the instance's
 * position. kLightRegistry asks it for an answer, brings the opposite map into line and passes the
 * change on to the light and the views. A light has to be registered through addLight before
 * instances are offered to it, since the reverse set is filled only for a light already in the
 * map.
 */
#include "engine/LightSystem/kLightSystem_Registry.h"

#include <cmath>
#include <limits>

#include "engine/LightSystem/kLightSystem_Instance.h"
#include "engine/Math/kMath.h"

std::int8_t kLightCollection::MAX_LIGHTS[4] = {1, 1, 4, 0};

void kLightCollection::setMaximumLightCount(kLight::keLightType type, std::int32_t count)
{
    // A new limit acts on later offers only; lights already held stay until recalculateLights.
    // Spot lights follow the point limit, because kindOf sends them there.
    if (type >= kLight::LIGHT_AMBIENT && type <= kLight::LIGHT_SPOT)
        MAX_LIGHTS[type] = static_cast<std::int8_t>(count);
}

float kLightCollection::getLightInfluence(const kLightInstance& light, const kVectorF3& position)
{
    const kLight& values = light.getLight();
    // Only a spot light looks at its axis.
    const kVectorF3 axis = values.m_type == kLight::LIGHT_SPOT ? light.getDirection() : kVectorF3(0, 0, 0);
    return getLightInfluence(values, light.getTransform().getTranslate(), axis, position);
}

float kLightCollection::getLightInfluence(const kLight& light, const kVectorF3& lightPosition,
                                          const kVectorF3& axis, const kVectorF3& position)
{
    const std::int32_t type = light.m_type;
    if (type < kLight::LIGHT_AMBIENT || type > kLight::LIGHT_SPOT)
        return 0.0f;
    const float s = light.m_strength;
    float influence = (light.m_ambient.r + light.m_ambient.g + light.m_ambient.b) * s;
    if (type == kLight::LIGHT_AMBIENT)
        return influence;
    influence += (light.m_diffuse.r + light.m_diffuse.g + light.m_diffuse.b) * s;
    if (type == kLight::LIGHT_DIRECTIONAL)
        return influence;

    const kVectorF3 v(lightPosition.x - position.x, lightPosition.y - position.y,
                      lightPosition.z - position.z);
    const float dd = v.x * v.x + v.y * v.y + v.z * v.z;
    const float d = std::sqrt(dd);
    // The test below is written as "not greater than zero" so that a NaN attenuation is turned
    // away as well.
    const float attenuation =
        light.m_constantAttenuation + light.m_linearAttenuation * d + light.m_quadraticAttenuation * dd;
    // An attenuation that is not positive gives no light, not an infinite
    // or negative one.
    if (!(attenuation > 0.0f))
        return 0.0f;
    // For example, a white diffuse colour without ambient at strength 2 gives 6. At distance 4,
    // with constant 1, linear 0 and quadratic 0.25, the attenuation is 5 and the influence 1.2.
    influence /= attenuation;
    if (type == kLight::LIGHT_POINT)
        return influence;

    // The cone: how far the point lies inside the spot's inner and outer angles.
    kVectorF3 toLight(0.0f, 0.0f, 0.0f);
    // At the light's own position there is no direction and the division would be by zero, so the
    // vector stays null and cosTheta becomes 0.
    if (dd >= kMath::K_ZERO_MARGIN)
        toLight = kVectorF3(v.x / d, v.y / d, v.z / d);
    // The minus is needed because toLight runs from the point back to the light, while the axis
    // runs away from it. With a unit axis, a point straight ahead gives 1.
    const float cosTheta = -(axis.x * toLight.x + axis.y * toLight.y + axis.z * toLight.z);
    const float cosOuter = std::cos(light.m_spotAngle * kMath::K_DEG_TO_RAD);
    const float cosInner = std::cos(0.5f * light.m_spotAngle * kMath::K_DEG_TO_RAD);
    // The inner angle is half the outer one. For 60 degrees the cosines are 0.5 and 0.866, so a
    // point 45 degrees off the axis (0.707) gets a ratio of about 0.57.
    const float width = cosInner - cosOuter;
    float ratio;
    if (!(width > 0.0f))
        // A cone of no width lights its axis only.
        ratio = cosTheta >= 1.0f - kMath::K_EPSILON * 4.0f ? 1.0f : 0.0f;
    else
        ratio = (cosTheta - cosOuter) / width;
    // The clamp has to come before pow, which gives NaN for a negative base with a fractional
    // exponent.
    ratio = ratio < 0.0f ? 0.0f : (ratio > 1.0f ? 1.0f : ratio);
    return influence * std::pow(ratio, light.m_spotExponent);
}

kLightInstance* kLightCollection::addLight(const kRenderableInstance& instance, kLightInstance& light)
{
    const std::int32_t kind = kindOf(light.getLight().m_type);
    if (kind < 0 || kind > 3)
        return nullptr;
    // With room left no influence is computed; ranking starts only once the kind is full.
    if (m_counts[kind] < MAX_LIGHTS[kind])
    {
        if (!m_lights.insert(&light, kEmptyType()))
            return nullptr;
        ++m_counts[kind];
        return &light;
    }
    const kVectorF3 position = instance.getTransform().getTranslate();
    const float influence = getLightInfluence(light, position);
    // The strict comparison below keeps the first of equal lights. With 0.8, 0.3, 0.3 and 0.6
    // held, a newcomer of 0.3 evicts the first 0.3, and one of 0.2 is refused.
    float weakest = kMath::K_FLOAT_MAX;
    kLightInstance* candidate = nullptr;
    for (const auto& entry : m_lights)
    {
        kLightInstance* present = entry.key();
        if (kindOf(present->getLight().m_type) != kind)
            continue;
        const float presentInfluence = getLightInfluence(*present, position);
        if (presentInfluence < weakest)
        {
            weakest = presentInfluence;
            candidate = present;
        }
    }
    // There is no candidate when no light of the kind is held, as with a limit of 0.
    if (!candidate || influence < weakest)
        return nullptr;
    // One light is exchanged for another of the same kind, so the count stays as it is.
    m_lights.remove(m_lights.find(candidate));
    if (!m_lights.insert(&light, kEmptyType()))
    {
        --m_counts[kind];
        return candidate;
    }
    return candidate;
}

bool kLightCollection::wouldRefuse(const kLightInstance& light, const kVectorF3& position,
                                   float (&weakest)[4]) const
{
    const std::int32_t kind = kindOf(light.getLight().m_type);
    // False is no promise that the light will be taken: an unknown kind gives false here but null
    // from addLight.
    if (kind < 0 || kind > 3 || m_counts[kind] < MAX_LIGHTS[kind])
        return false;
    if (std::isnan(weakest[kind]))
    {
        // As addLight searches: only strictly smaller values, from the
        // largest float; infinity stands for "no candidate" (always refused).
        weakest[kind] = std::numeric_limits<float>::infinity();
        float smallest = kMath::K_FLOAT_MAX;
        for (const auto& entry : m_lights)
            if (kindOf(entry.key()->getLight().m_type) == kind)
            {
                const float influence = getLightInfluence(*entry.key(), position);
                if (influence < smallest)
                    weakest[kind] = smallest = influence;
            }
    }
    // An equal influence is not refused, in line with addLight, where the newcomer wins a tie.
    return getLightInfluence(light, position) < weakest[kind];
}

bool kLightCollection::removeLight(kLightInstance& light)
{
    tLightSet::tPair* entry = m_lights.find(&light);
    if (entry == m_lights.end())
        return false;
    m_lights.remove(entry);
    // The count is chosen by the type the light has now, so a light must not change its kind while
    // held, or the counts drift away from the set.
    const std::int32_t kind = kindOf(light.getLight().m_type);
    if (kind >= 0 && kind < 4)
        --m_counts[kind];
    return true;
}

kLightRegistry::~kLightRegistry()
{
    // The registry goes without notice: neither the views nor the lights are told of the removals.
    m_views.clear();
    m_lightMap.clear();
    m_instanceMap.clear();
}

void kLightRegistry::addLight(kLightInstance& light)
{
    if (m_lightMap.exists(&light))
        return;
    // The light is stored before anyone hears of it, so a listener that calls hasLight already
    // finds it.
    m_lightMap.insert(&light, kInstanceCollection());
    light.onAddition();
    for (kABCRegistryView* view : m_views)
        view->onLightAddition(light);
}

void kLightRegistry::notifyInstanceFromLightRemoval(kLightInstance& light, kRenderableInstance& instance)
{
    for (kABCRegistryView* view : m_views)
        view->onInstanceFromLightRemoval(light, instance);
    light.onInstanceRemoval(instance);
}

void kLightRegistry::notifyInstanceRemoval(kRenderableInstance& instance)
{
    for (kABCRegistryView* view : m_views)
        view->onInstanceRemoval(instance);
}

void kLightRegistry::removeLight(kLightInstance& light)
{
    kInstanceCollection* instances = findValue(m_lightMap, &light);
    if (!instances)
        return;
    // This does not go through removeInstanceFromLight, which would erase from the very set being
    // walked. The set is dropped as a whole after the loop.
    for (auto it = instances->getInstances().begin(); it != instances->getInstances().end(); ++it)
    {
        kRenderableInstance* instance = it->key();
        notifyInstanceFromLightRemoval(light, *instance);
        kLightCollection* lights = findValue(m_instanceMap, instance);
        if (lights && lights->removeLight(light) && lights->isEmpty())
        {
            m_instanceMap.remove(instance);
            notifyInstanceRemoval(*instance);
        }
    }
    // By the time the views hear of the removal, hasLight is already false for this light.
    m_lightMap.remove(&light);
    for (kABCRegistryView* view : m_views)
        view->onLightRemoval(light);
    light.onRemoval();
}

void kLightRegistry::updateLight(kLightInstance& light)
{
    for (kABCRegistryView* view : m_views)
        view->onLightUpdate(light);
}

void kLightRegistry::activateInstance(kRenderableInstance& instance)
{
    // The instance is not recorded here; it enters the map only when a light is offered to it.
    for (kABCRegistryView* view : m_views)
        view->onInstanceActivation(instance);
}

void kLightRegistry::updateInstance(kRenderableInstance& instance)
{
    for (kABCRegistryView* view : m_views)
        view->onInstanceUpdate(instance);
}

void kLightRegistry::removeInstance(kRenderableInstance& instance)
{
    if (kLightCollection* lights = findValue(m_instanceMap, &instance))
    {
        // Only the reverse sets are changed during the walk; the collection itself goes afterwards
        // in one piece.
        for (const auto& entry : lights->getLights())
        {
            kLightInstance* light = entry.key();
            notifyInstanceFromLightRemoval(*light, instance);
            if (kInstanceCollection* instances = findValue(m_lightMap, light))
                instances->getInstances().remove(&instance);
        }
        m_instanceMap.remove(&instance);
    }
    // Unlit instances are reported too, because a view may have stored one on activation alone, as
    // the shadow manager does with projected casters.
    notifyInstanceRemoval(instance);
}

void kLightRegistry::addInstanceToLight(kLightInstance& light, kRenderableInstance& instance)
{
    kLightCollection* lights = findValue(m_instanceMap, &instance);
    if (!lights)
    {
        m_instanceMap.insert(&instance, kLightCollection());
        lights = findValue(m_instanceMap, &instance);
        if (!lights)
            return;
        for (kABCRegistryView* view : m_views)
            view->onInstanceAddition(instance);
    }
    // Without this test a full kind would rank the light against itself.
    if (lights->hasLight(light))
        return;
    // Null means refused and changes nothing more, the light itself means there was room, and any
    // other light is the one pushed out, which still has to be detached below.
    kLightInstance* answer = lights->addLight(instance, light);
    if (!answer)
        return;
    if (answer != &light)
    {
        notifyInstanceFromLightRemoval(*answer, instance);
        // The collection has already let the evicted light go, but that light's own set still
        // lists the instance.
        if (kInstanceCollection* evicted = findValue(m_lightMap, answer))
            evicted->getInstances().remove(&instance);
    }
    if (kInstanceCollection* instances = findValue(m_lightMap, &light))
        instances->getInstances().insert(&instance, kEmptyType());
    light.onInstanceAddition(instance);
    for (kABCRegistryView* view : m_views)
        view->onInstanceToLightAddition(light, instance);
}

void kLightRegistry::removeInstanceFromLight(kLightInstance& light, kRenderableInstance& instance)
{
    kLightCollection* lights = findValue(m_instanceMap, &instance);
    if (!lights || !lights->removeLight(light))
        return;
    notifyInstanceFromLightRemoval(light, instance);
    if (lights->isEmpty())
    {
        // The collection dies here, so lights must not be used after this line.
        m_instanceMap.remove(&instance);
        notifyInstanceRemoval(instance);
    }
    if (kInstanceCollection* instances = findValue(m_lightMap, &light))
        instances->getInstances().remove(&instance);
}

const kLightCollection::tLightSet* kLightRegistry::getLightCollection(kRenderableInstance& instance)
{
    const kLightCollection* lights = findValue(m_instanceMap, &instance);
    return lights ? &lights->getLights() : nullptr;
}

void kLightRegistry::recalculateLights()
{
    // The pairs are copied out first, because detaching and offering both change the maps being
    // walked.
    ktArray<kInstanceLightPair> pairs;
    pairs.reserve(static_cast<std::int32_t>(m_instanceMap.getCount() * 5));
    for (auto it = m_instanceMap.begin(); it != m_instanceMap.end(); ++it)
        for (const auto& entry : it->data().getLights())
            pairs.add(kInstanceLightPair{it->key(), entry.key()});
    // Everything is detached before anything is offered, so each kind starts from zero. With a
    // limit lowered from 4 to 2, the two strongest remain. Lights refused earlier are not among
    // the pairs and do not come back.
    for (const kInstanceLightPair& pair : pairs)
        removeInstanceFromLight(*pair.light, *pair.instance);
    for (const kInstanceLightPair& pair : pairs)
        addInstanceToLight(*pair.light, *pair.instance);
}
