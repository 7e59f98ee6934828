// Cameras and lights of presentation elements.
//
// A camera element has two objects: an empty node placed like any node
// element (its node link) and the camera (its camera link), which is no
// child of the node but copies its placement while the element is active.
// A light is not attached in the tree: it lights the node of the element's
// parent, and when its kind changes it is replaced by a light of the new
// kind that lights the same node.
#include <cmath>

#include "scenegraph/main/NiMain_Camera.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "ui/render/VZRender_NIFManager.h"

namespace Vuzor
{

namespace
{

constexpr std::uint32_t LightKey(int attribute)
{
    return static_cast<std::uint32_t>(attribute);
}

NiColor LightColorOf(CElement& element, int attribute)
{
    return SceneGraphNodeFacade::GetColor(element, LightKey(attribute));
}

enum ELightSource : long
{
    SOURCE_DIRECTIONAL = 0,
    SOURCE_POINT = 1,
    SOURCE_SPOT = 2,
};

// Whether a light of this kind is what the source asks for.
bool SourceNamesKind(long source, const NiLight& light)
{
    switch (source)
    {
    case SOURCE_DIRECTIONAL:
        return light.GetEffectType() == NiDynamicEffect::DIR_LIGHT;
    case SOURCE_POINT:
        return light.GetEffectType() == NiDynamicEffect::POINT_LIGHT;
    case SOURCE_SPOT:
        return light.GetEffectType() == NiDynamicEffect::SPOT_LIGHT;
    default:
        // Any other source writes nothing and replaces nothing.
        return true;
    }
}

} // namespace

NiNode* CNIFManager::CreateCamera(CElement& camera)
{
    auto* node = new NiNode(0);
    SetLink(camera, LINK_NODE, node);
    SetLink(camera, LINK_CAMERA, new NiCamera());
    UpdateOrientation(camera, nullptr);
    UpdateCamera(camera);
    return node;
}

void CNIFManager::UpdateCamera(CElement& element)
{
    auto* camera = NiDynamicCast<NiCamera>(GetLink(element, LINK_CAMERA));
    if (camera == nullptr)
    {
        return;
    }
    if (element.Boolean(LightKey(ATTRIB_CAMERA_LOOKATLOCK_ID), false, GRAPH_NONE))
    {
        CVector3 point(0, 0, 0);
        SceneGraphNodeFacade::GetVector(element, LightKey(ATTRIB_CAMERA_LOOKATPOINT_ID), point);
        camera->LookAtWorldPoint(NiPoint3(point.x, point.y, point.z), NiPoint3(0.0f, 1.0f, 0.0f));
    }
    const float nearPlane = element.Float(LightKey(ATTRIB_CAMERA_CLIPNEAR_ID), 10.0f, GRAPH_NONE);
    const float farPlane = element.Float(LightKey(ATTRIB_CAMERA_CLIPFAR_ID), 10000.0f, GRAPH_NONE);
    const float fov = element.Float(LightKey(ATTRIB_CAMERA_FOV_ID), 0.0f, GRAPH_NONE);
    // The field of view is vertical, in degrees.
    const float top = std::tan(fov * 0.017453292f * 0.5f);
    const float right = top * m_fXYAspect;
    camera->SetViewFrustum(NiFrustum(-right, right, top, -top, nearPlane, farPlane, false));
    camera->SetViewPort(NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f));
    camera->Update(0.0f, true);
}

NiLight* CNIFManager::CreateLight(CElement& element)
{
    const long source = element.UInt8(LightKey(ATTRIB_LIGHT_SOURCE_ID), 0, GRAPH_NONE);
    NiLight* light = nullptr;
    switch (source)
    {
    case SOURCE_POINT:
        light = new NiPointLight();
        break;
    case SOURCE_SPOT:
        light = new NiSpotLight();
        break;
    default:
        light = new NiDirectionalLight();
        break;
    }
    SetLink(element, LINK_NODE, light);
    light->SetSwitch(true);
    light->SetDimmer(1.0f);
    UpdateOrientation(element, light);
    UpdateLightAttributes(element, light, source);
    light->Update(0.0f, true);
    return light;
}

void CNIFManager::UpdateLightAttributes(CElement& element, NiLight* light, long source)
{
    const auto number = [&element](int attribute)
    { return element.Float(LightKey(attribute), 0.0f, GRAPH_NONE); };
    const bool written = source == SOURCE_DIRECTIONAL || source == SOURCE_POINT || source == SOURCE_SPOT;
    if (source == SOURCE_SPOT)
    {
        if (auto* spot = NiDynamicCast<NiSpotLight>(light))
        {
            const float outer = number(ATTRIB_LIGHT_OUTERCONEANGLE_ID);
            // The angle and its cosine together; a zero angle is not
            // guarded and gives an infinite exponent.
            spot->SetSpotAngle(outer);
            spot->SetSpotExponent(240.0f / outer);
        }
    }
    if (source == SOURCE_SPOT || source == SOURCE_POINT)
    {
        if (auto* point = NiDynamicCast<NiPointLight>(light))
        {
            point->SetConstantAttenuation(100.0f / number(ATTRIB_LIGHT_BRIGHTNESS_ID));
            point->SetLinearAttenuation(number(ATTRIB_LIGHT_LINEARFADE_ID) * 0.0001f);
            point->SetQuadraticAttenuation(number(ATTRIB_LIGHT_EXPFADE_ID) * 0.0000001f);
        }
    }
    if (written)
    {
        light->SetAmbientColor(LightColorOf(element, ATTRIB_LIGHT_AMBIENT_ID));
        light->SetDiffuseColor(LightColorOf(element, ATTRIB_LIGHT_DIFFUSE_ID));
        light->SetSpecularColor(LightColorOf(element, ATTRIB_LIGHT_SPECULAR_ID));
    }
    light->Update(0.0f, true);
}

void CNIFManager::UpdateLight(CElement& element)
{
    auto* light = NiDynamicCast<NiLight>(GetLink(element));
    if (light == nullptr)
    {
        return;
    }
    // An absent source here counts as no kind at all: nothing is written.
    const long source = element.UInt8(LightKey(ATTRIB_LIGHT_SOURCE_ID), 3, GRAPH_NONE);
    if (SourceNamesKind(source, *light))
    {
        UpdateLightAttributes(element, light, source);
        return;
    }
    NiNodePtr lit;
    if (!light->GetAffectedNodeList().IsEmpty())
    {
        lit = light->GetAffectedNodeList().GetHead();
    }
    DropLink(element, LINK_NODE);
    NiLight* replacement = CreateLight(element);
    replacement->AttachAffectedNode(lit);
    // Swapping the light is not enough: the geometry below the lit node
    // holds the old one in the effects gathered there, which are gathered
    // again here, with the new one.
    if (lit != nullptr)
    {
        lit->UpdateEffects();
    }
}

} // namespace Vuzor
