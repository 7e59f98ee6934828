/*
 * Keeps effects and nodes attached to each other, streams the unaffected nodes, and gathers
 * effects into states. Each effect takes a unique index at construction; a state sorts its lights
 * and projected textures by that index and treats equal indices as the same effect. Environment
 * and fog maps have one slot each instead of a list. A state owns its list items but not the
 * effects they point to, so an effect has to outlive its place in a state.
 */
#include "scenegraph/main/NiMain_DynamicEffect.h"

#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureEffect.h"

NiImplementRTTI(NiDynamicEffect, NiAVObject);

std::int32_t NiDynamicEffect::ms_iNextIndex = 1;
NiCriticalSection NiDynamicEffect::ms_kCritSec;

namespace
{
constexpr std::uint32_t SWITCH_VERSION = NiStream::GetVersion(10, 1, 0, 102);
constexpr std::uint32_t UNAFFECTED_VERSION = NiStream::GetVersion(10, 0, 1, 14);
}  // namespace

NiDynamicEffect::NiDynamicEffect()
{
    // The counter is shared by all effects, so the lock keeps two threads from drawing the same
    // index, which the state lists would take for one effect.
    NiCriticalSectionGuard guard(ms_kCritSec);
    m_iIndex = ms_iNextIndex++;
}

NiDynamicEffect::~NiDynamicEffect()
{
    while (!m_kAffectedNodeList.IsEmpty())
    {
        // The node leaves the list before it is told, so a call back into DetachAffectedNode would
        // find nothing and return, and the loop shrinks the list on each pass.
        NiNode* node = m_kAffectedNodeList.RemoveHead();
        node->DetachEffect(this);
    }
    m_kUnaffectedNodeList.RemoveAll();
}

void NiDynamicEffect::AttachAffectedNode(NiNode* node)
{
    if (!node || m_kAffectedNodeList.FindPos(node))
        return;
    // The node is listed before it is told: should AttachEffect call back here, the FindPos test
    // above ends the recursion. If no list entry can be had, the node is not told, and neither
    // side knows the other.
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

bool NiDynamicEffect::IsUnaffectedNode(NiNode* node) const
{
    return m_kUnaffectedNodeList.FindPos(node) != nullptr;
}

void NiDynamicEffect::AttachUnaffectedNode(NiNode* node)
{
    if (node && !m_kUnaffectedNodeList.FindPos(node))
        m_kUnaffectedNodeList.AddHead(node);
}

void NiDynamicEffect::DetachUnaffectedNode(NiNode* node)
{
    m_kUnaffectedNodeList.Remove(node);
}

void NiDynamicEffect::CopyMembers(NiDynamicEffect* clone, NiCloningProcess& process)
{
    // The clone keeps the index its own constructor drew, and neither node list is copied here.
    NiAVObject::CopyMembers(clone, process);
    clone->m_uiRevID = m_uiRevID;
    clone->m_bOn = m_bOn;
}

// ---------------------------------------------------------------- stream

void NiDynamicEffect::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    const std::uint32_t version = stream.GetFileVersion();
    // Files older than this leave the switch as it was, which is on for a new effect.
    if (version >= SWITCH_VERSION)
        stream.ReadBool(m_bOn);
    // Only the link IDs are read now; LinkObject turns them into nodes and must test the same
    // version, or it would ask for links that were not read.
    if (version >= UNAFFECTED_VERSION)
        stream.ReadMultipleLinkIDs();
}

void NiDynamicEffect::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    if (stream.GetFileVersion() < UNAFFECTED_VERSION)
        return;
    // Added at the head: the list ends up in the reverse of file order.
    const unsigned int count = stream.GetNumberOfLinkIDs();
    // A link that does not lead to a node is skipped, so the list can be shorter than the count.
    for (unsigned int i = 0; i < count; ++i)
        if (auto* node = NiDynamicCast<NiNode>(stream.GetObjectFromLinkID()))
            if (!m_kUnaffectedNodeList.AddHead(node))
                stream.SetOutOfMemory();
}

