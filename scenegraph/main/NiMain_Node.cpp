/*
 * Implements the inner node of the scene tree, which holds children in numbered slots, some of
 * them possibly empty, and a list of dynamic effects. Attaching and detaching keep the parent
 * pointers and the effects' records of affected nodes in step with these two containers. Update
 * passes carry time, properties and effects down to the children, while world bounds are merged on
 * the way back up. Loading reads link IDs first and turns them into objects in LinkObject; cloning
 * likewise builds the tree in CreateClone before ProcessClone attaches the effects.
 */
#include "scenegraph/main/NiMain_Node.h"

#include <cmath>

#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Renderer.h"
#include "scenegraph/main/NiMain_Stream.h"
#include "scenegraph/main/NiMain_TextureEffect.h"

NiImplementRTTI(NiNode, NiAVObject);
NiImplementRTTI(NiBSPNode, NiNode);

namespace
{
using Index = std::uint16_t;
}

// The count is narrowed to the array's 16-bit index, so it must not exceed 65535.
NiNode::NiNode(unsigned int numChildren) : m_kChildren(static_cast<std::uint16_t>(numChildren), 1) {}

// Effects and children may outlive the node through other references, so each is told to forget it
// before its memory goes.
NiNode::~NiNode()
{
    while (!m_kEffectList.IsEmpty())
    {
        NiDynamicEffect* effect = m_kEffectList.RemoveHead();
        effect->DetachAffectedNode(this);
    }
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        DetachChildAt(i);
}

NiObject* NiNode::CreateObject(const NiMemObject* owner) { return new (owner) NiNode(0); }

// The walk starts at this node itself. Callers use it to refuse a child that would close a loop in
// the tree, which the recursive passes would never leave.
bool NiNode::IsSelfOrAncestor(const NiAVObject* object) const
{
    for (const NiAVObject* node = this; node; node = node->GetParent())
        if (node == object)
            return true;
    return false;
}

// ---------------------------------------------------------------- children

void NiNode::AttachChild(NiAVObject* child, bool firstAvailable)
{
    if (!child || IsSelfOrAncestor(child))
        return;
    NiAVObjectPtr hold = child;  // the old parent may hold the only other reference
    child->AttachParent(this);
    const Index slot = firstAvailable ? m_kChildren.AppendToFirstFree(child) : m_kChildren.Append(child);
    // When the array could not take the child, the parent pointer is withdrawn, so a child never
    // names a parent that does not hold it.
    if (slot == NiTObjectArray<NiAVObjectPtr>::INVALID_INDEX)
        child->DetachParentPointer();
}

// Finds the first slot holding the child by linear search. The returned pointer keeps the child
// alive; if the caller drops it and no other reference exists, the child goes too.
NiAVObjectPtr NiNode::DetachChild(NiAVObject* child)
{
    if (!child)
        return nullptr;
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (m_kChildren.GetAt(static_cast<Index>(i)) == child)
            return DetachChildAt(i);
    return nullptr;
}

NiAVObjectPtr NiNode::DetachChildAt(unsigned int i)
{
    if (i >= m_kChildren.GetSize())
        return nullptr;
    // The reference is taken before the slot is cleared, since the slot may hold the last one.
    NiAVObjectPtr child = m_kChildren.GetAt(static_cast<Index>(i));
    if (child)
    {
        child->DetachParentPointer();
        m_kChildren.RemoveAt(static_cast<Index>(i));
    }
    return child;
}

