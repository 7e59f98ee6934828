#pragma once
// The base of lights and texture effects: an AV object attached to nodes,
// acting on their subtrees except below the nodes it names as unaffected.
// Nodes and effects keep each other's lists in step.
#include <cstdint>

#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiDynamicEffect : public NiAVObject
{
    NiDeclareRTTI

public:
    static constexpr std::uint8_t NO_EFFECT_TYPE = 255;

    // Leaves every node it is attached to.
    ~NiDynamicEffect() override;

    void AttachAffectedNode(NiNode* node);
    void DetachAffectedNode(NiNode* node);
    bool IsUnaffectedNode(NiNode* node) const;
    void AttachUnaffectedNode(NiNode* node);
    void DetachUnaffectedNode(NiNode* node);
    const NiTPointerList<NiNode*>& GetAffectedNodeList() const { return m_kAffectedNodeList; }
    const NiTPointerList<NiNode*>& GetUnaffectedNodeList() const { return m_kUnaffectedNodeList; }

    bool GetSwitch() const { return m_bOn; }
    void SetSwitch(bool on) { m_bOn = on; }
    std::uint8_t GetEffectType() const { return m_ucEffectType; }
    std::int32_t GetIndex() const { return m_iIndex; }
    std::uint32_t GetRevisionID() const { return m_uiRevID; }

    static std::int32_t ms_iNextIndex;
    static NiCriticalSection ms_kCritSec;

protected:
    NiDynamicEffect();

    bool m_bOn = true;
    std::uint8_t m_ucEffectType = NO_EFFECT_TYPE;
    std::int32_t m_iIndex;
    std::uint32_t m_uiRevID = 1;
    NiTPointerList<NiNode*> m_kAffectedNodeList;
    NiTPointerList<NiNode*> m_kUnaffectedNodeList;
};

// The effects that reach a piece of geometry, sorted by effect index. Holds
// no references on its effects.
class NiDynamicEffectState : public NiRefObject
{
public:
    NiDynamicEffectState() = default;

    // False when the effect is there already (or no item could be had).
    bool AddEffect(NiDynamicEffect* effect);
    void RemoveEffect(NiDynamicEffect* effect);
    // A new state with the same effects; null when memory runs out.
    NiDynamicEffectState* Copy() const;

    unsigned int GetEffectCount() const { return m_kEffects.GetSize(); }
    NiTListIterator GetHeadPos() const { return m_kEffects.GetHeadPos(); }
    NiDynamicEffect* GetNext(NiTListIterator& pos) const { return m_kEffects.GetNext(pos); }

private:
    NiTPointerList<NiDynamicEffect*> m_kEffects;
};

NiSmartPointer(NiDynamicEffectState);
