/*
 * Decides how colour channel 0 is lit for a draw and loads the lights for it. SetState reads the
 * properties, walks the effect list and hands the non-ambient lights that are on to SetLightOn,
 * which finds or claims a slot, refreshes it if stale and loads it. Emissive and ambient light are
 * summed into the channel's ambient register, and the loaded slots into the m_ucLightsOn mask. For
 * a new camera SetViewMatrix has to run before SetState, as placement uses m_afView. The bump
 * totals are static and describe the latest SetState call only.
 */
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"

#include <cmath>

#include "platform/Matrix/plMatrix_Mtx.h"
#include "scenegraph/main/NiMain_DirectionalLight.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"
#include "scenegraph/main/NiMain_SpecularProperty.h"
#include "scenegraph/main/NiMain_SpotLight.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TexturingProperty.h"
#include "scenegraph/main/NiMain_VertexColorProperty.h"
#include "scenegraph/renderer/NiRenderer_NGCColor.h"

std::uint32_t NiNGCLightState::ms_eBumpLightID = 0;
float NiNGCLightState::ms_fBumpTotalIntensity = 0.0f;
NiPoint3 NiNGCLightState::ms_kBumpLightLocation = NiPoint3(0.0f, 0.0f, 0.0f);

namespace
{

constexpr pl::GxColor WHITE{255, 255, 255, 255};

pl::MtxVec toVec(const NiPoint3& p)
{
    return pl::MtxVec{p.x, p.y, p.z};
}

// The world direction of a directional or spot light.
NiPoint3 worldDirection(const NiLight* light)
{
    if (light->GetEffectType() == NiDynamicEffect::SPOT_LIGHT)
        return static_cast<const NiSpotLight*>(light)->GetWorldDirection();
    return static_cast<const NiDirectionalLight*>(light)->GetWorldDirection();
}

} // namespace

NiNGCLightState::NiNGCLightState()
{
    pl::mtxIdentity(m_afView);
}

void NiNGCLightState::SetViewMatrix(const float view[3][4])
{
    ++m_uiCameraRevision;
    pl::mtxCopy(view, m_afView);
}

