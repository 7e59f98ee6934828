/*
 * Builds the GX texture setup for an object, turning its maps and projected effects into TEV
 * stages, coordinate generators, texture matrices and palette slots. SetModelWorldMatrix has to
 * run before SetState, because projected coordinates are computed from the stored world matrix.
 * SetState passes control to UpdatePipeline, which collects the effects, then adds stages in a
 * fixed order, later ones reading colours that earlier ones left in the TEV registers. Member
 * counters hand out the stages, coordinates, maps and matrices, so call order decides who gets a
 * slot when they run short. A stage call that returns false ends the adding of stages.
 */
#include "scenegraph/renderer/NiRenderer_NGCTexturePipeline.h"

#include <algorithm>
#include <cstring>

#include "platform/Matrix/plMatrix_Mtx.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Property.h"
#include "scenegraph/main/NiMain_SourceTexture.h"
#include "scenegraph/main/NiMain_TextureEffect.h"
#include "scenegraph/main/NiMain_TextureTransform.h"
#include "scenegraph/renderer/NiRenderer_NGCLightState.h"
#include "scenegraph/renderer/NiRenderer_NGCRenderer.h"
#include "scenegraph/renderer/NiRenderer_NGCTextureData.h"

namespace
{

// GX values this file passes by number.
constexpr std::uint32_t CC_KONST = 14;
constexpr std::uint32_t CC_ZERO = 15;
constexpr std::uint32_t CC_CPREV = 0;
constexpr std::uint32_t CC_RASC = 10;
constexpr std::uint32_t CC_TEXC = 8;
constexpr std::uint32_t CA_APREV = 0;
constexpr std::uint32_t CA_A0 = 1;
constexpr std::uint32_t CA_RASA = 5;
constexpr std::uint32_t CA_ZERO = 7;
constexpr std::uint32_t TB_ADDHALF = 1;
constexpr std::uint32_t TB_SUBHALF = 2;
constexpr std::uint32_t CS_SCALE_2 = 1;
constexpr std::uint32_t KCSEL_K0 = 12;
constexpr std::uint32_t TG_POS = 0;
constexpr std::uint32_t TG_BINRM = 2;
constexpr std::uint32_t TG_TEX0 = 4;
constexpr std::uint32_t TG_TEXCOORD0 = 12;
constexpr std::uint32_t TG_MTX3x4 = 0;
constexpr std::uint32_t TG_MTX2x4 = 1;
constexpr std::uint32_t TG_BUMP0 = 2;
constexpr std::uint32_t IDENTITY = 60;
constexpr std::uint32_t TEXMTX0 = 30;
constexpr std::uint32_t PTTEXMTX0 = 64;
constexpr std::uint32_t PTIDENTITY = 125;
constexpr std::uint32_t MTX3x4 = 0;
constexpr std::uint32_t MTX2x4 = 1;
constexpr std::uint32_t ITM_OFF = 0;
constexpr std::uint32_t ITM_0 = 1;
constexpr std::uint32_t COLOR0A0 = 4;
constexpr std::uint32_t POSITIONAL_BUMP_LIGHT = 128;

// Does no range check, and the result is used as an index into the ms_ae tables, so the caller
// compares the value with SRC_COUNT first.
constexpr NiNGCTexturePipeline::NGCColorSource S(std::uint32_t v)
{
    return static_cast<NiNGCTexturePipeline::NGCColorSource>(v);
}

} // namespace

// Colour input for a source: 0-2 are TEV registers 0-2, 3 the previous stage, 4 the texture, 5 the
// raster colour, 6 zero, 7 one, and 8 upward the constant that ms_aeColorSel picks. The order has
// to match the NGCColorSource enumerators.
const std::uint32_t NiNGCTexturePipeline::ms_aeCColorArgs[SRC_COUNT] = {
    2,  4,  6,  0,  8,  10, 15, 12, 14, 14, 14, 14, 14, 14,
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14};
// Same index as the table above, but gives the source's alpha spread over the colour channels.
// Source 4 is 8 (texture colour) there and 9 (texture alpha) here; the decal blend uses it as its
// mixing factor.
const std::uint32_t NiNGCTexturePipeline::ms_aeAColorArgs[SRC_COUNT] = {
    3,  5,  7,  1,  9,  11, 15, 12, 14, 14, 14, 14, 14, 14,
    14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14};