// Returns the child that was in the slot. Null can mean an empty slot, a slot past the end or a
// refused request, so callers cannot tell failure from it.
NiAVObjectPtr NiNode::SetAt(unsigned int i, NiAVObject* child)
{
    // The index is tested at full width before the casts below narrow it to 16 bits.
    if (i >= NiTObjectArray<NiAVObjectPtr>::INVALID_INDEX || (child && IsSelfOrAncestor(child)))
        return nullptr;
    NiAVObjectPtr hold = child;
    if (i < m_kChildren.GetSize())
    {
        NiAVObjectPtr previous = m_kChildren.GetAt(static_cast<Index>(i));
        // Clearing comes before attaching: if the child already sits in this slot, the reverse
        // order would leave it without a parent.
        if (previous)
            previous->DetachParentPointer();
        if (child)
            child->AttachParent(this);
        m_kChildren.SetAt(static_cast<Index>(i), child);
        return previous;
    }
    if (child)
        child->AttachParent(this);
    // Past the end the array grows to reach the slot; a null child just makes an empty one. If
    // growing fails, the attachment is undone.
    if (!m_kChildren.SetAtExtend(static_cast<Index>(i), child) && child)
        child->DetachParentPointer();
    return nullptr;
}

// Rebuilds this node's bound from the children's current world bounds and then climbs to the root.
// Each parent reads the bound just made here, so the node must come before its parent.
void NiNode::UpdateUpwardPass()
{
    UpdateWorldBound();
    if (m_pkParent)
        m_pkParent->UpdateUpwardPass();
}

// ---------------------------------------------------------------- effects

void NiNode::AttachEffect(NiDynamicEffect* effect)
{
    // An effect stands in the list at most once, so one detach is enough to undo any number of
    // attaches.
    if (!effect || m_kEffectList.FindPos(effect))
        return;
    // New effects go to the head: attaching A and then B gives B, A. ProcessClone and SaveBinary
    // walk from the tail because of this.
    if (!m_kEffectList.AddHead(effect))
        return;
    effect->AttachAffectedNode(this);
}

void NiNode::DetachEffect(NiDynamicEffect* effect)
{
    // The effect is told to forget this node only if the node really held it.
    if (!effect || !m_kEffectList.FindPos(effect))
        return;
    m_kEffectList.Remove(effect);
    effect->DetachAffectedNode(this);
}

// Recurses to the root, starts an empty state there, and lets each node push its own properties as
// the calls return. The state belongs to this walk alone, so it is changed in place without
// copying.
NiPropertyStatePtr NiNode::UpdatePropertiesUpward()
{
    NiPropertyStatePtr state = m_pkParent ? m_pkParent->UpdatePropertiesUpward() : NiPropertyStatePtr(new NiPropertyState());
    return PushLocalProperties(state, false);
}

// Works like UpdatePropertiesUpward, but starts from null, which stands for no effects; a state is
// made only at the first node that has some.
NiDynamicEffectStatePtr NiNode::UpdateEffectsUpward()
{
    NiDynamicEffectStatePtr state = m_pkParent ? m_pkParent->UpdateEffectsUpward() : NiDynamicEffectStatePtr();
    return PushLocalEffects(state, false);
}

namespace
{
// Calls f on every effect the state holds: the lights, the projected lights
// and the projected shadows in list order, then the environment and fog maps.
template <class F> void ForEachEffect(const NiDynamicEffectState& state, F f)
{
    for (const NiDynamicEffectState::ListItem* head :
         {state.GetLightHeadPos(), state.GetProjLightHeadPos(), state.GetProjShadowHeadPos()})
        for (const NiDynamicEffectState::ListItem* pos = head; pos;)
            f(NiDynamicEffectState::GetNext(pos));
    if (NiTextureEffect* env = state.GetEnvironmentMap())
        f(env);
    if (NiTextureEffect* fog = state.GetFogMap())
        f(fog);
}
}  // namespace