void NiNGCLightState::SetState(const NiDynamicEffectState* effects, const NiPropertyState* properties,
                               bool& vertexColours, bool normals, const NiPoint3& position)
{
    // Cleared before the early return below, so that a draw without lights cannot inherit the last
    // draw's mask or bump totals.
    m_ucLightsOn = 0;
    ms_eBumpLightID = 0;
    m_fStrongestBump = 0.0f;
    ms_fBumpTotalIntensity = 0.0f;
    ms_kBumpLightLocation = NiPoint3(0.0f, 0.0f, 0.0f);
    m_uiPositionalBumpLights = 0;
    m_kObjectPosition = position;

    const auto* texturing =
        static_cast<const NiTexturingProperty*>(properties->GetProperty(NiProperty::TEXTURING));
    const NiTextureEffect* environment = effects ? effects->GetEnvironmentMap() : nullptr;
    const bool environmentOn = environment && environment->GetSwitch();
    // An environment map that is switched on takes precedence: the bump totals then stay zero and
    // all eight slots are open to lights.
    const bool bump = texturing && texturing->GetMap(NiTexturingProperty::BUMP_INDEX) && !environmentOn;

    // A replacing base texture shows its texels as they are: no lights, no
    // vertex colours.
    if (texturing && texturing->GetApplyMode() == NiTexturingProperty::APPLY_REPLACE)
    {
        const NiTexturingProperty::Map* base = texturing->GetMap(NiTexturingProperty::BASE_INDEX);
        if (base && base->GetTexture())
        {
            pl::gxSetChanAmbColor(pl::GX_COLOR0A0, WHITE);
            pl::gxSetChanMatColor(pl::GX_COLOR0A0, WHITE);
            pl::gxSetChanCtrl(pl::GX_COLOR0A0, false, pl::GX_SRC_REG, pl::GX_SRC_REG, pl::GX_LIGHT_NULL,
                              pl::GX_DF_NONE, pl::GX_AF_NONE);
            pl::gxSetNumChans(1);
            vertexColours = false;
            return;
        }
    }

    const auto* vertexColor =
        static_cast<const NiVertexColorProperty*>(properties->GetProperty(NiProperty::VERTEX_COLOR));
    const auto* material =
        static_cast<const NiMaterialProperty*>(properties->GetProperty(NiProperty::MATERIAL));
    const auto* specular =
        static_cast<const NiSpecularProperty*>(properties->GetProperty(NiProperty::SPECULAR));
    // Without the property, lighting is on and the source is 0. Bit 3 is the lighting mode and
    // bits 4 and 5 are the source, so 0x0018 means lit with source 1.
    const std::uint16_t vcFlags = vertexColor ? vertexColor->GetFlags() : 0x0008;
    const bool lightingMode = (vcFlags & 0x0008) != 0;
    const unsigned int source = (vcFlags >> 4) & 3;

    bool lit = false;
    bool emissiveAsMaterial = false;
    bool ambientUnscaled = false;
    if (!lightingMode)
    {
        // In the unlit mode vertex colours are used only when the source is 1 and the geometry has
        // them. Otherwise the emissive colour becomes the material, which an unlit channel outputs
        // as it is.
        if (!(source == 1 && vertexColours))
        {
            vertexColours = false;
            emissiveAsMaterial = true;
        }
    }
    else
    {
        // Sources 1 and 2 both keep vertex colours as the material; source 2 also leaves the
        // ambient sum unscaled by the material's ambient colour.
        lit = true;
        if (source == 2)
            ambientUnscaled = true;
        else if (source != 1)
            vertexColours = false;
    }
    // Hardware lighting needs normals. Without them the channel outputs its material alone: vertex
    // colours or white, since emissiveAsMaterial stays false in the lighting mode.
    if (!normals)
        lit = false;

    const NiColor emissive = material ? material->GetEmittance() : NiColor(0.0f, 0.0f, 0.0f);
    NiColor e = emissive;
    if (lit)
    {
        // m_bOn marks the slots lit in this draw. SetLightOn may evict only those still off, so
        // all are reset before the walk.
        for (LightSlot& slot : m_akSlots)
            slot.m_bOn = false;
        NiColor ambient(0.0f, 0.0f, 0.0f);
        const bool specularOn = specular && specular->GetSpecular();
        const NiDynamicEffectState::ListItem* pos = effects ? effects->GetLightHeadPos() : nullptr;
        while (pos)
        {
            // GetNext moves pos on before the tests, so skipping a light still advances the loop.
            const auto* light = static_cast<const NiLight*>(NiDynamicEffectState::GetNext(pos));
            if (!light || !light->GetSwitch() || light->GetDimmer() == 0.0f)
                continue;
            const float dimmer = light->GetDimmer();
            const NiColor& a = light->GetAmbientColor();
            // Lights of other types add their dimmed ambient colour too, not just ambient lights:
            // 0.4 at dimmer 0.5 adds 0.2.
            ambient = NiColor(ambient.r + a.r * dimmer, ambient.g + a.g * dimmer, ambient.b + a.b * dimmer);
            if (light->GetEffectType() != NiDynamicEffect::AMBIENT_LIGHT)
                SetLightOn(light, specularOn, NiColor(1.0f, 1.0f, 1.0f), bump);
        }
        // The emissive colour rides in the ambient register, which GX adds to the light sum before
        // multiplying by the material. An ambient sum of 0.2 with a material ambient of 0.5 adds
        // 0.1 to it.
        if (ambientUnscaled)
            e = NiColor(e.r + ambient.r, e.g + ambient.g, e.b + ambient.b);
        else
        {
            const NiColor m = material ? material->GetAmbientColor() : NiColor(0.5f, 0.5f, 0.5f);
            e = NiColor(e.r + ambient.r * m.r, e.g + ambient.g * m.g, e.b + ambient.b * m.b);
        }
    }

    if (!vertexColours)
    {
        const std::uint8_t alpha = NiNGCScaledByte(material ? material->GetAlpha() : 1.0f);
        const pl::GxColor colour =
            emissiveAsMaterial ? NiNGCColor(emissive, alpha) : pl::GxColor{255, 255, 255, alpha};
        pl::gxSetChanMatColor(pl::GX_COLOR0A0, colour);
    }

    if (bump)
    {
        // With no light contributing there is no weighted position: the
        // location stays at the origin rather than dividing by zero.
        if (ms_fBumpTotalIntensity > 0.0f)
        {
            // Until here the location is a weighted sum of world positions; dividing by the total
            // and applying the view turns it into an eye-space point.
            const pl::MtxVec world = toVec(ms_kBumpLightLocation * (1.0f / ms_fBumpTotalIntensity));
            pl::MtxVec eye;
            pl::mtxMultVec(m_afView, &world, &eye);
            ms_kBumpLightLocation = NiPoint3(eye.x, eye.y, eye.z);
        }
        // Clamped only after the division, which needs the full total.
        if (ms_fBumpTotalIntensity > 1.0f)
            ms_fBumpTotalIntensity = 1.0f;
    }

    pl::gxSetChanAmbColor(pl::GX_COLOR0A0, NiNGCColor(e, 255));
    // The mask is complete only here, after the walk. When lit is false it is zero and the channel
    // passes the material through.
    pl::gxSetChanCtrl(pl::GX_COLOR0A0, lit, pl::GX_SRC_REG, vertexColours ? pl::GX_SRC_VTX : pl::GX_SRC_REG,
                      m_ucLightsOn, pl::GX_DF_CLAMP, pl::GX_AF_SPOT);
    pl::gxSetNumChans(1);
}

