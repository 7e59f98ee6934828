/*
 * Keeps a registry of named global shader constants and finds dynamic effects by kind and index.
 * The registry calls go through the one installed factory, whose map holds an entry per name. An
 * entry's reference count doubles as its count of registrations, so registering and releasing must
 * pair up. The effect look-up shares no state with the registry and walks the effect state passed
 * in.
 */
#include "scenegraph/main/NiMain_ShaderFactory.h"

#include <cstring>

#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_TextureEffect.h"

NiImplementRootRTTI(NiShader);

NiShaderFactory* NiShaderFactory::ms_pkShaderFactory = nullptr;

NiGlobalConstantEntry::~NiGlobalConstantEntry()
{
    _NiFree(m_pvData);
}

bool NiGlobalConstantEntry::SetData(unsigned int size, const void* data)
{
    // Growing drops the old bytes instead of copying them. A 16-byte buffer given 64 bytes is
    // replaced; given 16 again it stays at 64 and only its first 16 bytes change.
    if (size > m_uiDataSize)
    {
        _NiFree(m_pvData);
        m_pvData = nullptr;
        m_uiDataSize = size;
    }
    if (!m_pvData && m_uiDataSize)
    {
        m_pvData = _NiMalloc(m_uiDataSize, 32, this);
        if (!m_pvData)
        {
            // Size and buffer stay in step, so a later call tries the allocation again.
            m_uiDataSize = 0;
            return false;
        }
    }
    if (data && size)
        std::memcpy(m_pvData, data, size);
    return true;
}

NiShaderFactory::NiShaderFactory() : m_kGlobalConstants(CONSTANT_BUCKETS)
{
    // The first factory built is installed; a later one does not displace it.
    if (!ms_pkShaderFactory)
        ms_pkShaderFactory = this;
}

NiShaderFactory::~NiShaderFactory()
{
    if (ms_pkShaderFactory == this)
        ms_pkShaderFactory = nullptr;
}

bool NiShaderFactory::RegisterGlobalShaderConstant(const NiFixedString& name,
                                                   NiShaderAttributeDesc::AttributeType type,
                                                   unsigned int size, const void* data)
{
    NiShaderFactory* factory = ms_pkShaderFactory;
    if (!factory)
        return false;
    NiGlobalConstantEntryPtr entry;
    if (factory->m_kGlobalConstants.Lookup(name, entry))
    {
        if (entry->GetType() != type)
            return false;
        // No smart pointer owns this reference; ReleaseGlobalShaderConstant gives it back. After
        // two registrations, the first release counts 3 with its local pointer and drops one, and
        // the second counts 2 and removes the name.
        entry->IncRefCount();
        return true;
    }
    entry = new NiGlobalConstantEntry(name, type);
    return entry && entry->SetData(size, data) && factory->m_kGlobalConstants.SetAt(entry->GetName(), entry);
}

bool NiShaderFactory::ReleaseGlobalShaderConstant(const NiFixedString& name)
{
    NiShaderFactory* factory = ms_pkShaderFactory;
    NiGlobalConstantEntryPtr entry;
    if (!factory || !factory->m_kGlobalConstants.Lookup(name, entry))
        return false;
    // Two references here: the registry's and the local one.
    if (entry->GetRefCount() == 2)
        factory->m_kGlobalConstants.RemoveKey(name);
    else
        entry->DecRefCount();
    return true;
}

NiGlobalConstantEntry* NiShaderFactory::GetGlobalShaderConstantEntry(const NiFixedString& name)
{
    NiGlobalConstantEntryPtr entry;
    if (ms_pkShaderFactory)
        ms_pkShaderFactory->m_kGlobalConstants.Lookup(name, entry);
    // The local reference ends here; the registry's own keeps the entry alive for the caller.
    return entry;
}

namespace
{
// The index-th switched-on effect of list that passes the test.
template <class Test>
NiDynamicEffect* NthOn(const NiDynamicEffectState::ListItem* pos, unsigned int index, Test test)
{
    while (pos)
    {
        NiDynamicEffect* effect = NiDynamicEffectState::GetNext(pos);
        // The index is tested last, so it counts down only on effects that pass everything before
        // it.
        if (effect && effect->GetSwitch() && test(*effect) && index-- == 0)
            return effect;
    }
    return nullptr;
}

NiDynamicEffect* IfOn(NiTextureEffect* effect)
{
    return effect && effect->GetSwitch() ? effect : nullptr;
}
} // namespace

NiDynamicEffect* NiShaderConstantMap::GetDynamicEffectForObject(const NiDynamicEffectState* state,
                                                                NiShaderAttributeDesc::ObjectType type,
                                                                unsigned int index)
{
    if (!state)
        return nullptr;
    const auto any = [](const NiDynamicEffect&) { return true; };
    switch (type)
    {
    case NiShaderAttributeDesc::OT_EFFECT_GENERALLIGHT:
        return NthOn(state->GetLightHeadPos(), index,
                     [](const NiDynamicEffect& e) { return e.GetEffectType() >= 1; });
    case NiShaderAttributeDesc::OT_EFFECT_POINTLIGHT:
    case NiShaderAttributeDesc::OT_EFFECT_DIRECTIONALLIGHT:
    case NiShaderAttributeDesc::OT_EFFECT_SPOTLIGHT:
        // The effect's type number is compared with the enum value itself, so 2, 3 and 4 must stay
        // point, directional and spot on both sides.
        return NthOn(state->GetLightHeadPos(), index,
                     [type](const NiDynamicEffect& e) { return e.GetEffectType() == type; });
    // A single slot, not a list, so index plays no part.
    case NiShaderAttributeDesc::OT_EFFECT_ENVIRONMENTMAP:
        return IfOn(state->GetEnvironmentMap());
    case NiShaderAttributeDesc::OT_EFFECT_PROJECTEDSHADOWMAP:
        return NthOn(state->GetProjShadowHeadPos(), index, any);
    case NiShaderAttributeDesc::OT_EFFECT_PROJECTEDLIGHTMAP:
        return NthOn(state->GetProjLightHeadPos(), index, any);
    case NiShaderAttributeDesc::OT_EFFECT_FOGMAP:
        return IfOn(state->GetFogMap());
    default:
        return nullptr;
    }
}