// Derives the state for this node's subtree in two steps: drop the inherited effects that exclude
// this node, then add the node's own. If the parent gives L1 and L2, L2 excludes this node and the
// node holds L3, the result is L1 and L3. With nothing to change, the parent's state itself is
// returned and shared.
NiDynamicEffectStatePtr NiNode::PushLocalEffects(NiDynamicEffectState* parentState, bool copyOnChange)
{
    NiDynamicEffectStatePtr result = parentState;
    bool copied = false;
    bool failed = false;
    if (parentState)
    {
        // The parent's state never changes here: removals go to the copy.
        auto dropUnaffected = [&](NiDynamicEffect* effect)
        {
            if (failed || !effect->IsUnaffectedNode(this))
                return;
            // One copy serves all removals. It is made even when copyOnChange is false, because
            // the loop is still walking the parent's lists.
            if (!copied)
            {
                result = parentState->Copy();
                copied = true;
                if (!result)
                {
                    failed = true;
                    return;
                }
            }
            result->RemoveEffect(effect);
        };
        ForEachEffect(*parentState, dropUnaffected);
        if (failed)
            return nullptr;  // out of memory: no effect reaches below
    }
    if (m_kEffectList.IsEmpty())
        return result;
    // A copy already made for removals is reused. With copyOnChange false and nothing removed, the
    // local effects go straight into the parent's state, which suits UpdateEffectsUpward, where
    // that state was made for the walk.
    if (!parentState)
        result = new NiDynamicEffectState();
    else if (copyOnChange && !copied)
        result = parentState->Copy();
    if (!result)
        return nullptr;
    for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos;)
        result->AddEffect(m_kEffectList.GetNext(pos));
    return result;
}

// ---------------------------------------------------------------- passes

void NiNode::MergeChildBound(const NiAVObject* child)
{
    // A zero radius marks an empty bound. With child radii 0, 2 and 3, the first is skipped, the
    // second replaces the node's empty bound and the third is merged into it.
    const NiBound& bound = child->GetWorldBound();
    if (bound.GetRadius() == 0.0f)
        return;
    if (m_kWorldBound.GetRadius() == 0.0f)
        m_kWorldBound = bound;
    else
        m_kWorldBound.Merge(&bound);
}

// Relies on the children's world bounds being current; a node with no bounded child ends with
// radius 0, which OnVisible takes as nothing to show.
void NiNode::UpdateWorldBound()
{
    m_kWorldBound.SetRadius(0.0f);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            MergeChildBound(child);
}

// Runs the controllers of the whole subtree, this node's first, without recomputing world
// transforms or bounds.
void NiNode::UpdateControllers(float time)
{
    NiAVObject::UpdateControllers(time);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->UpdateControllers(time);
}

// The order matters: controllers can change the local transform, the world transform is made from
// that, the children build on it, and only then are their bounds fit to merge.
void NiNode::UpdateDownwardPass(float time, bool updateControllers)
{
    if (updateControllers)
        NiAVObject::UpdateControllers(time);
    UpdateWorldData();
    m_kWorldBound.SetRadius(0.0f);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
        {
            child->UpdateDownwardPass(time, updateControllers);
            MergeChildBound(child);
        }
}

// Does only the work that the flags from SetSelectiveUpdateFlags ask for, so those flags must be
// set again after a change to the controllers or the tree.
void NiNode::UpdateSelectedDownwardPass(float time)
{
    if (GetSelectiveUpdatePropertyControllers())
        UpdatePropertyControllers(time);
    UpdateObjectControllers(time);
    if (GetSelectiveUpdateTransforms())
        UpdateWorldData();
    m_kWorldBound.SetRadius(0.0f);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
        {
            if (child->GetSelectiveUpdate())
            {
                if (child->GetSelectiveUpdateRigid())
                    child->UpdateRigidDownwardPass(time);
                else
                    child->UpdateSelectedDownwardPass(time);
            }
            // Unselected children are merged too, because the node's bound was reset and is
            // rebuilt from every child.
            MergeChildBound(child);
        }
}

// For subtrees whose parts do not move against each other. Instead of merging child bounds, it
// carries the stored m_kBound through the new world transform, so UpdateNodeBound must have filled
// m_kBound beforehand.
void NiNode::UpdateRigidDownwardPass(float time)
{
    if (GetSelectiveUpdatePropertyControllers())
        UpdatePropertyControllers(time);
    UpdateObjectControllers(time);
    if (GetSelectiveUpdateTransforms())
    {
        UpdateWorldData();
        m_kWorldBound.Update(m_kBound, m_kWorld);
    }
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            if (child->GetSelectiveUpdate())
                child->UpdateRigidDownwardPass(time);
}