// The alpha combiner has its own numbering. Source 7, which is one in the colour table, shares
// input 6 here with the constants.
const std::uint32_t NiNGCTexturePipeline::ms_aeAlphaArgs[SRC_COUNT] = {
    1, 2, 3, 0, 4, 5, 7, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
// Sources up to 8 select constant 0, 9-11 constants 1-3, 12-27 one
// component (red, green, blue, alpha) of constants 0-3 in turn.
const std::uint32_t NiNGCTexturePipeline::ms_aeColorSel[SRC_COUNT] = {12, 12, 12, 12, 12, 12, 12, 12, 12, 13,
                                                                      14, 15, 16, 20, 24, 28, 17, 21, 25, 29,
                                                                      18, 22, 26, 30, 19, 23, 27, 31};
// Indexed by the low two bits of an output source: registers 0-2 become 1-3, and the
// previous-colour source, 3, becomes 0, which is GX_TEVPREV.
const std::uint32_t NiNGCTexturePipeline::ms_aeTevOutputRegs[4] = {1, 2, 3, 0};
// Bit 1 of the clamp mode selects repeat for S and bit 0 selects it for T, so mode 2 gives S = 1
// (repeat) and T = 0 (clamp).
const std::uint32_t NiNGCTexturePipeline::ms_aeClampSMapping[4] = {0, 0, 1, 1};
const std::uint32_t NiNGCTexturePipeline::ms_aeClampTMapping[4] = {0, 1, 0, 1};
const std::uint32_t NiNGCTexturePipeline::ms_aeFilterMagMapping[6] = {0, 1, 1, 0, 0, 1};
// The second index is 1 for a texture with mip levels. Filter mode 2, for example, gives 1
// (linear) without them and 5 (linear within and between levels) with them.
const std::uint32_t NiNGCTexturePipeline::ms_aeFilterMinMapping[6][2] = {{0, 0}, {1, 1}, {1, 5},
                                                                         {1, 2}, {1, 4}, {1, 3}};

NiNGCTexturePipeline::NiNGCTexturePipeline(NiNGCAlphaState* alphaState) : m_pkAlphaState(alphaState)
{
    // Blend modes for projected effects are set here because PushProjectedTexture fills in the
    // other fields and leaves m_eBlend as it was.
    for (TextureSettings& s : m_akProjLights)
        s.m_eBlend = BLEND_MODULATE;
    for (TextureSettings& s : m_akProjShadows)
        s.m_eBlend = BLEND_MODULATE;
    // UpdatePipeline never changes this one, so the fog map depends on it to be mixed in by its
    // own alpha.
    m_kFogMap.m_eBlend = BLEND_DECAL;
}

void NiNGCTexturePipeline::SetState(NiNGCRenderer* renderer, const NiPropertyState* properties,
                                    const NiDynamicEffectState* effects, const float view[3][4],
                                    unsigned int textureSets)
{
    // A null view keeps the matrix from an earlier call.
    if (view)
        pl::mtxCopy(view, m_afView);
    m_kTextureState.SetState(properties, textureSets);
    // With no property state, or no texturing property in it, UpdatePipeline gets null and the
    // base stage falls back to the raster colour.
    const NiTexturingProperty* texturing =
        properties ? static_cast<const NiTexturingProperty*>(properties->GetProperty(NiProperty::TEXTURING))
                   : nullptr;
    UpdatePipeline(renderer, texturing, effects, textureSets);
}

void NiNGCTexturePipeline::SetModelWorldMatrix(const float world[3][4], const NiMatrix3* environmentRotation)
{
    pl::mtxCopy(world, m_afModelWorld);
    // Without a rotation argument the one stored earlier stays in force.
    if (environmentRotation)
        m_kEnvironmentRotation = *environmentRotation;
}

// ---------------------------------------------------------------- stages

bool NiNGCTexturePipeline::BindTexture(TextureSettings* settings, std::uint32_t stage)
{
    // Ordinary and indirect textures draw on the same pool of MAX_COORDS coordinates, hence the
    // sum. On false nothing has been loaded or counted, and the caller goes on with a stage that
    // has no texture.
    if (!settings || !settings->m_pkData || m_uiTexCoords + m_uiIndTexCoords >= MAX_COORDS)
        return false;
    LoadPalette(settings);
    // Map and coordinate numbers are both taken from the same sum, so a texture bound here has the
    // same number for each.
    settings->m_uiMapID = m_uiTexCoords + m_uiIndTexCoords;
    pl::gxLoadTexObj(&settings->m_kTexObj, settings->m_uiMapID);
    settings->m_uiCoordID = ConfigureTextureCoordinateGeneration(settings, stage);
    // Has to come after the coordinate setup, which works out its own number from the same
    // counters.
    ++m_uiTexCoords;
    return true;
}

void NiNGCTexturePipeline::LoadPalette(const TextureSettings* settings)
{
    const std::uint8_t* descriptor = settings->m_pkData->GetTexDescriptor(0);
    // If any of these four descriptor bytes is non-zero the texture has a palette, and its TLUT
    // must be in place before the texture is sampled. The TLUT object and slot were prepared by
    // CreateTexObj.
    if (descriptor && (descriptor[4] | descriptor[5] | descriptor[6] | descriptor[7]))
        pl::gxLoadTlut(&settings->m_kTlutObj, settings->m_uiTlut);
}

bool NiNGCTexturePipeline::AddTextureStage(TextureSettings* settings, NGCColorSource a1, NGCColorSource a2,
                                           NGCColorSource a3, NGCColorSource out)
{
    // False means that no TEV stage is left. A texture that cannot be bound is not a failure: the
    // stage is still added, with null coordinate and map.
    if (m_uiTevStages >= MAX_STAGES)
        return false;
    const std::uint32_t stage = m_uiTevStages++;
    // Counts calls to this method and not TEV stages, so a base stage that follows
    // projected-shadow stages still counts as the first.
    const bool first = m_uiTextureStageCalls++ == 0;
    std::uint32_t coord = pl::GX_TEXCOORD_NULL, map = pl::GX_TEXMAP_NULL;
    if (BindTexture(settings, stage))
        coord = settings->m_uiCoordID, map = settings->m_uiMapID;
    pl::gxSetTevOrder(stage, coord, map, COLOR0A0);
    pl::gxSetTevSwapMode(stage, 0, 0);
    pl::gxSetTevSwapMode(stage, 0, 0);
    const std::uint32_t reg = ms_aeTevOutputRegs[out & 3];
    std::uint32_t scale = pl::GX_CS_SCALE_1;
    if (!settings)
    {
        // Without a texture the first stage passes the raster colour and alpha through; a later
        // one multiplies the previous result by them.
        if (first)
        {
            pl::gxSetTevColorIn(stage, CC_ZERO, CC_ZERO, CC_ZERO, CC_RASC);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_ZERO, CA_ZERO, CA_RASA);
        }
        else
        {
            pl::gxSetTevColorIn(stage, CC_ZERO, CC_CPREV, CC_RASC, CC_ZERO);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_APREV, CA_RASA, CA_ZERO);
        }
    }
    else
    {
        const std::uint32_t c1 = ms_aeCColorArgs[a1], c2 = ms_aeCColorArgs[a2], c3 = ms_aeCColorArgs[a3];
        const std::uint32_t x1 = ms_aeAlphaArgs[a1], x2 = ms_aeAlphaArgs[a2], x3 = ms_aeAlphaArgs[a3];
        // A TEV stage computes d + (1 - c) * a + c * b from its four inputs, given in the order a,
        // b, c, d. The cases below place a1, a2 and a3 in those inputs to get the blend they need.
        switch (settings->m_eBlend)
        {
        case BLEND_ADD:
            // Gives a1 + a3 for colour, while alpha is taken from a3 alone.
            pl::gxSetTevColorIn(stage, c1, CC_ZERO, CC_ZERO, c3);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_ZERO, CA_ZERO, x3);
            break;
        case BLEND_DECAL:
            // Mixes from a2 to a1 by the alpha of a1, then adds a3. With a texture alpha of 0.25
            // the result is three quarters a2 and one quarter texture. The previous alpha is kept.
            pl::gxSetTevColorIn(stage, c2, c1, ms_aeAColorArgs[a1], c3);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_ZERO, CA_ZERO, CA_APREV);
            break;
        case BLEND_MODULATE:
            // Gives a1 * a2 + a3, for alpha as well as colour. A non-zero a3 lets several such
            // stages add up, as the projected lights do.
            pl::gxSetTevColorIn(stage, CC_ZERO, c1, c2, c3);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, x1, x2, x3);
            break;
        case BLEND_DETAIL:
            pl::gxSetTevColorIn(stage, CC_ZERO, c1, c2, c3);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_ZERO, CA_ZERO, CA_A0);
            // Doubles the product, so a detail texel of 0.5 leaves the base unchanged, darker
            // texels darken it and lighter ones brighten it.
            scale = CS_SCALE_2;
            break;
        case BLEND_ADD_PREVIOUS_ALPHA:
        default:
            // Same colour sum as BLEND_ADD, but the previous alpha goes through instead of the
            // alpha of a3.
            pl::gxSetTevColorIn(stage, c1, CC_ZERO, CC_ZERO, c3);
            pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_ZERO, CA_ZERO, CA_APREV);
            break;
        }
    }
    pl::gxSetTevColorOp(stage, pl::GX_TEV_ADD, pl::GX_TB_ZERO, scale, true, reg);
    pl::gxSetTevAlphaOp(stage, pl::GX_TEV_ADD, pl::GX_TB_ZERO, scale, true, reg);
    return true;
}

