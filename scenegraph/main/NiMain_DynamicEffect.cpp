#include "scenegraph/main/NiMain_DynamicEffect.h"

#include "scenegraph/main/NiMain_Node.h"

NiImplementRTTI(NiDynamicEffect, NiAVObject);

std::int32_t NiDynamicEffect::ms_iNextIndex = 1;
NiCriticalSection NiDynamicEffect::ms_kCritSec;

NiDynamicEffect::NiDynamicEffect()
{
    NiCriticalSectionGuard guard(ms_kCritSec);
    m_iIndex = ms_iNextIndex++;
}

NiDynamicEffect::~NiDynamicEffect()
{
    while (!m_kAffectedNodeList.IsEmpty())
    {
        NiNode* node = m_kAffectedNodeList.RemoveHead();
        node->DetachEffect(this);
    }
}

void NiDynamicEffect::AttachAffectedNode(NiNode* node)
{
    if (!node || m_kAffectedNodeList.FindPos(node))
        return;
    if (!m_kAffectedNodeList.AddHead(node))
        return;
    node->AttachEffect(this);
}

void NiDynamicEffect::DetachAffectedNode(NiNode* node)
{
    if (!node || !m_kAffectedNodeList.FindPos(node))
        return;
    m_kAffectedNodeList.Remove(node);
    node->DetachEffect(this);
}

bool NiDynamicEffect::IsUnaffectedNode(NiNode* node) const { return m_kUnaffectedNodeList.FindPos(node) != nullptr; }

void NiDynamicEffect::AttachUnaffectedNode(NiNode* node)
{
    if (node && !m_kUnaffectedNodeList.FindPos(node))
        m_kUnaffectedNodeList.AddHead(node);
}

void NiDynamicEffect::DetachUnaffectedNode(NiNode* node) { m_kUnaffectedNodeList.Remove(node); }

bool NiDynamicEffectState::AddEffect(NiDynamicEffect* effect)
{
    if (!effect)
        return false;
    NiTListIterator pos = m_kEffects.GetHeadPos();
    while (pos)
    {
        NiDynamicEffect* here = m_kEffects.Get(pos);
        if (here == effect)
            return false;
        if (here->GetIndex() > effect->GetIndex())
            return m_kEffects.InsertBefore(pos, effect) != nullptr;
        m_kEffects.GetNext(pos);
    }
    return m_kEffects.AddTail(effect) != nullptr;
}

void NiDynamicEffectState::RemoveEffect(NiDynamicEffect* effect) { m_kEffects.Remove(effect); }

NiDynamicEffectState* NiDynamicEffectState::Copy() const
{
    auto* copy = new NiDynamicEffectState();
    if (!copy)
        return nullptr;
    for (NiTListIterator pos = m_kEffects.GetHeadPos(); pos;)
        if (!copy->m_kEffects.AddTail(m_kEffects.GetNext(pos)))
        {
            delete copy;
            return nullptr;
        }
    return copy;
}