// Brings the world bound back into the node's own space through the inverse world transform, ready
// for the rigid pass. World transform and world bound must both be current.
void NiNode::UpdateNodeBound()
{
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->UpdateNodeBound();
    NiTransform inverse;
    m_kWorld.Invert(inverse);
    m_kBound.Update(m_kWorldBound, inverse);
}

// Works out, from the leaves up, what the selective passes must visit. The transform flag travels
// down, since a moving ancestor moves everything below; the other two answers come back through
// the references.
void NiNode::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid)
{
    const bool transformController = HasTransformController();
    if (!selectiveUpdateTransforms)
        selectiveUpdateTransforms = transformController || (m_uFlags & ALWAYS_SELECTED_XFORMS_MASK);
    selectiveUpdate = selectiveUpdateTransforms;
    rigid = true;
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
        {
            bool childSelective = false;
            bool childRigid = true;
            child->SetSelectiveUpdateFlags(childSelective, selectiveUpdateTransforms, childRigid);
            // One selected child selects this node as well, or the pass would never reach that
            // child.
            if (childSelective)
                selectiveUpdate = true;
            if (!childRigid)
                rigid = false;
        }
    const bool propertyController = HasPropertyController();
    // Controllers select the node for a visit without by themselves asking for new world
    // transforms.
    if (propertyController || GetControllers())
        selectiveUpdate = true;
    SetSelectiveUpdate(selectiveUpdate);
    SetSelectiveUpdateTransforms(selectiveUpdateTransforms);
    SetSelectiveUpdatePropertyControllers(propertyController);
    SetSelectiveUpdateRigid(rigid);
    // Changed only after the node's own flag is stored. A node with a transform controller and
    // still children is rigid inside, yet it moves against its parent, so the parent is told it is
    // not.
    if (transformController)
        rigid = false;
}

void NiNode::UpdatePropertiesDownward(NiPropertyState* state)
{
    // Copies on change, because the same incoming state is also handed to this node's siblings.
    // The local pointer keeps the result alive while the children use it.
    NiPropertyStatePtr pushed = PushLocalProperties(state, true);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->UpdatePropertiesDownward(pushed);
}

void NiNode::UpdateEffectsDownward(NiDynamicEffectState* state)
{
    // A null result is passed on as it is and means that no effects reach the children.
    NiDynamicEffectStatePtr pushed = PushLocalEffects(state, true);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->UpdateEffectsDownward(pushed);
}

void NiNode::OnVisible(NiCullingProcess& culler)
{
    // Skips the whole subtree, so a node whose bound was never updated shows nothing.
    if (m_kWorldBound.GetRadius() == 0.0f)
        return;
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->Cull(culler);
}

// Hands a change of rotation m and shift t down to the children; the node's own transform stays as
// it is.
void NiNode::ApplyTransform(const NiMatrix3& m, const NiPoint3& t, bool onLocal)
{
    if (onLocal)
    {
        const NiMatrix3& r = m_kLocal.m_Rotate;
        const NiPoint3& t0 = m_kLocal.m_Translate;
        // Re-expresses the change in the children's space. A child point c lies at s * r * c + t0,
        // and solving for the moved c gives r^T * m * r as rotation and r^T * (m * t0 + t - t0) /
        // s as shift. The transpose serves as inverse, so r must be a pure rotation. With no
        // rotation, scale 2 and t (4, 0, 0), the children shift by (2, 0, 0).
        const NiMatrix3 local = r.TransposeTimes(m) * r;
        // A zero scale cannot be divided out: the change collapses to none.
        const float s = m_kLocal.m_fScale;
        // The finite test also catches scales so small that the reciprocal overflows.
        const float inverseScale = (s != 0.0f && std::isfinite(1.0f / s)) ? 1.0f / s : 0.0f;
        const NiPoint3 shift = r.Transpose() * (m * t0 + t - t0) * inverseScale;
        for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
            if (NiAVObject* child = GetAt(i))
                child->ApplyTransform(local, shift, true);
    }
    else
    {
        // The node's local transform is left out here: the children receive m and t unchanged, but
        // apply them with their own local transforms.
        for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
            if (NiAVObject* child = GetAt(i))
                child->ApplyTransform(m, t, true);
    }
}

