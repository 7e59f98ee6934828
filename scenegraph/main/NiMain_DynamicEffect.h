#pragma once
// The base of lights and texture effects: an AV object attached to nodes,
// acting on their subtrees except below the nodes it names as unaffected.
// Nodes and effects keep each other's lists in step; neither side holds a
// reference on the other.
//
// NiDynamicEffectState is the set of effects that reach a piece of geometry:
// the lights and the projected lights and shadows in lists sorted by effect
// index, and at most one environment map and one fog map.
#include <cstdint>

#include "scenegraph/main/NiMain_AVObject.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiDynamicEffect : public NiAVObject
{
    NiDeclareRTTI

public:
    enum EffectType : std::uint8_t
    {
        AMBIENT_LIGHT = 0,
        POINT_LIGHT = 2,
        DIR_LIGHT = 3,
        SPOT_LIGHT = 4,
        TEXTURE_EFFECT = 5,
        MAX_LIGHT_TYPE = SPOT_LIGHT,
        NO_EFFECT_TYPE = 255,
    };

    // Leaves every node it is attached to; the unaffected nodes are not told.
    ~NiDynamicEffect() override;

    void AttachAffectedNode(NiNode* node);
    void DetachAffectedNode(NiNode* node);
    bool IsUnaffectedNode(NiNode* node) const;
    // At the head of the unaffected list; a node already there is not added twice.
    void AttachUnaffectedNode(NiNode* node);
    void DetachUnaffectedNode(NiNode* node);
    const NiTPointerList<NiNode*>& GetAffectedNodeList() const { return m_kAffectedNodeList; }
    const NiTPointerList<NiNode*>& GetUnaffectedNodeList() const { return m_kUnaffectedNodeList; }

    bool GetSwitch() const { return m_bOn; }
    void SetSwitch(bool on) { m_bOn = on; }
    std::uint8_t GetEffectType() const { return m_ucEffectType; }
    // Types 0 to 4 are lights wherever effects are sorted.
    bool IsLight() const { return m_ucEffectType <= MAX_LIGHT_TYPE; }
    std::int32_t GetIndex() const { return m_iIndex; }
    std::uint32_t GetRevisionID() const { return m_uiRevID; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

    static std::int32_t ms_iNextIndex;
    static NiCriticalSection ms_kCritSec;

protected:
    NiDynamicEffect();
    void CopyMembers(NiDynamicEffect* clone, NiCloningProcess& process);
    void IncRevisionID() { ++m_uiRevID; }
    void SetEffectType(std::uint8_t type) { m_ucEffectType = type; }

    bool m_bOn = true;
    std::uint8_t m_ucEffectType = NO_EFFECT_TYPE;
    std::int32_t m_iIndex;
    std::uint32_t m_uiRevID = 1;
    NiTPointerList<NiNode*> m_kAffectedNodeList;
    NiTPointerList<NiNode*> m_kUnaffectedNodeList;
};

NiSmartPointer(NiDynamicEffect);

class NiTextureEffect;

class NiDynamicEffectState : public NiRefObject
{
public:
    // One entry of a sorted effect list; the state owns its items.
    class ListItem : public NiMemObject
    {
    public:
        ListItem* m_pkNext = nullptr;
        NiDynamicEffect* m_pkItem = nullptr;
    };

    NiDynamicEffectState() = default;
    ~NiDynamicEffectState() override;

    // Null is ignored. Lights go to the light list; texture effects by their
    // texture type. An effect of neither kind (a type above the lights on a
    // class that is no texture effect) is not held. False when an item could
    // not be had (the state is then unchanged).
    bool AddEffect(NiDynamicEffect* effect);
    void RemoveEffect(NiDynamicEffect* effect);
    // A new state holding the same effects in the same order, count 0; null
    // when memory runs out.
    NiDynamicEffectState* Copy() const;

    // Inserts in ascending index order; an index already held changes
    // nothing. False when an item could not be had.
    static bool ListInsertSorted(ListItem*& head, NiDynamicEffect* effect, const NiMemObject* owner);
    // Unlinks and frees the item whose index equals the effect's.
    static void ListRemove(ListItem*& head, NiDynamicEffect* effect);

    // Walking a list: pos starts at a head and moves on with each GetNext.
    static NiDynamicEffect* GetNext(const ListItem*& pos)
    {
        NiDynamicEffect* effect = pos->m_pkItem;
        pos = pos->m_pkNext;
        return effect;
    }
    const ListItem* GetLightHeadPos() const { return m_pkLightList; }
    const ListItem* GetProjLightHeadPos() const { return m_pkProjLightList; }
    const ListItem* GetProjShadowHeadPos() const { return m_pkProjShadowList; }
    NiTextureEffect* GetEnvironmentMap() const { return m_pkEnvMap; }
    NiTextureEffect* GetFogMap() const { return m_pkFogMap; }
    bool GetMultiTexture() const { return m_bMultiTexture; }

    // Every effect held: the three lists and both maps.
    unsigned int GetEffectCount() const;

private:
    static void FreeList(ListItem*& head);
    static bool CopyList(const ListItem* from, ListItem*& to);
    void RecomputeMultiTexture();

    bool m_bMultiTexture = false;
    ListItem* m_pkLightList = nullptr;
    ListItem* m_pkProjLightList = nullptr;
    ListItem* m_pkProjShadowList = nullptr;
    NiTextureEffect* m_pkEnvMap = nullptr;
    NiTextureEffect* m_pkFogMap = nullptr;
};

NiSmartPointer(NiDynamicEffectState);
