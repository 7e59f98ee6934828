/*
 * Collects the shadow maps and shadow shader constants of the lights in an effect state, ready for
 * drawing. updateEffectCache puts the maps straight into the given property states and stores the
 * constants in m_constants; applyEffectConstants later sends those to the shaders. The update
 * therefore has to run first, and again whenever the lights or their shadows change.
 */
#include "engine/DisplaySystem/kDisplaySystem_NDLEffectState.h"

#include "engine/DisplaySystem/kDisplaySystem_NDLLight.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLPropertyState.h"
#include "engine/DisplaySystem/kDisplaySystem_NDLShadow.h"

// Works on a copy of the caller's state, or on an empty state when given null, so later code can
// use m_state without a check.
kNDLEffectState::kNDLEffectState(NiDynamicEffectState* state)
    : m_state(state ? state->Copy() : new NiDynamicEffectState())
{
}

kNDLEffectState::~kNDLEffectState()
{
    m_constants.clear();
    m_state = nullptr;
}

void kNDLEffectState::updateEffectCache(kNDLPropertyState* const* states, long count)
{
    m_constants.clear();
    const auto setMap = [&](unsigned long index, NiTexture* texture)
    {
        for (long s = 0; s < count; ++s)
            if (states[s])
                states[s]->setShaderMap(index, texture);
    };
    // Slots filled by an earlier update are emptied first; otherwise a light that has lost its
    // shadow would leave its old map behind.
    for (unsigned long i = 0; i < 4; ++i)
        setMap(i, nullptr);

    // A constant is kept only when a shader factory registered it.
    using Getter =
        bool (kNDLShadow::*)(unsigned long, NiGlobalConstantEntry*&, unsigned long&, const void*&) const;
    const auto append = [&](const kNDLShadow& shadow, Getter get, unsigned long index)
    {
        // Only the pointer to the data is stored, so what it points at must still exist when
        // applyEffectConstants reads it.
        kShaderConstantEntry c{nullptr, 0, nullptr};
        if ((shadow.*get)(index, c.entry, c.size, c.data) && c.entry)
            m_constants.add(c);
    };
    const NiShaderAttributeDesc::ObjectType types[3] = {NiShaderAttributeDesc::OT_EFFECT_POINTLIGHT,
                                                        NiShaderAttributeDesc::OT_EFFECT_DIRECTIONALLIGHT,
                                                        NiShaderAttributeDesc::OT_EFFECT_SPOTLIGHT};
    // Both counters run on across the three light types, while n restarts for each type. With one
    // shadowed point light in map 0, the first directional light's splits start at map 1.
    int seen = 0;
    unsigned long k = 0;
    for (const NiShaderAttributeDesc::ObjectType type : types)
    {
        for (unsigned int n = 0; seen < MAX_SHADOWED_LIGHTS; ++n)
        {
            NiDynamicEffect* effect = NiShaderConstantMap::GetDynamicEffectForObject(m_state, type, n);
            if (!effect)
                break;
            // Counted before the shadow check, so lights without a shadow use up the limit too.
            ++seen;
            // The cast holds because the three types asked for are all lights. A light with no
            // kNDLLight behind it is passed over like one without a shadow.
            const kNDLLight* light = kNDLLight::fromLight(static_cast<const NiLight*>(effect));
            const kNDLShadow* shadow = light ? light->getShadowMap() : nullptr;
            if (!shadow)
                continue;
            const bool split = shadow->getShadow().type == kShadow::SHADOW_DIRECTIONAL;
            const int maps = split ? kNDLShadow::SPLIT_COUNT : 1;
            for (int m = 0; m < maps; ++m)
            {
                setMap(k++, split ? shadow->getSplitTexture(m) : shadow->getTexture());
                append(*shadow, &kNDLShadow::getViewProjectionConstant, n + static_cast<unsigned long>(m));
            }
            append(*shadow, &kNDLShadow::getCosCutoffConstant, n);
            append(*shadow, &kNDLShadow::getInvLightRadiusConstant, n);
            append(*shadow, &kNDLShadow::getFadeConstant, n);
        }
    }
}

void kNDLEffectState::applyEffectConstants() const
{
    for (const kShaderConstantEntry& c : m_constants)
        c.entry->SetData(static_cast<unsigned int>(c.size), c.data);
}