void NiNode::SetMaterialNeedsUpdate(bool b)
{
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->SetMaterialNeedsUpdate(b);
}

void NiNode::SetDefaultMaterialNeedsUpdateFlag(bool b)
{
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->SetDefaultMaterialNeedsUpdateFlag(b);
}

// With a null renderer the effects are skipped, but the call still goes down to the children.
void NiNode::PurgeRendererData(NiRenderer* renderer)
{
    NiAVObject::PurgeRendererData(renderer);
    if (renderer)
        for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos;)
            renderer->PurgeEffect(m_kEffectList.GetNext(pos));
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->PurgeRendererData(renderer);
}

// Searches depth first in slot order, so a node is found before its descendants and the first
// match wins. An empty name is not looked for below this node.
NiAVObject* NiNode::GetObjectByName(const NiFixedString& name)
{
    if (NiAVObject* found = NiAVObject::GetObjectByName(name))
        return found;
    if (!name.Exists())
        return nullptr;
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            if (NiAVObject* found = child->GetObjectByName(name))
                return found;
    return nullptr;
}

// ---------------------------------------------------------------- cloning

NiObject* NiNode::CreateClone(NiCloningProcess& process)
{
    auto* clone = new NiNode(0);
    if (!clone)
        return nullptr;
    CopyMembers(clone, process);
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
        {
            NiObject* copy = child->CreateClone(process);
            auto* av = NiDynamicCast<NiAVObject>(copy);
            // The copy takes the same slot number as its source, so gaps between children survive.
            // A copy of another type that nobody references is deleted, as it would otherwise
            // leak.
            if (av)
                clone->SetAt(i, av);
            else if (copy && copy->GetRefCount() == 0)
                copy->DeleteThis();
        }
    return clone;
}

// Second phase of cloning. It looks up copies in the clone map, so CreateClone must have finished
// for the whole tree first.
void NiNode::ProcessClone(NiCloningProcess& process)
{
    NiAVObject::ProcessClone(process);
    NiObject* copy = nullptr;
    NiNode* cloneNode = nullptr;
    if (process.m_pkCloneMap && process.m_pkCloneMap->Lookup(this, copy))
        cloneNode = NiDynamicCast<NiNode>(copy);
    // Going from tail to head while AttachEffect adds at the head gives the clone the same effect
    // order. An effect with no copy in the map is shared with the original node.
    if (cloneNode)
        for (NiTListIterator pos = m_kEffectList.GetTailPos(); pos;)
        {
            NiDynamicEffect* effect = m_kEffectList.GetPrev(pos);
            NiObject* effectCopy = nullptr;
            NiDynamicEffect* target = effect;
            if (process.m_pkCloneMap->Lookup(effect, effectCopy) && NiDynamicCast<NiDynamicEffect>(effectCopy))
                target = static_cast<NiDynamicEffect*>(effectCopy);
            cloneNode->AttachEffect(target);
        }
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->ProcessClone(process);
}

// ---------------------------------------------------------------- stream

void NiNode::LoadBinary(NiStream& stream)
{
    NiAVObject::LoadBinary(stream);
    // Two lists of link IDs follow the base data: children, then effects. LinkObject must consume
    // them in this order.
    stream.ReadMultipleLinkIDs();
    stream.ReadMultipleLinkIDs();
}