bool NiDynamicEffect::RegisterStreamables(NiStream& stream)
{
    return NiAVObject::RegisterStreamables(stream);
}

void NiDynamicEffect::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    stream.WriteBool(m_bOn);
    const std::uint32_t count = m_kUnaffectedNodeList.GetSize();
    stream.Write(count);
    // Tail to head gives back the order the file had.
    for (NiTListIterator pos = m_kUnaffectedNodeList.GetTailPos(); pos;)
        stream.SaveLinkID(m_kUnaffectedNodeList.GetPrev(pos));
}

namespace
{
// Compares lengths and the places of null entries, not the nodes themselves: two lists of three
// non-null nodes match whichever nodes they hold.
bool SameShape(const NiTPointerList<NiNode*>& a, const NiTPointerList<NiNode*>& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    NiTListIterator p = a.GetHeadPos();
    NiTListIterator q = b.GetHeadPos();
    while (p && q)
        if ((a.GetNext(p) == nullptr) != (b.GetNext(q) == nullptr))
            return false;
    return true;
}
}  // namespace

bool NiDynamicEffect::IsEqual(NiObject* other)
{
    if (!NiAVObject::IsEqual(other))
        return false;
    // The cast relies on the base comparison having turned away objects of other classes.
    auto* effect = static_cast<NiDynamicEffect*>(other);
    return SameShape(m_kAffectedNodeList, effect->m_kAffectedNodeList) &&
           SameShape(m_kUnaffectedNodeList, effect->m_kUnaffectedNodeList);
}

// ---------------------------------------------------------------- state

NiDynamicEffectState::~NiDynamicEffectState()
{
    FreeList(m_pkLightList);
    FreeList(m_pkProjLightList);
    FreeList(m_pkProjShadowList);
}

void NiDynamicEffectState::FreeList(ListItem*& head)
{
    // The next pointer is read before the item is deleted, and head ends up null. The effects
    // themselves are not touched.
    while (head)
    {
        ListItem* next = head->m_pkNext;
        delete head;
        head = next;
    }
}

bool NiDynamicEffectState::ListInsertSorted(ListItem*& head, NiDynamicEffect* effect, const NiMemObject* owner)
{
    const std::int32_t index = effect->GetIndex();
    // link addresses the pointer to be patched, so inserting at the head needs no special case.
    // With indices 2, 5, 9 and a new 7, the walk stops at the pointer inside item 5; the new item
    // then points to 9 and item 5 to the new one.
    ListItem** link = &head;
    while (*link && (*link)->m_pkItem->GetIndex() < index)
        link = &(*link)->m_pkNext;
    if (*link && (*link)->m_pkItem->GetIndex() == index)
        return true;  // held already
    auto* item = new (owner) ListItem();
    if (!item)
        return false;
    item->m_pkItem = effect;
    item->m_pkNext = *link;
    *link = item;
    return true;
}

void NiDynamicEffectState::ListRemove(ListItem*& head, NiDynamicEffect* effect)
{
    const std::int32_t index = effect->GetIndex();
    for (ListItem** link = &head; *link; link = &(*link)->m_pkNext)
    {
        const std::int32_t here = (*link)->m_pkItem->GetIndex();
        // The ascending order allows an early end: looking for 4 in 2, 5, 9 stops at 5.
        if (here > index)
            return;
        if (here == index)
        {
            ListItem* item = *link;
            *link = item->m_pkNext;
            delete item;
            return;
        }
    }
}