void NiNGCLightState::SetLightOffMaterialSource(bool vertexColours)
{
    pl::gxSetChanAmbColor(pl::GX_COLOR0A0, WHITE);
    if (!vertexColours)
        pl::gxSetChanMatColor(pl::GX_COLOR0A0, WHITE);
    pl::gxSetChanCtrl(pl::GX_COLOR0A0, false, pl::GX_SRC_REG, vertexColours ? pl::GX_SRC_VTX : pl::GX_SRC_REG,
                      pl::GX_LIGHT_NULL, pl::GX_DF_NONE, pl::GX_AF_NONE);
    pl::gxSetNumChans(1);
}

void NiNGCLightState::PurgeLight(const NiLight* light)
{
    for (int i = 0; i < m_iSlotsInUse; ++i)
    {
        LightSlot& slot = m_akSlots[i];
        // Only slots below m_iSlotsInUse have ever held a light. The count does not shrink when
        // one is freed; the index -1 lets SetLightOn take the slot up again.
        if (slot.m_iLightIndex == light->GetIndex())
        {
            slot.m_iLightIndex = -1;
            slot.m_uiRevision = 0;
            slot.m_bOn = false;
            return;
        }
    }
}

void NiNGCLightState::SetLightOn(const NiLight* light, bool specular, const NiColor& tint, bool bump)
{
    // Bump mapping takes one light object of its own: the draw may then
    // light with the first seven slots only.
    const int limit = bump ? LIGHT_LIMIT - 1 : LIGHT_LIMIT;
    int found = -1;
    for (int i = 0; i < m_iSlotsInUse && i < limit; ++i)
    {
        if (m_akSlots[i].m_iLightIndex == light->GetIndex())
        {
            found = i;
            break;
        }
    }
    if (found >= 0)
    {
        LightSlot& slot = m_akSlots[found];
        // A changed light is rebuilt whole, which places it too; an unchanged one under a new
        // camera is only placed. Otherwise the slot is loaded as it stands.
        if (slot.m_uiRevision != light->GetRevisionID())
            UpdateLight(light, static_cast<unsigned int>(found), specular, tint);
        else if (slot.m_uiCameraRevision != m_uiCameraRevision)
            UpdateLightPositionAndDirection(light, static_cast<unsigned int>(found));
    }
    else
    {
        // The first never-used slot, else the last one not lit in this draw
        // (its light is evicted); with all lit the light is not shown.
        for (int i = 0; i < limit; ++i)
        {
            if (m_akSlots[i].m_iLightIndex == -1)
            {
                found = i;
                break;
            }
        }
        if (found < 0)
        {
            for (int i = limit - 1; i >= 0; --i)
            {
                if (!m_akSlots[i].m_bOn)
                {
                    found = i;
                    break;
                }
            }
        }
        if (found < 0)
            return;
        m_akSlots[found].m_iLightIndex = light->GetIndex();
        UpdateLight(light, static_cast<unsigned int>(found), specular, tint);
        // True only when the used range grows by a fresh slot at its end; reusing a freed or
        // evicted slot leaves the count alone.
        if (found == m_iSlotsInUse)
            ++m_iSlotsInUse;
    }
    LightSlot& slot = m_akSlots[found];
    // The slot number gives the light bit: slot 2 loads as 0x04. With bump mapping the highest is
    // slot 6, 0x40, so no real identity equals POSITIONAL_BUMP_LIGHT.
    const std::uint32_t id = pl::GX_LIGHT0 << found;
    slot.m_bOn = true;
    pl::gxLoadLightObjImm(&slot.m_kLight, id);
    if (bump)
        UpdateBumpLightSettings(light, id);
    m_ucLightsOn = static_cast<std::uint8_t>(m_ucLightsOn | id);
}