void NiNode::LinkObject(NiStream& stream)
{
    NiAVObject::LinkObject(stream);
    const unsigned int count = stream.GetNumberOfLinkIDs();
    // The slots are 16-bit: links past the last slot are read and dropped.
    const unsigned int slots = count < 0xFFFFu ? count : 0xFFFFu;
    if (slots && slots != m_kChildren.GetAllocatedSize() && !m_kChildren.Resize(static_cast<Index>(slots)))
        stream.SetOutOfMemory();
    for (unsigned int i = 0; i < count; ++i)
    {
        // The link is taken even when its slot is dropped; otherwise the effect count below would
        // be read from the wrong place.
        NiAVObject* child = NiDynamicCast<NiAVObject>(stream.GetObjectFromLinkID());
        if (i >= slots)
            continue;
        if (child && !IsSelfOrAncestor(child))
            SetAt(i, child);
        else if (i >= m_kChildren.GetSize())
            m_kChildren.SetAtExtend(static_cast<Index>(i), nullptr);
    }
    // Effects were saved tail first, and attaching at the head puts them back in their original
    // order.
    const unsigned int effects = stream.GetNumberOfLinkIDs();
    for (unsigned int i = 0; i < effects; ++i)
        if (auto* effect = NiDynamicCast<NiDynamicEffect>(stream.GetObjectFromLinkID()))
            AttachEffect(effect);
}

bool NiNode::RegisterStreamables(NiStream& stream)
{
    // When the base class declines, neither children nor effects are registered from here.
    if (!NiAVObject::RegisterStreamables(stream))
        return false;
    // The children are fetched together before the first of them registers
    // (and registers its own subtree), instead of one miss after another.
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        stream.FetchLink(GetAt(i));
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
        if (NiAVObject* child = GetAt(i))
            child->RegisterStreamables(stream);
    for (NiTListIterator pos = m_kEffectList.GetHeadPos(); pos;)
        m_kEffectList.GetNext(pos)->RegisterStreamables(stream);
    return true;
}

// Each list is written as a count followed by its link IDs, the layout LoadBinary expects. Empty
// slots are written too, so slot numbers survive a round trip.
void NiNode::SaveBinary(NiStream& stream)
{
    NiAVObject::SaveBinary(stream);
    const std::uint32_t size = m_kChildren.GetSize();
    stream.Write(size);
    for (unsigned int i = 0; i < size; ++i)
        stream.FetchLink(GetAt(i));
    for (unsigned int i = 0; i < size; ++i)
        stream.SaveLinkID(GetAt(i));
    const std::uint32_t effects = m_kEffectList.GetSize();
    stream.Write(effects);
    for (NiTListIterator pos = m_kEffectList.GetTailPos(); pos;)
        stream.SaveLinkID(m_kEffectList.GetPrev(pos));
}

bool NiNode::IsEqual(NiObject* other)
{
    if (!NiAVObject::IsEqual(other))
        return false;
    // The cast depends on the base comparison having refused objects of another type.
    auto* node = static_cast<NiNode*>(other);
    if (node->m_kChildren.GetSize() != m_kChildren.GetSize())
        return false;
    for (unsigned int i = 0; i < m_kChildren.GetSize(); ++i)
    {
        NiAVObject* a = GetAt(i);
        NiAVObject* b = node->GetAt(i);
        // Children are compared slot by slot: an empty slot matches only an empty slot, so the
        // same children in another order are unequal.
        if ((a == nullptr) != (b == nullptr) || (a && !a->IsEqual(b)))
            return false;
    }
    if (node->m_kEffectList.GetSize() != m_kEffectList.GetSize())
        return false;
    NiTListIterator a = m_kEffectList.GetHeadPos();
    NiTListIterator b = node->m_kEffectList.GetHeadPos();
    // The sizes are equal by now, so both lists end together. Effects are compared in list order.
    while (a && b)
    {
        NiDynamicEffect* e = m_kEffectList.GetNext(a);
        NiDynamicEffect* f = node->m_kEffectList.GetNext(b);
        if ((e == nullptr) != (f == nullptr) || (e && !e->IsEqual(f)))
            return false;
    }
    return true;
}