bool NiNGCTexturePipeline::AddProjectedShadowStage(TextureSettings* settings, NGCColorSource k,
                                                   NGCColorSource b, NGCColorSource c, NGCColorSource out,
                                                   NGCColorSource alpha, NGCColorOp op)
{
    // General two-factor stage: OP_ADD gives k * b + c and OP_SUBTRACT gives c - k * b, while
    // alpha is copied from one source. Despite its name it also serves the shader maps. Null
    // settings are accepted and give a stage that works on registers alone.
    if (m_uiTevStages >= MAX_STAGES)
        return false;
    const std::uint32_t stage = m_uiTevStages++;
    std::uint32_t coord = pl::GX_TEXCOORD_NULL, map = pl::GX_TEXMAP_NULL;
    if (BindTexture(settings, stage))
        coord = settings->m_uiCoordID, map = settings->m_uiMapID;
    // Takes effect when k is one of the constant sources; other sources do not read the constant
    // input.
    pl::gxSetTevKColorSel(stage, ms_aeColorSel[k]);
    pl::gxSetTevOrder(stage, coord, map, COLOR0A0);
    pl::gxSetTevSwapMode(stage, 0, 0);
    pl::gxSetTevSwapMode(stage, 0, 0);
    pl::gxSetTevColorIn(stage, CC_ZERO, ms_aeCColorArgs[k], ms_aeCColorArgs[b], ms_aeCColorArgs[c]);
    pl::gxSetTevAlphaIn(stage, CA_ZERO, CA_ZERO, CA_ZERO, ms_aeAlphaArgs[alpha]);
    const std::uint32_t reg = ms_aeTevOutputRegs[out & 3];
    pl::gxSetTevColorOp(stage, op == OP_SUBTRACT ? pl::GX_TEV_SUB : pl::GX_TEV_ADD, pl::GX_TB_ZERO,
                        pl::GX_CS_SCALE_1, true, reg);
    pl::gxSetTevAlphaOp(stage, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, reg);
    return true;
}

bool NiNGCTexturePipeline::AddDiffuseBumpStages(TextureSettings* settings)
{
    // Two stages are needed, so with just one left nothing is added.
    if (m_uiTevStages >= MAX_STAGES - 1)
        return false;
    const std::uint32_t a = m_uiTevStages++;
    const std::uint32_t b = m_uiTevStages++;
    std::uint32_t coordA = pl::GX_TEXCOORD_NULL, coordB = pl::GX_TEXCOORD_NULL, map = pl::GX_TEXMAP_NULL;
    // The bump effect needs two coordinates, the plain one and the one shifted towards the light.
    // Both read the same map.
    if (settings && settings->m_pkData && m_uiTexCoords + m_uiIndTexCoords < MAX_COORDS - 1)
    {
        LoadPalette(settings);
        map = m_uiTexCoords + m_uiIndTexCoords;
        settings->m_uiMapID = map;
        pl::gxLoadTexObj(&settings->m_kTexObj, map);
        coordB = ConfigureBumpCoordinateGeneration(settings);
        // ConfigureBumpCoordinateGeneration returns the second of two neighbouring coordinates, so
        // the plain one is just below it.
        coordA = coordB - 1;
        settings->m_uiCoordID = coordB;
        m_uiTexCoords += 2;
    }
    // An intensity of 1.0 gives 192, and 2.0 would give 384 and is cut to 255. The clamp has to
    // come before the cast, since a float outside the byte range has no defined conversion.
    const float k = std::clamp(NiNGCLightState::GetBumpIntensity() * 192.0f, 0.0f, 255.0f);
    const std::uint8_t kk = static_cast<std::uint8_t>(k);
    pl::gxSetTevKColor(0, pl::GxColor{kk, kk, kk, kk});
    const std::uint32_t stages[2] = {a, b};
    const std::uint32_t coords[2] = {coordA, coordB};
    for (int i = 0; i < 2; ++i)
    {
        const std::uint32_t s = stages[i];
        pl::gxSetTevOrder(s, coords[i], map, COLOR0A0);
        pl::gxSetTevKColorSel(s, KCSEL_K0);
        pl::gxSetTevSwapMode(s, 0, 1);
        // The two stages together give previous + K * (plain sample - shifted sample). With
        // previous 0.4, K 0.5 and samples 0.6 and 0.2, the first stage gives 0.4 + 0.3 + 0.5 = 1.2
        // and the second 1.2 - 0.1 - 0.5 = 0.6.
        pl::gxSetTevColorIn(s, CC_ZERO, CC_TEXC, CC_KONST, CC_CPREV);
        pl::gxSetTevAlphaIn(s, CA_ZERO, CA_ZERO, CA_ZERO, CA_APREV);
        // Clamping is off in the first stage because its half offset can push the sum above 1; the
        // second stage takes the half away again and clamps. Clamping early would lose the part
        // above 1.
        if (i == 0)
            pl::gxSetTevColorOp(s, pl::GX_TEV_ADD, TB_ADDHALF, pl::GX_CS_SCALE_1, false, pl::GX_TEVPREV);
        else
            pl::gxSetTevColorOp(s, pl::GX_TEV_SUB, TB_SUBHALF, pl::GX_CS_SCALE_1, true, pl::GX_TEVPREV);
        pl::gxSetTevAlphaOp(s, pl::GX_TEV_ADD, pl::GX_TB_ZERO, pl::GX_CS_SCALE_1, true, pl::GX_TEVPREV);
    }
    if (settings && settings->m_pkData)
    {
        const std::uint32_t size = std::max(settings->m_pkData->GetWidth(), settings->m_pkData->GetHeight());
        // Two texels of the longer side in texture units: a 256 by 128 map gives 2 / 256 =
        // 0.0078125. A size of zero falls back to 1 and avoids the division.
        m_fBumpScale = size ? 2.0f / static_cast<float>(size) : 1.0f;
    }
    // False here as on the early exit. The caller stores it in go, so no glow or fog stage follows
    // the emboss pair.
    return false;
}

