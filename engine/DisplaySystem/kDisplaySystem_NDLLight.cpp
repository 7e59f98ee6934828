/*
 * Turns a light description into a scene-graph light and hands that light to the effect states of
 * the geometries and models it shines on. Adding or removing a lit thing changes its effect state
 * first and then rebuilds what was cached from it, so the two steps must stay in that order.
 * Position and direction are stored here as well as in the scene-graph light, because a shadow map
 * attached later has to be given them. The lists of lit things let a change of shadow reach
 * everything already lit.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"

#include "engine/Math/kMath.h"
#include "scenegraph/main/NiMain_AmbientLight.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_PointLight.h"
#include "scenegraph/main/NiMain_SpotLight.h"

// The run-time type information lets the dynamic cast in fromLight tell this extra data from other
// kinds.
NiImplementRTTI(kNDLLightExtraData, NiExtraData);

namespace
{
NiColor rgb(const kColour& c)
{
    return NiColor(c.r, c.g, c.b);
}

// Adds item unless it is held; true when added.
template <class T> bool addOnce(ktArray<T*>& set, T* item)
{
    // The search is linear and compares addresses, so order of arrival is kept and a repeated add
    // leaves the list as it was.
    for (T* held : set)
    {
        if (held == item)
            return false;
    }
    set.add(item);
    return true;
}

// Removes item keeping the others in order.
template <class T> void removeKeepingOrder(ktArray<T*>& set, T* item)
{
    // Compacts in place: to is the next slot to keep and never passes i. Removing B from A, B, C
    // writes A to slot 0 and C to slot 1, then cuts the count to 2. An item that is not held
    // leaves the list unchanged.
    std::int32_t to = 0;
    for (std::int32_t i = 0; i < set.getCount(); ++i)
    {
        if (set[i] != item)
            set[to++] = set[i];
    }
    set.setCount(to);
}
} // namespace

kNDLLight::kNDLLight(const kLight& light) : m_radius(light.m_radius), m_spotAngle(light.m_spotAngle)
{
    // The scene-graph engine picks a heap by the owner's address, so the light and its extra data
    // go to the heap this object lives in.
    const auto* owner = static_cast<const NiMemObject*>(static_cast<const void*>(this));
    switch (light.m_type)
    {
    case kLight::LIGHT_AMBIENT:
        m_light = new (owner) NiAmbientLight();
        break;
    case kLight::LIGHT_DIRECTIONAL:
        m_light = new (owner) NiDirectionalLight();
        break;
    case kLight::LIGHT_POINT:
        m_light = new (owner) NiPointLight();
        break;
    case kLight::LIGHT_SPOT:
        m_light = new (owner) NiSpotLight();
        break;
    }
    if (!m_light)
        return;
    // A point light gives no ambient light.
    m_light->SetAmbientColor(light.m_type == kLight::LIGHT_POINT ? NiColor(0.0f, 0.0f, 0.0f)
                                                                 : rgb(light.m_ambient));
    m_light->SetDiffuseColor(rgb(light.m_diffuse));
    m_light->SetSpecularColor(rgb(light.m_specular));
    // A spot light is also a point light in the scene graph, so it passes this cast and the next
    // one and gets attenuation as well as its cone.
    if (auto* point = NiDynamicCast<NiPointLight>(static_cast<NiLight*>(m_light)))
    {
        point->SetConstantAttenuation(light.m_constantAttenuation);
        point->SetLinearAttenuation(light.m_linearAttenuation);
        point->SetQuadraticAttenuation(light.m_quadraticAttenuation);
    }
    if (auto* spot = NiDynamicCast<NiSpotLight>(static_cast<NiLight*>(m_light)))
    {
        spot->SetSpotAngle(light.m_spotAngle);
        // The inner cone is half the given angle: 40 degrees gives an inner angle of 20.
        spot->SetInnerSpotAngle(light.m_spotAngle * 0.5f);
        spot->SetSpotExponent(light.m_spotExponent);
    }
    setStrength(light.m_strength);
    // fromLight looks only at extra data index 0, so this has to be the first extra data added to
    // the light.
    m_light->AddExtraData(new (owner) kNDLLightExtraData(this));
}

kNDLLight::~kNDLLight()
{
    m_geometries.clear();
    m_models.clear();
    m_light = nullptr;
}

// A null light, or one whose first extra data is of another kind, gives null.
kNDLLight* kNDLLight::fromLight(const NiLight* light)
{
    const auto* extra = light ? NiDynamicCast<kNDLLightExtraData>(light->GetExtraDataAt(0)) : nullptr;
    return extra ? extra->getLight() : nullptr;
}

// The materials are invalidated and the effect cache is rebuilt against the geometry's current
// render state. Call it after the effect state or the shadow has changed, or the cache is built
// from the old lights.
void kNDLLight::refreshGeometry(kNDLGeometry& geometry)
{
    geometry.invalidateMaterials(false, false);
    if (kNDLEffectState* effects = geometry.getEffectState())
        effects->updateEffectCache(geometry.getNDLPropertyState());
}

void kNDLLight::addGeometry(kABCGeometry& g)
{
    auto& geometry = static_cast<kNDLGeometry&>(g);
    if (NiDynamicEffectState* state = geometry.getDynamicEffectState())
        state->AddEffect(m_light);
    refreshGeometry(geometry);
    addOnce(m_geometries, &geometry);
}

void kNDLLight::removeGeometry(kABCGeometry& g)
{
    auto& geometry = static_cast<kNDLGeometry&>(g);
    if (NiDynamicEffectState* state = geometry.getDynamicEffectState())
        state->RemoveEffect(m_light);
    refreshGeometry(geometry);
    removeKeepingOrder(m_geometries, &geometry);
}

void kNDLLight::addModel(kABCModel& m)
{
    auto& model = static_cast<kNDLModel&>(m);
    model.addEffect(m_light);
    model.updateEffects();
    addOnce(m_models, &model);
}

void kNDLLight::removeModel(kABCModel& m)
{
    auto& model = static_cast<kNDLModel&>(m);
    model.removeEffect(m_light);
    model.updateEffects();
    removeKeepingOrder(m_models, &model);
}

// Update carries the new local translation into the light's world data; without it the light would
// keep its old place.
void kNDLLight::setPosition(const kVectorF3& p)
{
    m_position = p;
    m_light->SetTranslate(NiPoint3(p.x, p.y, p.z));
    m_light->Update(0.0f, true);
    if (kNDLShadow* shadow = getShadowMap())
        shadow->setLightPosition(p);
}

void kNDLLight::setDirection(const kVectorF3& d)
{
    m_direction = d;
    NiMatrix3 rotation = NiMatrix3::IDENTITY;
    // Only column 0, the image of the model x axis, is replaced; the other columns stay those of
    // the identity. The matrix therefore carries a direction and is not a full rotation.
    rotation.SetCol(0, NiPoint3(d.x, d.y, d.z));
    m_light->SetRotate(rotation);
    m_light->Update(0.0f, true);
    if (kNDLShadow* shadow = getShadowMap())
        shadow->setLightDirection(d);
}

void kNDLLight::setStrength(float strength)
{
    m_light->SetDimmer(strength);
}

void kNDLLight::setShadow(kABCShadow* shadow)
{
    // Setting the same shadow again costs nothing, as the refresh of every lit thing below is
    // skipped.
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    if (kNDLShadow* map = getShadowMap())
    {
        // A new map has missed all earlier setter calls, so it gets the stored state at once. A
        // radius of 20 is passed as 0.05.
        map->setInvLightRadius(1.0f / m_radius);
        map->setLightPosition(m_position);
        // A spot angle of 60 degrees gives a cut-off of 0.5.
        map->setLightDirection(m_direction);
        // The whole spot angle, as the shaders compare against it.
        map->setCosCutoff(kMath::cos(m_spotAngle * kMath::K_DEG_TO_RAD));
    }
    // This also runs when the shadow is cleared or is not a shadow map, so that lit things stop
    // using the previous one.
    for (kNDLGeometry* geometry : m_geometries)
        refreshGeometry(*geometry);
    for (kNDLModel* model : m_models)
        model->updateEffects();
}
