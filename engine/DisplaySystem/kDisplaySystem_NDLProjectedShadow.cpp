/*
 * Gives one shadow its texture and target, a light camera that frames the caster, and two texture
 * effects that lay the result on the scene. getCamera fits an orthographic view to the caster's
 * bounding sphere, and updateProjection turns that camera's axes into the effects' matrices, so it
 * needs a camera made from the same bounds.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLProjectedShadow.h"

#include <cmath>

#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"

namespace
{
// Texture filter and clamp values of a texture effect: bilinear and point
// sampling, clamped in both directions.
constexpr std::uint32_t FILTER_POINT = 0;
constexpr std::uint32_t FILTER_BILINEAR = 1;
constexpr std::uint32_t CLAMP_BOTH = 0;

NiTextureEffect* newEffect(NiTexture* texture, std::uint32_t filter)
{
    auto* effect = new NiTextureEffect();
    effect->SetEffectTexture(texture);
    effect->SetTextureFilter(filter);
    effect->SetTextureClamp(CLAMP_BOTH);
    effect->SetTextureType(NiTextureEffect::PROJECTED_SHADOW);
    effect->SetTextureCoordGen(NiTextureEffect::WORLD_PARALLEL);
    effect->UpdateProjection();
    return effect;
}

// The projection whose first two coordinates are the caster-centred
// positions along a and b, scaled by s and moved to the texture centre.
void setProjection(NiTextureEffect& effect, const kVectorF3& a, const kVectorF3& b, const kVectorF3& centre,
                   float s)
{
    const kVectorF3 row0 = a * s;
    const kVectorF3 row1 = b * s;
    effect.SetModelProjectionMatrix(
        NiMatrix3(row0.x, row0.y, row0.z, row1.x, row1.y, row1.z, 0.0f, 0.0f, 0.0f));
    // The offset puts the centre at 0.5, 0.5. With a radius of 10, s is 1/21, so a point 10 units
    // along a lands at about 0.976, just inside the texture.
    effect.SetModelProjectionTranslation(NiPoint3(0.5f - centre.dot(row0), 0.5f - centre.dot(row1), 0.0f));
    effect.Update(0.0f, true);
}
} // namespace

// Members are initialised in declaration order, so m_texture must be declared before m_target and
// m_projector, which use it.
kNDLProjectedShadow::kNDLProjectedShadow(const kShadow& shadow, kNDLPlatformRenderer& platform)
    : m_shadow(shadow), m_texture(platform.createProjectedShadowTexture(shadow.quality)),
      m_target(platform.createProjectedShadowTarget(m_texture)),
      m_projector(newEffect(m_texture, FILTER_BILINEAR)),
      m_clipper(newEffect(platform.getProjectedShadowStencilTexture(), FILTER_POINT))
{
    m_clipper->SetClippingPlaneEnable(true);
}

kNDLProjectedShadow::~kNDLProjectedShadow()
{
    m_clipper = nullptr;
    m_projector = nullptr;
    m_target = nullptr;
    m_texture = nullptr;
}

bool kNDLProjectedShadow::getCamera(kCameraParams& camera) const
{
    const float r = m_casterBounds.radius;
    // Written as a negated comparison so that a NaN radius is refused as well; the camera is then
    // left untouched.
    if (!m_light || !(r > 0.0f))
        return false;
    const kVectorF3 c = m_casterBounds.getCentre();
    const kVectorF3& d = static_cast<const kNDLLight*>(m_light)->getDirection();
    // The up axis must not run parallel to the light, so y replaces z once the direction leans
    // clearly along z.
    const kVectorF3 up = std::fabs(d.z) > 0.5f ? kVectorF3(0.0f, 1.0f, 0.0f) : kVectorF3(0.0f, 0.0f, 1.0f);
    camera = kCameraParams(c - d * r, c, up, 0.0f, 2.0f * r, 2.0f * r, 1.0f, kViewport::FULLSCREEN,
                           kCameraParams::PROJECTION_ORTHOGRAPHIC);
    return true;
}

void kNDLProjectedShadow::updateProjection(const kCameraParams& camera)
{
    const kVectorF3 c = m_casterBounds.getCentre();
    // The texture spans 2.1 r around the caster, a margin past its sphere.
    const float s = 1.0f / (2.1f * m_casterBounds.radius);
    const kVectorF3 down = camera.m_up * -1.0f;
    setProjection(*m_projector, camera.m_right, down, c, s);
    // Here the first coordinate runs along the light: 0.5 at the caster's centre and more beyond
    // it.
    setProjection(*m_clipper, camera.m_direction, down, c, s);
}

kColour kNDLProjectedShadow::getLightAmbient() const
{
    const NiLight* light = m_light ? static_cast<const kNDLLight*>(m_light)->getLight() : nullptr;
    if (!light)
        return kColour(0.0f, 0.0f, 0.0f, 1.0f);
    const NiColor& a = light->GetAmbientColor();
    return kColour(a.r, a.g, a.b, 1.0f);
}

kColour kNDLProjectedShadow::getShadowColour() const
{
    // An ambient of 0.3 gives 0.7, and no light gives white.
    const kColour a = getLightAmbient();
    return kColour(1.0f - a.r, 1.0f - a.g, 1.0f - a.b, 1.0f);
}