// ---------------------------------------------------------------- textures

NiNGCTexturePipeline::TextureSettings*
NiNGCTexturePipeline::InitStaticPipelineTexture(NiNGCRenderer* renderer, const NiTexturingProperty::Map* map,
                                                MTextBlend blend, unsigned int set)
{
    // Returns null when the map has no texture, the slots are used up or the renderer data cannot
    // be had; callers then leave the map out. The pointer returned refers to a slot in m_akMaps,
    // which the next UpdatePipeline run hands out again.
    if (m_uiMaps >= MAX_MAPS || !map || !map->GetTexture())
        return nullptr;
    NiTexture* texture = map->GetTexture();
    NiNGCTextureData* data = nullptr;
    if (texture->GetRendererData())
    {
        data = NiDynamicCast<NiNGCTextureData>(texture->GetRendererData());
        auto* source = NiDynamicCast<NiSourceTexture>(texture);
        auto* sourceData = NiDynamicCast<NiNGCSourceTextureData>(data);
        // Non-static source textures get the chance to refresh their data before use, and a failed
        // refresh drops the map.
        if (source && !source->GetStatic() && sourceData && !sourceData->UpdateAndUseTexture())
            return nullptr;
    }
    else
    {
        auto* source = NiDynamicCast<NiSourceTexture>(texture);
        if (!renderer || !source || !renderer->CreateSourceTextureRendererData(source))
            return nullptr;
        // Creation attaches the data to the texture, so it has to be read again here.
        data = NiDynamicCast<NiNGCTextureData>(texture->GetRendererData());
    }
    if (!data)
        return nullptr;
    // The slot is taken after the checks that can fail, so a rejected map does not use one up. The
    // reset below clears transform, bump and projection fields left from earlier use.
    TextureSettings& s = m_akMaps[m_uiMaps++];
    s = TextureSettings();
    s.m_pkData = data;
    const unsigned int clamp = map->GetClampMode() & 3u;
    s.m_eWrapS = ms_aeClampSMapping[clamp];
    s.m_eWrapT = ms_aeClampTMapping[clamp];
    const unsigned int filter = std::min<unsigned int>(map->GetFilterMode(), 5u);
    s.m_eMagFilter = ms_aeFilterMagMapping[filter];
    s.m_eMinFilter = ms_aeFilterMinMapping[filter][data->IsMipMapped() ? 1 : 0];
    s.m_eBlend = blend;
    s.m_uiSet = set;
    if (const NiTextureTransform* transform = map->GetTextureTransform())
    {
        // The settings keep a pointer to the matrix and not a copy, so it must be brought up to
        // date now and the transform must outlive this setup.
        if (transform->IsMatrixDirty())
            transform->UpdateMatrix();
        s.m_pkTransform = &transform->GetMatrix();
    }
    CreateTexObj(&s);
    return &s;
}

void NiNGCTexturePipeline::CreateTexObj(TextureSettings* settings)
{
    NiNGCTextureData::Descriptor d;
    if (!settings->m_pkData || !settings->m_pkData->GetDescriptor(d))
        return;
    // A texture with a single level is treated as having no mip levels, whatever the data object
    // reports.
    const bool mipmapped = settings->m_pkData->IsMipMapped() && d.minLevel != d.maxLevel;
    std::uint32_t minFilter = settings->m_eMinFilter;
    // GX cannot blend between mip levels of palette textures, so filters 4 and 5 drop to 3, which
    // is linear within the nearest level.
    if (d.colours && (minFilter == 4 || minFilter == 5))
        minFilter = 3;
    // Mip filters need mip levels: without them, anything but nearest becomes plain linear. A
    // palette texture with filter 5 and one level goes from 5 to 3 and then to 1.
    if (!mipmapped && minFilter != 0)
        minFilter = 1;
    if (d.colours)
    {
        // The slot number stays within MAX_PALETTES; once the slots are used up, further palettes
        // get the last one. LoadPalette loads into this slot when the texture is bound.
        settings->m_uiTlut = m_uiPalettes < MAX_PALETTES ? m_uiPalettes++ : MAX_PALETTES - 1;
        pl::gxInitTlutObj(&settings->m_kTlutObj, d.colours, d.colourFormat, d.entries);
        pl::gxInitTexObjCI(&settings->m_kTexObj, d.texels, d.width, d.height, d.format, settings->m_eWrapS,
                           settings->m_eWrapT, mipmapped, settings->m_uiTlut);
    }
    else
    {
        pl::gxInitTexObj(&settings->m_kTexObj, d.texels, d.width, d.height, d.format, settings->m_eWrapS,
                         settings->m_eWrapT, mipmapped);
    }
    pl::gxInitTexObjLOD(&settings->m_kTexObj, minFilter, settings->m_eMagFilter, d.minLevel, d.maxLevel,
                        d.lodBias, false, d.edgeLod != 0, pl::GX_ANISO_1);
}