// Positions take the full view transform, but directions take it without the translation, which
// would bend them.
void NiNGCLightState::PlaceLight(const NiLight* light, pl::GxLightObj& object)
{
    const std::uint8_t type = light->GetEffectType();
    if (type == NiDynamicEffect::POINT_LIGHT || type == NiDynamicEffect::SPOT_LIGHT)
    {
        const pl::MtxVec world = toVec(light->GetWorldTranslate());
        pl::MtxVec eye;
        pl::mtxMultVec(m_afView, &world, &eye);
        pl::gxInitLightPos(&object, eye.x, eye.y, eye.z);
        if (type == NiDynamicEffect::SPOT_LIGHT)
        {
            const pl::MtxVec direction = toVec(worldDirection(light));
            pl::MtxVec d;
            pl::mtxMultVecSR(m_afView, &direction, &d);
            pl::gxInitLightDir(&object, d.x, d.y, d.z);
        }
        else
            pl::gxInitLightDir(&object, -eye.x, -eye.y, -eye.z);
    }
    else if (type == NiDynamicEffect::DIR_LIGHT)
    {
        const pl::MtxVec direction = toVec(worldDirection(light));
        pl::MtxVec d;
        pl::mtxMultVecSR(m_afView, &direction, &d);
        // A directional light becomes a position very far against its direction: an eye direction
        // of (0, 0, -1) puts it at z = 1048576, so its rays arrive nearly parallel.
        pl::gxInitLightPos(&object, d.x * DIRECTIONAL_DISTANCE, d.y * DIRECTIONAL_DISTANCE,
                           d.z * DIRECTIONAL_DISTANCE);
        pl::gxInitLightDir(&object, d.x, d.y, d.z);
    }
}

