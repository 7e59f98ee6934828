/*
 * Creates the maps and render targets for one light's shadow and shares one static table of global
 * shader constants between all shadows. The first shadow constructed registers the constants and
 * the last one destroyed releases them. In between, the getters pair a shared entry with the
 * address of this shadow's own value, while the update methods write a value straight into an
 * entry. The shadow's type decides which maps and targets the constructor makes, and getTarget and
 * the constant getters branch on the same type.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLShadow.h"

#include "engine/StandardLibrary/kStandardLibrary_String.h"
#include "scenegraph/main/NiMain_RenderedTexture.h"
#include "scenegraph/main/NiMain_ShaderFactory.h"

std::int32_t kNDLShadow::s_constantRefCount = 0;
NiGlobalConstantEntry* kNDLShadow::s_vpConstants[12] = {};
NiGlobalConstantEntry* kNDLShadow::s_ccConstants[4] = {};
NiGlobalConstantEntry* kNDLShadow::s_ilrConstants[4] = {};
NiGlobalConstantEntry* kNDLShadow::s_plfConstants[4] = {};
NiGlobalConstantEntry* kNDLShadow::s_slfConstants[4] = {};
NiGlobalConstantEntry* kNDLShadow::s_lpConstant = nullptr;
NiGlobalConstantEntry* kNDLShadow::s_ldConstant = nullptr;
NiGlobalConstantEntry* kNDLShadow::s_ilrConstant = nullptr;

namespace
{
using Attrib = NiShaderAttributeDesc;

// One group of constants: its name pattern (%d the light's index when there
// are several), the entries, its kind and size.
struct tConstantGroup
{
    // Used as a printf format when count is above 1, so such a name needs its %d; a single
    // constant's name is taken literally.
    const char* name;
    NiGlobalConstantEntry** entries;
    int count;
    Attrib::AttributeType type;
    unsigned int size;
};

// The groups in registration order; each call walks them with fn(name,
// entry slot, type, size).
template <class Fn>
void forEachConstant(NiGlobalConstantEntry** vp, NiGlobalConstantEntry** cc, NiGlobalConstantEntry** ilr,
                     NiGlobalConstantEntry** plf, NiGlobalConstantEntry** slf, NiGlobalConstantEntry** lp,
                     NiGlobalConstantEntry** ld, NiGlobalConstantEntry** ilrOne, Fn fn)
{
    // The twelve matrix entries are split by light kind: 0 to 3 directional, 4 to 7 point, 8 to 11
    // spot. getViewProjectionConstant computes its index from this layout, so the two must change
    // together.
    const tConstantGroup groups[] = {
        {"g_ShadowDirWorldToLightProjMat%d", vp, 4, Attrib::ATTRIB_TYPE_MATRIX4, 64},
        {"g_ShadowPointWorldToLightProjMat%d", vp + 4, 4, Attrib::ATTRIB_TYPE_MATRIX4, 64},
        {"g_ShadowSpotWorldToLightProjMat%d", vp + 8, 4, Attrib::ATTRIB_TYPE_MATRIX4, 64},
        {"g_ShadowSpotCosOfCutOff%d", cc, 4, Attrib::ATTRIB_TYPE_FLOAT, 4},
        {"g_ShadowPointInvLightRadius%d", ilr, 4, Attrib::ATTRIB_TYPE_FLOAT, 4},
        {"g_ShadowPointFade%d", plf, 4, Attrib::ATTRIB_TYPE_FLOAT, 4},
        {"g_ShadowSpotFade%d", slf, 4, Attrib::ATTRIB_TYPE_FLOAT, 4},
        {"g_LightPosition", lp, 1, Attrib::ATTRIB_TYPE_POINT3, 12},
        {"g_LightDirection", ld, 1, Attrib::ATTRIB_TYPE_POINT3, 12},
        {"g_InvLightRadius", ilrOne, 1, Attrib::ATTRIB_TYPE_FLOAT, 4},
    };
    for (const tConstantGroup& g : groups)
    {
        for (int i = 0; i < g.count; ++i)
        {
            kString name;
            if (g.count > 1)
                name.printf(g.name, i);
            else
                name = g.name;
            // The slot is passed as an element of the static array, so a callback taking it by
            // reference can fill or clear it.
            fn(NiFixedString(name.c_str()), g.entries[i], g.type, g.size);
        }
    }
}

// Fills the three outputs and returns true, so a getter can end in one return. The data is an
// address inside the shadow, not a copy, so it is valid only while the shadow lives and shows
// later changes to the value.
bool supply(NiGlobalConstantEntry* from, unsigned long bytes, const void* value,
            NiGlobalConstantEntry*& entry, unsigned long& size, const void*& data)
{
    entry = from;
    size = bytes;
    data = value;
    return true;
}

// The limit matches the four entries of each numbered group; the index is unsigned, so there is no
// lower bound to test.
bool inRange(unsigned long index)
{
    return index < 4;
}

// Any type other than a split map or a cube is a single spot map.
bool isSpot(const kShadow& s)
{
    return s.type != kShadow::SHADOW_DIRECTIONAL && s.type != kShadow::SHADOW_POINT;
}
} // namespace

void kNDLShadow::setupConstants()
{
    // The old count is tested: the first shadow sees 0 and registers, later ones only add to the
    // count.
    if (s_constantRefCount++ > 0)
        return;
    // Sixteen floats are 64 bytes, the size of the largest constant, so this one block can supply
    // the starting value for every group.
    static const float zeros[16] = {};
    forEachConstant(s_vpConstants, s_ccConstants, s_ilrConstants, s_plfConstants, s_slfConstants,
                    &s_lpConstant, &s_ldConstant, &s_ilrConstant,
                    [](const NiFixedString& name, NiGlobalConstantEntry*& entry, Attrib::AttributeType type,
                       unsigned int size)
                    {
                        NiShaderFactory::RegisterGlobalShaderConstant(name, type, size, zeros);
                        // The lookup goes by name and so has to follow the registration. The entry
                        // may be null, which the update methods and freeConstants check for.
                        entry = NiShaderFactory::GetGlobalShaderConstantEntry(name);
                    });
}

void kNDLShadow::freeConstants()
{
    // The new count is tested: with three shadows the first two calls leave 2 and 1 and return,
    // and the third reaches 0 and releases.
    if (--s_constantRefCount > 0)
        return;
    s_constantRefCount = 0;
    forEachConstant(
        s_vpConstants, s_ccConstants, s_ilrConstants, s_plfConstants, s_slfConstants, &s_lpConstant,
        &s_ldConstant, &s_ilrConstant,
        [](const NiFixedString& name, NiGlobalConstantEntry*& entry, Attrib::AttributeType, unsigned int)
        {
            if (entry)
                NiShaderFactory::ReleaseGlobalShaderConstant(name);
            // Cleared so that the update methods do nothing and a later setupConstants starts from
            // empty slots.
            entry = nullptr;
        });
}

kNDLShadow::kNDLShadow(const kShadow& shadow, kNDLPlatformRenderer& platform) : m_shadow(shadow)
{
    setupConstants();
    // Side and depth buffer are asked for with the same type and quality, since the buffer is
    // attached to maps of this side.
    const std::uint32_t side = platform.getShadowResolution(shadow.type, shadow.quality);
    m_depthStencil = platform.getShadowDepthStencil(shadow.type, shadow.quality);
    const NiTexture::FormatPrefs prefs = platform.getShadowFormat();
    // Scene-graph objects made here come from this shadow's heap.
    const auto* owner = static_cast<const NiMemObject*>(static_cast<const void*>(this));
    // A map and a target drawing into it with the shared depth buffer.
    const auto square = [&](NiTexturePtr& texture, NiRenderTargetGroupPtr& target)
    {
        NiRenderedTexture* made = NiRenderedTexture::Create(owner, side, side, &platform, prefs);
        texture = made;
        // When no texture could be made, both the map and its target stay null.
        if (made)
            target = NiRenderTargetGroup::Create(owner, made->GetBuffer(), &platform, m_depthStencil);
    };
    switch (shadow.type)
    {
    case kShadow::SHADOW_POINT:
    {
        NiRenderedCubeMap* cube = NiRenderedCubeMap::Create(owner, side, &platform, prefs);
        m_texture = cube;
        // Without a cube the loop does not run and all six targets stay null, which getTarget then
        // returns.
        for (int f = 0; cube && f < CUBE_FACES; ++f)
            m_cubeTargets[f] = NiRenderTargetGroup::Create(
                owner, cube->GetFaceBuffer(static_cast<unsigned>(f)), &platform, m_depthStencil);
        break;
    }
    case kShadow::SHADOW_DIRECTIONAL:
        for (int i = 0; i < SPLIT_COUNT; ++i)
        {
            // On the hardware path the platform fills in both the map and its target, and the
            // shared depth buffer is not passed to it.
            if (platform.supportsHardwareShadows())
                platform.createHardwareShadowBuffer(side, m_splitTextures[i], m_splitTargets[i]);
            else
                square(m_splitTextures[i], m_splitTargets[i]);
        }
        break;
    default:
        square(m_texture, m_target);
        break;
    }
}

kNDLShadow::~kNDLShadow()
{
    for (NiTexturePtr& t : m_splitTextures)
        t = nullptr;
    // Balances the setupConstants call in the constructor; each shadow must make both calls
    // exactly once for the count to hold.
    freeConstants();
    m_depthStencil = nullptr;
    for (NiRenderTargetGroupPtr& t : m_cubeTargets)
        t = nullptr;
    for (NiRenderTargetGroupPtr& t : m_splitTargets)
        t = nullptr;
    m_target = nullptr;
    m_texture = nullptr;
}

void kNDLShadow::setSplitFrustum(unsigned long index, const kFrustum& frustum)
{
    if (index < SPLIT_COUNT)
        m_splitFrusta[index] = frustum;
}

NiRenderTargetGroup* kNDLShadow::getTarget(kShadow::keShadowFace face) const
{
    switch (m_shadow.type)
    {
    case kShadow::SHADOW_POINT:
        // The cube faces index the array directly, so the range test also keeps split faces from
        // reading past its end.
        return face >= 0 && face < CUBE_FACES ? m_cubeTargets[face] : nullptr;
    case kShadow::SHADOW_DIRECTIONAL:
        // Split faces start at 7, so face 8 gives m_splitTargets[1].
        return face >= kShadow::FACE_SPLIT_0 && face <= kShadow::FACE_SPLIT_2
                   ? m_splitTargets[face - kShadow::FACE_SPLIT_0]
                   : nullptr;
    default:
        return m_target;
    }
}

// Chosen by the face alone, whatever the shadow's type, and never null. The caller writes the
// sixteen floats in place, and getViewProjectionConstant later hands out the same storage.
float* kNDLShadow::getMatrix(kShadow::keShadowFace face)
{
    if (face >= kShadow::FACE_SPLIT_0 && face <= kShadow::FACE_SPLIT_2)
        return m_splitMatrices[face - kShadow::FACE_SPLIT_0];
    return m_spotMatrix;
}

bool kNDLShadow::getViewProjectionConstant(unsigned long index, NiGlobalConstantEntry*& entry,
                                           unsigned long& size, const void*& data) const
{
    // On false the outputs are left untouched, here and in the other getters, so a caller must
    // test the result before using them.
    if (m_shadow.type == kShadow::SHADOW_POINT || !inRange(index))
        return false;
    // The group number in s_vpConstants: 0 for directional and 2 for spot. Spot index 1 gives 2 *
    // 4 + 1 = 9, the second spot matrix. There are four directional constants but three splits, so
    // index 3 reuses the matrix of split 2.
    const int type = m_shadow.type == kShadow::SHADOW_DIRECTIONAL ? 0 : 2;
    // A split map's lights use its split projections in turn.
    const float* matrix =
        type == 0 ? m_splitMatrices[index < SPLIT_COUNT ? index : SPLIT_COUNT - 1] : m_spotMatrix;
    return supply(s_vpConstants[type * 4 + static_cast<int>(index)], 64, matrix, entry, size, data);
}

bool kNDLShadow::getCosCutoffConstant(unsigned long index, NiGlobalConstantEntry*& entry, unsigned long& size,
                                      const void*& data) const
{
    if (!isSpot(m_shadow) || !inRange(index))
        return false;
    return supply(s_ccConstants[index], 4, &m_cosCutoff, entry, size, data);
}

bool kNDLShadow::getInvLightRadiusConstant(unsigned long index, NiGlobalConstantEntry*& entry,
                                           unsigned long& size, const void*& data) const
{
    if (m_shadow.type != kShadow::SHADOW_POINT || !inRange(index))
        return false;
    return supply(s_ilrConstants[index], 4, &m_invLightRadius, entry, size, data);
}

bool kNDLShadow::getFadeConstant(unsigned long index, NiGlobalConstantEntry*& entry, unsigned long& size,
                                 const void*& data) const
{
    if (!inRange(index))
        return false;
    if (m_shadow.type == kShadow::SHADOW_POINT)
        return supply(s_plfConstants[index], 4, &m_fade, entry, size, data);
    if (isSpot(m_shadow))
        return supply(s_slfConstants[index], 4, &m_fade, entry, size, data);
    // A directional shadow has no fade constant, so its fade is stored but not handed out here.
    return false;
}

void kNDLShadow::updateLightPositionConstant() const
{
    // One entry serves all shadows, so the value must be written again when another shadow's light
    // is to be used. The 12 bytes are read from x onwards, which relies on x, y and z lying side
    // by side.
    if (s_lpConstant)
        s_lpConstant->SetData(12, &m_lightPosition.x);
}

void kNDLShadow::updateLightDirectionConstant() const
{
    if (s_ldConstant)
        s_ldConstant->SetData(12, &m_lightDirection.x);
}

void kNDLShadow::updateInvLightRadiusConstant() const
{
    // This is the single unnumbered constant, separate from the four that
    // getInvLightRadiusConstant hands out, though both take their value from m_invLightRadius.
    if (s_ilrConstant)
        s_ilrConstant->SetData(4, &m_invLightRadius);
}