std::uint32_t NiNGCTexturePipeline::NextTexMatrix()
{
    // GX texture matrices lie three rows apart, so the ids run 30, 33, 36 and so on. Past the
    // limit the last matrix is handed out again.
    const std::uint32_t n = m_uiTexMatrices < MAX_MATRICES ? m_uiTexMatrices : MAX_MATRICES - 1;
    ++m_uiTexMatrices;
    return TEXMTX0 + 3 * n;
}

void NiNGCTexturePipeline::LoadTransform2x4(const NiMatrix3& m, std::uint32_t id)
{
    // GX feeds a texture coordinate in as (s, t, 1, 1). The offset in the third column is
    // therefore applied once, and the fourth column has to stay zero. The third row fills the
    // array but is not loaded as a 2x4 matrix.
    const float rows[3][4] = {{m.GetEntry(0, 0), m.GetEntry(0, 1), m.GetEntry(0, 2), 0.0f},
                              {m.GetEntry(1, 0), m.GetEntry(1, 1), m.GetEntry(1, 2), 0.0f},
                              {0.0f, 0.0f, 1.0f, 0.0f}};
    pl::gxLoadTexMtxImm(rows, id, MTX2x4);
}

std::uint32_t NiNGCTexturePipeline::ConfigureTextureCoordinateGeneration(TextureSettings* settings,
                                                                         std::uint32_t stage)
{
    // The caller adds to its counter after this returns, so the sum is the first free coordinate.
    const std::uint32_t c = m_uiTexCoords + m_uiIndTexCoords;
    if (settings->m_uiSet == PROJECTED_SET)
    {
        const std::uint32_t matrix = NextTexMatrix();
        if (settings->m_bSphere)
        {
            float p[3][4];
            pl::mtxCopy(settings->m_afProjection, p);
            // The post matrix works on the binormal, which is normalised first. This entry is the
            // constant term of the third output, the one used as divisor for a 3x4 generator.
            p[2][3] = 1.0f;
            pl::gxLoadTexMtxImm(p, PTTEXMTX0, MTX3x4);
            pl::gxSetTexCoordGen2(c, TG_MTX3x4, TG_BINRM, IDENTITY, true, PTTEXMTX0);
        }
        else
        {
            float m[3][4];
            // The source is the model-space position, so the world matrix goes first and the
            // projection after it. The world matrix of the current object must already be stored.
            pl::mtxConcat(settings->m_afProjection, m_afModelWorld, m);
            pl::gxLoadTexMtxImm(m, matrix, settings->m_bPerspective ? MTX3x4 : MTX2x4);
            pl::gxSetTexCoordGen2(c, settings->m_bPerspective ? TG_MTX3x4 : TG_MTX2x4, TG_POS, matrix, false,
                                  PTIDENTITY);
        }
        if (const NiTexturingProperty::BumpMap* bump = settings->m_pkBumpMap)
        {
            // The upper two rows of the bump matrix turn an indirect texel into an offset for this
            // stage's coordinate. The indirect map and coordinate were chosen by UpdatePipeline
            // before the environment stage was added.
            const float offset[2][3] = {{bump->m_fBumpMat00, bump->m_fBumpMat01, 0.0f},
                                        {bump->m_fBumpMat10, bump->m_fBumpMat11, 0.0f}};
            pl::gxSetIndTexMtx(ITM_0, offset, 0);
            pl::gxSetIndTexOrder(0, settings->m_uiIndCoordID, settings->m_uiIndMapID);
            pl::gxSetIndTexCoordScale(0, 0, 0);
            pl::gxSetTevIndBumpXYZ(stage, 0, ITM_0);
            // The indirect setting belongs to a TEV stage number and outlasts one setup. When the
            // environment moves to another stage, the old one has to be turned off or it would go
            // on being distorted.
            if (m_uiLastIndirectStage != stage)
            {
                pl::gxSetTevIndBumpXYZ(m_uiLastIndirectStage, 0, ITM_OFF);
                m_uiLastIndirectStage = stage;
            }
        }
        return c;
    }
    if (!settings->m_pkTransform)
    {
        // With no transform the identity matrix does, and no matrix slot is used.
        pl::gxSetTexCoordGen2(c, TG_MTX2x4, TG_TEX0 + settings->m_uiSet, IDENTITY, false, PTIDENTITY);
        return c;
    }
    const std::uint32_t matrix = NextTexMatrix();
    LoadTransform2x4(*settings->m_pkTransform, matrix);
    pl::gxSetTexCoordGen2(c, TG_MTX2x4, TG_TEX0 + settings->m_uiSet, matrix, false, PTIDENTITY);
    return c;
}

std::uint32_t NiNGCTexturePipeline::ConfigureBumpCoordinateGeneration(TextureSettings* settings)
{
    const std::uint32_t c = m_uiTexCoords + m_uiIndTexCoords;
    const std::uint32_t id = NiNGCLightState::GetBumpLightID();
    std::uint32_t bumpType = TG_BUMP0;
    // GX light ids are single bits and the bump generator types are numbered in the same order, so
    // id 4 matches n = 2 and gives type 4. An id that matches no bit keeps the type for light 0.
    for (std::uint32_t n = 0; n < 8; ++n)
        if (id == (1u << n))
            bumpType = TG_BUMP0 + n;
    // The positional bump light is loaded here, with a position and nothing else. Other light ids
    // are not loaded by this method.
    if (id == POSITIONAL_BUMP_LIGHT)
    {
        pl::GxLightObj light;
        const NiPoint3 at = NiNGCLightState::GetBumpLightLocation();
        pl::gxInitLightPos(&light, at.x, at.y, at.z);
        pl::gxLoadLightObjImm(&light, POSITIONAL_BUMP_LIGHT);
    }
    std::uint32_t matrix = IDENTITY;
    if (settings->m_pkTransform)
    {
        matrix = NextTexMatrix();
        LoadTransform2x4(*settings->m_pkTransform, matrix);
    }
    pl::gxSetTexCoordGen2(c, TG_MTX2x4, TG_TEX0 + settings->m_uiSet, matrix, false, PTIDENTITY);
    // The bump generator shifts a coordinate that has already been generated, so it takes
    // coordinate c as its source and must come after it.
    pl::gxSetTexCoordGen2(c + 1, bumpType, TG_TEXCOORD0 + c, matrix, false, PTIDENTITY);
    return c + 1;
}

