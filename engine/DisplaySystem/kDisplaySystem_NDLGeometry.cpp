/*
 * Places one instance of shared geometry data in the world and changes its look without touching
 * other instances. Construction builds a skin instance, a render state and an effect state around
 * the data's shared leaf. Later material calls pass through kNDLMaterial to the attached render
 * state, and projected shadows add their effects to the effect state. Destruction detaches the
 * shared leaf before the states it may point at go away.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLGeometry.h"

#include "engine/DisplaySystem/kDisplaySystem_NDLGeometryData.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLProjectedShadow.h"
#include "engine/MemorySystem/kMemorySystem.h"
#include "scenegraph/main/NiMain_MaterialProperty.h"

NiMatrix3 kNDLConvert::toNiMatrix3(const kMatrixF44& m)
{
    // Transposes the rotation part: the value at m.m[0][1] lands in row 1, column 0. The fourth
    // row and column are not read, so a translation has to travel separately, as toNiTransform
    // does.
    NiMatrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.SetEntry(j, i, m.m[i][j]);
    return r;
}

NiTransform kNDLConvert::toNiTransform(const kTransform& t)
{
    NiTransform n;
    n.m_Translate = toNiPoint3(t.getTranslate());
    n.m_Rotate = toNiMatrix3(kMatrixF44(t.getRotate()));
    n.m_fScale = t.getScale();
    return n;
}

namespace
{
// The heap holding object, or the default heap for one outside every heap.
kABCHeap& geometryHeapOf(const void* object)
{
    kABCHeap* heap = kMemorySystem::get().findHeap(object);
    return heap ? *heap : *kMemorySystem::get().getDefaultHeap();
}
} // namespace

kNDLGeometry::kNDLGeometry()
{
    m_world.MakeIdentity();
    m_skinRoot.MakeIdentity();
}

kNDLGeometry::kNDLGeometry(const kNDLGeometryData& data, bool sharesProperties, kNDLOccluder*)
    : m_data(&data), m_sharesProperties(sharesProperties), m_shape(data.getGeometry())
{
    m_world.MakeIdentity();
    m_skinRoot.MakeIdentity();
    NiSkinData* skinData = data.getSkinData();
    // Both halves are needed for skinning; data with only one of them is placed as a rigid shape.
    // The partition is read from the geometry data, not from the skin data, which is why clearing
    // the skin data's pointer below does not rob the next instance.
    if (skinData && data.getSkinPartition())
    {
        // The instance owns the partition; the skin data keeps none of its
        // own, and the bones' transforms are this instance's.
        m_skin = new NiSkinInstance();
        m_skin->SetSkinData(skinData);
        m_skin->SetSkinPartition(data.getSkinPartition());
        skinData->SetSkinPartition(nullptr);
        m_skin->AllocateBoneTransforms();
    }
    // With shared properties m_ndlState stays null until the owner attaches a state, and the
    // material calls do nothing until then.
    if (!sharesProperties)
        setNDLPropertyState(new (geometryHeapOf(this)) kNDLPropertyState(data.getPropertyState()));
    // Made even when the data has no effects, so that addProjectedShadow has a state to add to.
    m_effectState = new (geometryHeapOf(this)) kNDLEffectState(data.getEffectState());
}

kNDLGeometry::~kNDLGeometry()
{
    // The leaf outlives this instance and may still point at its states from the last draw, so the
    // pointers are cleared first. A geometry without data leaves its given shape alone.
    if (m_shape && m_data)
    {
        m_shape->SetSkinInstance(nullptr);
        m_shape->SetPropertyState(nullptr);
        m_shape->SetEffectState(nullptr);
    }
    // The reference to the private state is dropped before the render state it came from is
    // deleted.
    m_state = nullptr;
    if (!m_sharesProperties)
        delete m_ndlState;
    m_ndlState = nullptr;
    // Deletes whichever effect state is attached, so one lent through setEffectState must have
    // been swapped back by now.
    delete m_effectState;
    m_effectState = nullptr;
    m_skin = nullptr;
}

void kNDLGeometry::setNDLPropertyState(kNDLPropertyState* state)
{
    // The previous state is replaced, not deleted. The glow flag is worked out once here, so a
    // glow map added to the state later is not noticed until the state is attached again or
    // setHasGlowMap is called.
    m_ndlState = state;
    m_state = state ? state->getPrivateState() : nullptr;
    const auto* texturing =
        m_state ? static_cast<const NiTexturingProperty*>(m_state->GetProperty(NiProperty::TEXTURING))
                : nullptr;
    m_hasGlowMap = texturing && texturing->GetMap(NiTexturingProperty::GLOW_INDEX);
}

void kNDLGeometry::setWorldTransform(const kTransform& transform)
{
    m_world = kNDLConvert::toNiTransform(transform);
}

namespace
{
NiMaterialProperty* materialOf(NiPropertyState* state)
{
    return state ? static_cast<NiMaterialProperty*>(state->GetProperty(NiProperty::MATERIAL)) : nullptr;
}
kColour colourOf(const NiColor& c)
{
    return kColour(c.r, c.g, c.b, 1.0f);
}
} // namespace

void kNDLMaterial::setValue(kNDLPropertyState& state, keMaterialValue value, float x)
{
    NiPropertyState* own = state.getPrivateState();
    // Alpha is the one value handled; others are ignored.
    if (value != MATERIAL_VALUE_ALPHA || !own)
        return;
    // Blending follows the value: 0.5 turns it on and 1.0 turns it off. The two properties are
    // looked up separately, so either may be missing.
    if (auto* alpha = static_cast<NiAlphaProperty*>(own->GetProperty(NiProperty::ALPHA)))
        alpha->SetAlphaBlending(x < 1.0f);
    if (NiMaterialProperty* material = materialOf(own))
    {
        material->SetAlpha(x);
        material->IncRevisionID();
    }
}

void kNDLMaterial::restoreValue(kNDLPropertyState& state, keMaterialValue value)
{
    const NiMaterialProperty* source = materialOf(state.getSourceState());
    // Going through setValue keeps the blend switch in step with the restored alpha and moves the
    // material's revision.
    if (value == MATERIAL_VALUE_ALPHA && source)
        setValue(state, value, source->GetAlpha());
}

void kNDLMaterial::setColour(kNDLPropertyState& state, keMaterialColour colour, const kColour& c)
{
    // Glow is kept on the render state, not in the material, so it is handled before the material
    // lookup and works without one.
    if (colour == MATERIAL_COLOUR_GLOW)
    {
        state.setGlowColour(c);
        return;
    }
    NiMaterialProperty* material = materialOf(state.getPrivateState());
    if (!material)
        return;
    const NiColor rgb(c.r, c.g, c.b);
    switch (colour)
    {
    case MATERIAL_COLOUR_AMBIENT:
        material->SetAmbientColor(rgb);
        break;
    case MATERIAL_COLOUR_DIFFUSE:
        material->SetDiffuseColor(rgb);
        break;
    case MATERIAL_COLOUR_SPECULAR:
        material->SetSpecularColor(rgb);
        break;
    case MATERIAL_COLOUR_EMISSIVE:
        material->SetEmittance(rgb);
        break;
    default:
        // An unknown colour leaves before the revision is raised, as nothing has changed.
        return;
    }
    material->IncRevisionID();
}

void kNDLMaterial::restoreColour(kNDLPropertyState& state, keMaterialColour colour)
{
    if (colour == MATERIAL_COLOUR_GLOW)
    {
        state.setGlowColour(kColour::WHITE);
        return;
    }
    // Without a source material there is nothing to copy, and the current colour stays.
    const NiMaterialProperty* source = materialOf(state.getSourceState());
    if (!source)
        return;
    switch (colour)
    {
    case MATERIAL_COLOUR_AMBIENT:
        setColour(state, colour, colourOf(source->GetAmbientColor()));
        break;
    case MATERIAL_COLOUR_DIFFUSE:
        setColour(state, colour, colourOf(source->GetDiffuseColor()));
        break;
    case MATERIAL_COLOUR_SPECULAR:
        setColour(state, colour, colourOf(source->GetSpecularColor()));
        break;
    case MATERIAL_COLOUR_EMISSIVE:
        setColour(state, colour, colourOf(source->GetEmittance()));
        break;
    default:
        break;
    }
}

void kNDLGeometry::setValue(keMaterialValue value, float x)
{
    if (m_ndlState)
        kNDLMaterial::setValue(*m_ndlState, value, x);
}

void kNDLGeometry::restoreValue(keMaterialValue value)
{
    if (m_ndlState)
        kNDLMaterial::restoreValue(*m_ndlState, value);
}

void kNDLGeometry::setColour(keMaterialColour colour, const kColour& c)
{
    if (m_ndlState)
        kNDLMaterial::setColour(*m_ndlState, colour, c);
}

void kNDLGeometry::restoreColour(keMaterialColour colour)
{
    if (m_ndlState)
        kNDLMaterial::restoreColour(*m_ndlState, colour);
}

float kNDLGeometry::getRadius() const
{
    // Read from the shared leaf's stored bound, not from m_world; 0 when there is no shape.
    return m_shape ? m_shape->GetWorldBound().GetRadius() : 0.0f;
}

kAABB kNDLGeometry::calcOcclusionBounds() const
{
    // The box is in the data's own space and goes with calcOcclusionTransform; without data it is
    // a point at the origin.
    return m_data ? m_data->getBounds() : kAABB(kVectorF3(), kVectorF3());
}

void kNDLGeometry::addProjectedShadow(kABCShadow& s)
{
    // The cast is unchecked, so the shadow must be a kNDLProjectedShadow. Only the effect list
    // changes here; the shadow maps and constants are rebuilt by updateEffectCache.
    auto& shadow = static_cast<kNDLProjectedShadow&>(s);
    if (NiDynamicEffectState* state = getDynamicEffectState())
    {
        state->AddEffect(shadow.getProjector());
        if (shadow.getClipper())
            state->AddEffect(shadow.getClipper());
    }
}

void kNDLGeometry::removeProjectedShadow(kABCShadow& s)
{
    auto& shadow = static_cast<kNDLProjectedShadow&>(s);
    if (NiDynamicEffectState* state = getDynamicEffectState())
    {
        // Takes out the same pair that addProjectedShadow put in, the clipper being optional in
        // both.
        state->RemoveEffect(shadow.getProjector());
        if (shadow.getClipper())
            state->RemoveEffect(shadow.getClipper());
    }
}