// Builds the whole light object, then records the light and camera revisions it was built from;
// SetLightOn relies on both to skip work.
void NiNGCLightState::UpdateLight(const NiLight* light, unsigned int slotIndex, bool, const NiColor& tint)
{
    LightSlot& slot = m_akSlots[slotIndex];
    pl::GxLightObj& object = slot.m_kLight;
    const float dimmer = light->GetDimmer();
    const NiColor& d = light->GetDiffuseColor();
    // The dimmer is folded into the colour and channels saturate: diffuse 0.8 at dimmer 2 gives
    // 255.
    pl::gxInitLightColor(
        &object,
        NiNGCColor(NiColor(dimmer * d.r * tint.r, dimmer * d.g * tint.g, dimmer * d.b * tint.b), 255));
    const std::uint8_t type = light->GetEffectType();
    PlaceLight(light, object);
    if (type == NiDynamicEffect::POINT_LIGHT || type == NiDynamicEffect::SPOT_LIGHT)
    {
        const auto* point = static_cast<const NiPointLight*>(light);
        const bool spot = type == NiDynamicEffect::SPOT_LIGHT;
        pl::gxInitLightAttn(&object, 0.0f, 0.0f, spot ? 0.0f : 1.0f, point->GetConstantAttenuation(),
                            point->GetLinearAttenuation(), point->GetQuadraticAttenuation());
        if (spot)
            pl::gxInitLightSpot(&object, static_cast<const NiSpotLight*>(light)->GetSpotAngle(),
                                pl::GX_SP_COS2);
        else
            pl::gxInitLightSpot(&object, 0.0f, pl::GX_SP_OFF);
    }
    else if (type == NiDynamicEffect::DIR_LIGHT)
    {
        pl::gxInitLightAttn(&object, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        pl::gxInitLightSpot(&object, 0.0f, pl::GX_SP_OFF);
    }
    slot.m_uiRevision = light->GetRevisionID();
    slot.m_uiCameraRevision = m_uiCameraRevision;
}

// The light revision is left alone, because colour and attenuation do not depend on the camera.
void NiNGCLightState::UpdateLightPositionAndDirection(const NiLight* light, unsigned int slotIndex)
{
    LightSlot& slot = m_akSlots[slotIndex];
    slot.m_uiCameraRevision = m_uiCameraRevision;
    // A point light's direction follows its position; only spots keep
    // theirs, which PlaceLight also recomputes.
    PlaceLight(light, slot.m_kLight);
}

void NiNGCLightState::UpdateBumpLightSettings(const NiLight* light, std::uint32_t id)
{
    const NiColor& d = light->GetDiffuseColor();
    // Luminance of the diffuse colour times the dimmer: pure green at dimmer 1 counts 0.587, pure
    // blue only 0.114.
    const float intensity = light->GetDimmer() * (0.299f * d.r + 0.587f * d.g + 0.114f * d.b);
    const std::uint8_t type = light->GetEffectType();
    if (type == NiDynamicEffect::DIR_LIGHT)
    {
        // A directional light adds to the total but has no position to contribute. Once a
        // positional light has set the identity to 0x80 it is kept, while the threshold can still
        // rise.
        ms_fBumpTotalIntensity += intensity;
        if (intensity > m_fStrongestBump)
        {
            m_fStrongestBump = intensity;
            if (ms_eBumpLightID != POSITIONAL_BUMP_LIGHT)
                ms_eBumpLightID = id;
        }
        return;
    }
    if (type != NiDynamicEffect::POINT_LIGHT && type != NiDynamicEffect::SPOT_LIGHT)
        return;
    const auto* point = static_cast<const NiPointLight*>(light);
    const NiPoint3 offset = light->GetWorldTranslate() - m_kObjectPosition;
    const float distance = std::sqrt(offset * offset);
    const float sum = point->GetConstantAttenuation() + point->GetLinearAttenuation() * distance +
                      point->GetQuadraticAttenuation() * distance * distance;
    // A zero sum would divide by zero and counts as no falloff; sums below 1 are capped at full
    // strength. Constant 1 and quadratic 0.01 at distance 10 sum to 2 and give 0.5.
    float attenuation = sum == 0.0f ? 1.0f : 1.0f / sum;
    if (attenuation > 1.0f)
        attenuation = 1.0f;
    float weight = intensity * attenuation;
    ms_fBumpTotalIntensity += weight;
    if (weight > m_fStrongestBump)
    {
        m_fStrongestBump = weight;
        ms_eBumpLightID = POSITIONAL_BUMP_LIGHT;
    }
    if (weight > 1.0f)
        weight = 1.0f;
    ms_kBumpLightLocation += light->GetWorldTranslate() * weight;
    ++m_uiPositionalBumpLights;
}