bool NiNGCTexturePipeline::PushProjectedTexture(const NiTextureEffect* effect, TextureSettings* settings)
{
    // m_uiProjected is one limit for lights, shadows, environment and fog together. On any false
    // return it is not raised, so a refused effect takes no slot.
    if (m_uiProjected >= MAX_PROJECTED || !effect || !effect->GetSwitch())
        return false;
    NiTexture* texture = effect->GetEffectTexture();
    // Unlike InitStaticPipelineTexture this does not create renderer data; an effect whose texture
    // has none yet is left out.
    NiNGCTextureData* data = texture ? NiDynamicCast<NiNGCTextureData>(texture->GetRendererData()) : nullptr;
    if (!data)
        return false;
    switch (effect->GetTextureCoordGen())
    {
    case NiTextureEffect::WORLD_PARALLEL:
        settings->m_bPerspective = false, settings->m_bSphere = false;
        break;
    case NiTextureEffect::WORLD_PERSPECTIVE:
        settings->m_bPerspective = true, settings->m_bSphere = false;
        break;
    case NiTextureEffect::SPHERE_MAP:
        settings->m_bPerspective = true, settings->m_bSphere = true;
        break;
    default:
        return false;
    }
    settings->m_uiSet = PROJECTED_SET;
    // The clipping-plane flag serves as the pairing mark: on a shadow, it joins that shadow to the
    // one before it in the list.
    settings->m_bPair = effect->GetClippingPlaneEnable();
    const NiMatrix3& m = effect->GetWorldProjectionMatrix();
    const NiPoint3& t = effect->GetWorldProjectionTranslation();
    const float translation[3] = {t.x, t.y, t.z};
    for (int r = 0; r < 3; ++r)
    {
        for (int col = 0; col < 3; ++col)
            settings->m_afProjection[r][col] = m.GetEntry(r, col);
        // The translation becomes the fourth column, which makes a 3x4 matrix that can be joined
        // with the world matrix.
        settings->m_afProjection[r][3] = translation[r];
    }
    ++m_uiProjected;
    settings->m_pkData = data;
    const unsigned int filter = std::min<std::uint32_t>(effect->GetTextureFilter(), 5u);
    const unsigned int clamp = effect->GetTextureClamp() & 3u;
    settings->m_eMagFilter = ms_aeFilterMagMapping[filter];
    settings->m_eMinFilter = ms_aeFilterMinMapping[filter][data->IsMipMapped() ? 1 : 0];
    settings->m_eWrapS = ms_aeClampSMapping[clamp];
    settings->m_eWrapT = ms_aeClampTMapping[clamp];
    CreateTexObj(settings);
    return true;
}

void NiNGCTexturePipeline::UpdateProjectedTextures(const NiDynamicEffectState* effects)
{
    if (!effects)
        return;
    // GetNext moves pos on as it returns the effect, which is why the loop has no step of its own.
    // Refused effects leave no gap, because the count rises after a successful push.
    for (const NiDynamicEffectState::ListItem* pos = effects->GetProjLightHeadPos(); pos;)
    {
        auto* effect = static_cast<const NiTextureEffect*>(NiDynamicEffectState::GetNext(pos));
        if (m_uiProjLights < MAX_PROJECTED && PushProjectedTexture(effect, &m_akProjLights[m_uiProjLights]))
            ++m_uiProjLights;
    }
    for (const NiDynamicEffectState::ListItem* pos = effects->GetProjShadowHeadPos(); pos;)
    {
        auto* effect = static_cast<const NiTextureEffect*>(NiDynamicEffectState::GetNext(pos));
        if (m_uiProjShadows < MAX_PROJECTED &&
            PushProjectedTexture(effect, &m_akProjShadows[m_uiProjShadows]))
            ++m_uiProjShadows;
    }
    if (const NiTextureEffect* environment = effects->GetEnvironmentMap())
    {
        m_bEnvironment = PushProjectedTexture(environment, &m_kEnvironment);
        if (m_bEnvironment)
            m_bEnvironmentSphere = m_kEnvironment.m_bSphere;
    }
    if (const NiTextureEffect* fog = effects->GetFogMap())
        m_bFogMap = PushProjectedTexture(fog, &m_kFogMap);
}

// ---------------------------------------------------------------- program