bool NiDynamicEffectState::AddEffect(NiDynamicEffect* effect)
{
    if (!effect)
        return true;
    if (effect->IsLight())
        return ListInsertSorted(m_pkLightList, effect, effect);
    auto* texture = NiDynamicCast<NiTextureEffect>(effect);
    if (!texture)
        return true;
    bool ok = true;
    switch (texture->GetTextureType())
    {
    case NiTextureEffect::PROJECTED_LIGHT:
        ok = ListInsertSorted(m_pkProjLightList, effect, effect);
        break;
    case NiTextureEffect::PROJECTED_SHADOW:
        ok = ListInsertSorted(m_pkProjShadowList, effect, effect);
        break;
    case NiTextureEffect::ENVIRONMENT_MAP:
        // There is a single slot, so a later environment map replaces the earlier one; the fog map
        // works alike.
        m_pkEnvMap = texture;
        break;
    case NiTextureEffect::FOG_MAP:
        m_pkFogMap = texture;
        break;
    default:
        break;
    }
    // Any texture effect, even of a type no list takes, marks the state.
    if (ok)
        m_bMultiTexture = true;
    return ok;
}

void NiDynamicEffectState::RemoveEffect(NiDynamicEffect* effect)
{
    if (!effect)
        return;
    if (effect->IsLight())
    {
        ListRemove(m_pkLightList, effect);
        return;
    }
    auto* texture = NiDynamicCast<NiTextureEffect>(effect);
    if (!texture)
        return;
    // The type is read afresh, so it has to be the one the effect had when it was added, or
    // another list is searched and the item stays.
    switch (texture->GetTextureType())
    {
    case NiTextureEffect::PROJECTED_LIGHT:
        ListRemove(m_pkProjLightList, effect);
        break;
    case NiTextureEffect::PROJECTED_SHADOW:
        ListRemove(m_pkProjShadowList, effect);
        break;
    case NiTextureEffect::ENVIRONMENT_MAP:
        // Cleared only when this very effect holds the slot; one that has since replaced it stays.
        if (m_pkEnvMap == texture)
            m_pkEnvMap = nullptr;
        break;
    case NiTextureEffect::FOG_MAP:
        if (m_pkFogMap == texture)
            m_pkFogMap = nullptr;
        break;
    default:
        break;
    }
    // Derived from what is still held, so a texture effect that no list or slot took, though it
    // set the flag when added, does not keep it set.
    RecomputeMultiTexture();
}

void NiDynamicEffectState::RecomputeMultiTexture()
{
    m_bMultiTexture = m_pkProjLightList || m_pkProjShadowList || m_pkEnvMap || m_pkFogMap;
}

bool NiDynamicEffectState::CopyList(const ListItem* from, ListItem*& to)
{
    // tail addresses the last null pointer, so items are appended and the index order is kept
    // without searching. On failure the items made so far stay linked in the target, where Copy
    // frees them by deleting the new state.
    ListItem** tail = &to;
    for (; from; from = from->m_pkNext)
    {
        auto* item = new (from) ListItem();
        if (!item)
            return false;
        item->m_pkItem = from->m_pkItem;
        *tail = item;
        tail = &item->m_pkNext;
    }
    return true;
}

NiDynamicEffectState* NiDynamicEffectState::Copy() const
{
    auto* copy = new (this) NiDynamicEffectState();
    if (!copy)
        return nullptr;
    copy->m_bMultiTexture = m_bMultiTexture;
    copy->m_pkEnvMap = m_pkEnvMap;
    copy->m_pkFogMap = m_pkFogMap;
    if (!CopyList(m_pkLightList, copy->m_pkLightList) || !CopyList(m_pkProjLightList, copy->m_pkProjLightList) ||
        !CopyList(m_pkProjShadowList, copy->m_pkProjShadowList))
    {
        delete copy;
        return nullptr;
    }
    return copy;
}

unsigned int NiDynamicEffectState::GetEffectCount() const
{
    // Two lights, one projected shadow and a fog map give 1 from the slots plus 3 from the lists,
    // 4 in all.
    unsigned int count = (m_pkEnvMap ? 1u : 0u) + (m_pkFogMap ? 1u : 0u);
    for (const ListItem* list : {m_pkLightList, m_pkProjLightList, m_pkProjShadowList})
        for (; list; list = list->m_pkNext)
            ++count;
    return count;
}