void NiNGCTexturePipeline::UpdatePipeline(NiNGCRenderer* renderer, const NiTexturingProperty* property,
                                          const NiDynamicEffectState* effects, unsigned int sets)
{
    using TP = NiTexturingProperty;
    // 1. Effects first (they take their palette slots before the reset).
    m_uiProjLights = m_uiProjShadows = 0;
    m_bEnvironment = m_bFogMap = false;
    m_bEnvironmentSphere = false;
    // Cleared so that the environment does not keep a bump map from an earlier object; step 12a
    // sets it again when it applies.
    m_kEnvironment.m_pkBumpMap = nullptr;
    m_bEmbossBump = false;
    m_uiProjected = 0;
    UpdateProjectedTextures(effects);
    m_uiTexCoords = m_uiIndTexCoords = 0;
    m_uiTevStages = m_uiTextureStageCalls = 0;
    m_uiMaps = m_uiPalettes = m_uiProjected = m_uiTexMatrices = 0;

    // Maps that ask for a missing coordinate set get the last one: index 3 with 2 sets gives 1.
    // With zero sets the subtraction would wrap, so callers test sets first.
    auto mapSet = [sets](const TP::Map* map)
    { return map->GetTextureIndex() < sets ? map->GetTextureIndex() : sets - 1; };
    // A map without a texture counts as absent, so a non-null result has a texture.
    auto slot = [property](unsigned int i) -> const TP::Map*
    {
        const TP::Map* map = property ? property->GetMap(i) : nullptr;
        return map && map->GetTexture() ? map : nullptr;
    };

    // 2. Map settings.
    TextureSettings *base = nullptr, *detail = nullptr, *dark = nullptr, *glow = nullptr;
    if (sets && property)
    {
        if (const TP::Map* map = slot(TP::BASE_INDEX))
        {
            const TP::ApplyMode mode = property->GetApplyMode();
            const MTextBlend blend =
                mode == TP::APPLY_DECAL ? BLEND_DECAL
                : (mode == TP::APPLY_MODULATE || mode == TP::APPLY_HILIGHT || mode == TP::APPLY_HILIGHT2)
                    ? BLEND_MODULATE
                    : BLEND_ADD;
            base = InitStaticPipelineTexture(renderer, map, blend, 0);
        }
        // Detail is a factor on the base colour, so without a base it is not set up.
        if (base)
            if (const TP::Map* map = slot(TP::DETAIL_INDEX))
                detail = InitStaticPipelineTexture(renderer, map, BLEND_DETAIL, mapSet(map));
        if (const TP::Map* map = slot(TP::DARK_INDEX))
            dark = InitStaticPipelineTexture(renderer, map, BLEND_MODULATE, mapSet(map));
        if (renderer && renderer->GetBloomPipeline())
            if (const TP::Map* map = slot(TP::GLOW_INDEX))
                glow = InitStaticPipelineTexture(renderer, map, BLEND_ADD, mapSet(map));
    }

    // 3.
    const bool toRegister = m_uiProjLights || dark || detail;
    const bool lights = m_uiProjLights || dark;
    bool go = true;

    // 4. Projected-shadow pairs.
    bool pairs = false;
    bool paired[MAX_PROJECTED] = {};
    // Comparing i + 1 avoids the wrap that m_uiProjShadows - 1 would have with no shadows.
    for (unsigned int i = 0; go && i + 1 < m_uiProjShadows; ++i)
    {
        if (paired[i] || !m_akProjShadows[i + 1].m_bPair)
            continue;
        // The first pair writes its result to register 2. Later pairs use register 1 and are then
        // multiplied into register 2, which gathers the product.
        const NGCColorSource r = pairs ? SRC_REG1 : SRC_REG2;
        // A pair takes two stages: the first copies shadow A to register 0, the second computes 1
        // - A * B. With A = 0.5 and B = 0.5 the pair lets through 0.75 of the light.
        go = AddProjectedShadowStage(&m_akProjShadows[i], SRC_TEXTURE, SRC_ONE, SRC_ZERO, SRC_REG0, SRC_ZERO,
                                     OP_ADD);
        if (go)
            go = AddProjectedShadowStage(&m_akProjShadows[i + 1], SRC_TEXTURE, SRC_REG0, SRC_ONE, r, SRC_ZERO,
                                         OP_SUBTRACT);
        if (go && pairs)
            go = AddProjectedShadowStage(nullptr, SRC_REG1, SRC_REG2, SRC_ZERO, SRC_REG2, SRC_ZERO, OP_ADD);
        paired[i] = paired[i + 1] = true;
        pairs = true;
        // Steps past the second shadow of the pair along with the loop's own step. The paired
        // flags keep step 10 from applying either one again.
        ++i;
    }

    // 5. Shader maps or the base.
    bool baseAdded = false;
    const TP::NiShaderMapArray* shaderMaps = property ? property->GetShaderMaps() : nullptr;
    if (go && shaderMaps && shaderMaps->GetEffectiveSize() > 0)
    {
        for (unsigned int k = 0; go && k < shaderMaps->GetEffectiveSize(); ++k)
        {
            const TP::ShaderMap* map =
                k < shaderMaps->GetSize() ? shaderMaps->GetAt(static_cast<std::uint16_t>(k)) : nullptr;
            if (!map || !map->GetTexture() || !sets)
                continue;
            TextureSettings* s = InitStaticPipelineTexture(renderer, map, BLEND_DECAL, mapSet(map));
            if (!s)
                continue;
            // An id outside the source tables becomes zero, so the map adds nothing to the colour.
            const NGCColorSource id = map->m_uiID < SRC_COUNT ? S(map->m_uiID) : SRC_ZERO;
            // Adds source * texture to the running colour. Shader maps replace the base: baseAdded
            // stays false, and that also skips the detail stage.
            go = AddProjectedShadowStage(s, id, SRC_TEXTURE, k == 0 ? SRC_ZERO : SRC_PREV, SRC_PREV, SRC_ZERO,
                                         OP_ADD);
        }
    }
    else if (go)
    {
        const NGCColorSource out = toRegister ? SRC_REG0 : SRC_PREV;
        // Replace mode shows the texture without the raster colour. Its blend is BLEND_ADD, so the
        // stage gives zero plus the texture, for colour and alpha.
        if (property && property->GetApplyMode() == TP::APPLY_REPLACE)
            baseAdded = AddTextureStage(base, SRC_ZERO, SRC_ZERO, SRC_TEXTURE, out);
        else
            baseAdded = AddTextureStage(base, SRC_TEXTURE, SRC_RASTER, SRC_ZERO, out);
        // A missing base texture does not stop the setup, since AddTextureStage accepts null and
        // returns true. This turns false when no stage is left.
        go = baseAdded;
    }

    // 6. Detail.
    if (go && detail && baseAdded)
        go = AddTextureStage(detail, SRC_TEXTURE, SRC_REG0, SRC_ZERO, lights ? SRC_REG0 : SRC_PREV);

    // 7-8. Projected lights, then the dark map as one more.
    unsigned int lightStages = 0;
    // Sums the light products: the first starts from zero and later ones add to the previous
    // colour. With a base of 0.5 and lights of 0.4 and 0.6, the result goes 0.2, then 0.5. The
    // base is read from register 0 each time, so the lights do not multiply one another.
    auto addLight = [&](TextureSettings* s)
    {
        const NGCColorSource a3 = lightStages++ == 0 ? SRC_ZERO : SRC_PREV;
        s->m_eBlend = baseAdded ? BLEND_MODULATE : BLEND_ADD;
        go = AddTextureStage(s, SRC_TEXTURE, baseAdded ? SRC_REG0 : SRC_ZERO, a3, SRC_PREV);
    };
    for (unsigned int i = 0; go && i < m_uiProjLights; ++i)
        addLight(&m_akProjLights[i]);
    // Goes through the same sum, so with one projected light the result is base * (light + dark).
    if (go && dark)
        addLight(dark);

    // 9. Decals.
    if (property)
        for (unsigned int i = TP::DECAL_BASE; go && i < property->GetMaps().GetSize(); ++i)
            if (const TP::Map* map = slot(i); map && sets)
                if (TextureSettings* s = InitStaticPipelineTexture(renderer, map, BLEND_DECAL, mapSet(map)))
                    go = AddTextureStage(s, SRC_TEXTURE, SRC_PREV, SRC_ZERO, SRC_PREV);

    // 10. Unpaired projected shadows.
    for (unsigned int i = 0; go && i < m_uiProjShadows; ++i)
        if (!paired[i])
        {
            m_akProjShadows[i].m_eBlend = BLEND_MODULATE;
            go = AddTextureStage(&m_akProjShadows[i], SRC_TEXTURE, SRC_PREV, SRC_ZERO, SRC_PREV);
        }

    // 11. The pairs darken everything so far.
    if (go && pairs)
        go = AddProjectedShadowStage(nullptr, SRC_REG2, SRC_PREV, SRC_ZERO, SRC_PREV, SRC_PREV, OP_ADD);

    const TP::Map* bumpMap = property ? property->GetMap(TP::BUMP_INDEX) : nullptr;
    // The bump map is used either to distort the environment or for emboss. With an active
    // environment, emboss is not tried.
    if (go && m_bEnvironment)
    {
        // 12a. Indirect bump for the environment.
        if (bumpMap && bumpMap->GetTexture() && sets && m_uiTexCoords + m_uiIndTexCoords < MAX_COORDS - 1)
        {
            if (TextureSettings* s = InitStaticPipelineTexture(renderer, bumpMap, BLEND_ADD, mapSet(bumpMap)))
            {
                if (m_uiTexCoords + m_uiIndTexCoords < MAX_COORDS && s->m_pkData)
                {
                    LoadPalette(s);
                    s->m_uiMapID = m_uiTexCoords + m_uiIndTexCoords;
                    pl::gxLoadTexObj(&s->m_kTexObj, s->m_uiMapID);
                    // This texture is not projected, so the stage number passed here is not read.
                    // It takes a coordinate but adds no TEV stage, and so the indirect counter is
                    // raised and not the ordinary one.
                    s->m_uiCoordID = ConfigureTextureCoordinateGeneration(s, m_uiTevStages);
                    ++m_uiIndTexCoords;
                    // The bump slot has to hold a BumpMap, as its matrix entries are read when the
                    // environment stage is bound.
                    m_kEnvironment.m_pkBumpMap = static_cast<const TP::BumpMap*>(bumpMap);
                    m_kEnvironment.m_uiIndCoordID = s->m_uiCoordID;
                    m_kEnvironment.m_uiIndMapID = s->m_uiMapID;
                }
                else
                {
                    go = false;
                }
            }
        }
        // 12b. Gloss.
        bool gloss = false;
        // Gloss goes to register 1 so that the previous colour survives for the environment stage.
        // The MAX_COORDS - 1 test keeps a coordinate free for the environment itself.
        if (go)
            if (const TP::Map* map = slot(TP::GLOSS_INDEX);
                map && sets && m_uiTexCoords + m_uiIndTexCoords < MAX_COORDS - 1)
                if (TextureSettings* s =
                        InitStaticPipelineTexture(renderer, map, BLEND_ADD_PREVIOUS_ALPHA, mapSet(map)))
                    go = gloss = AddTextureStage(s, SRC_ZERO, SRC_ZERO, SRC_TEXTURE, SRC_REG1);
        // 12c. The environment itself.
        if (go)
        {
            // With gloss the stage gives environment * gloss + previous, so a gloss texel of 0
            // removes the reflection. Without gloss the environment is added at full strength.
            m_kEnvironment.m_eBlend = gloss ? BLEND_MODULATE : BLEND_ADD;
            go = AddTextureStage(&m_kEnvironment, SRC_TEXTURE, gloss ? SRC_REG1 : SRC_ZERO, SRC_PREV,
                                 SRC_PREV);
        }
    }
    else if (go && bumpMap && m_uiTexCoords + m_uiIndTexCoords < MAX_COORDS - 1 &&
             NiNGCLightState::GetBumpLightID() != 0 && bumpMap->GetTexture() && sets)
    {
        // 13. Emboss.
        if (TextureSettings* s = InitStaticPipelineTexture(renderer, bumpMap, BLEND_ADD, mapSet(bumpMap)))
        {
            go = AddDiffuseBumpStages(s);
            m_uiEmbossTextureSet = s->m_uiSet;
            m_bEmbossBump = true;
        }
    }

    // 14. Glow; 15. fog map.
    if (go && glow)
        go = AddTextureStage(glow, SRC_TEXTURE, SRC_ZERO, SRC_PREV, SRC_PREV);
    // Fog comes after the other stages and mixes over their result by the alpha of its texture,
    // leaving the previous alpha alone.
    if (go && m_bFogMap)
        go = AddTextureStage(&m_kFogMap, SRC_TEXTURE, SRC_PREV, SRC_ZERO, SRC_PREV);

    // 16.
    pl::gxSetNumTevStages(static_cast<std::uint8_t>(m_uiTevStages));
    // Indirect coordinates must be counted too, because they come from the same generators as the
    // ordinary ones.
    pl::gxSetNumTexGens(static_cast<std::uint8_t>(m_uiTexCoords + m_uiIndTexCoords));
    if (m_uiIndTexCoords)
    {
        pl::gxSetNumIndStages(1);
        // Remembers across objects that the indirect stage is on, so the shut-down below runs
        // once, for the first setup that does not need it.
        m_bIndirectOn = true;
    }
    else if (m_bIndirectOn)
    {
        pl::gxSetNumIndStages(0);
        // The TEV stage that used the offset is switched off along with the indirect stage count;
        // otherwise it would still refer to an indirect stage that no longer runs.
        pl::gxSetTevIndBumpXYZ(m_uiLastIndirectStage, 0, ITM_OFF);
        m_bIndirectOn = false;
    }
}
