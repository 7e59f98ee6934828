/*
 * Gives a scene object its place under a parent: the world transform is built from the parent's
 * and the local one, and property and effect states come down from the parent. An update runs
 * controllers, then world data, then the bound, and afterwards lets the parent react. The
 * selective passes instead obey flags that SetSelectiveUpdateFlags must have set beforehand.
 * Streaming takes two steps, LoadBinary reading values and link IDs and LinkObject turning those
 * IDs into objects in the same order.
 */
#include "scenegraph/main/NiMain_AVObject.h"

#include "scenegraph/main/NiMain_CullingProcess.h"
#include "scenegraph/main/NiMain_DynamicEffect.h"
#include "scenegraph/main/NiMain_Node.h"
#include "scenegraph/main/NiMain_Stream.h"

NiImplementRTTI(NiAVObject, NiObjectNET);
NiImplementRTTI(NiAVObjectPalette, NiObject);
NiImplementRTTI(NiDefaultAVObjectPalette, NiAVObjectPalette);
NiImplementRTTI(NiCollisionObject, NiObject);

namespace
{
constexpr std::uint32_t V(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    return NiStream::GetVersion(a, b, c, d);
}
} // namespace

NiAVObject::NiAVObject()
{
    m_kLocal.MakeIdentity();
    m_kWorld.MakeIdentity();
}

NiAVObject::~NiAVObject()
{
    m_kPropertyList.RemoveAll();
    m_spCollisionObject = nullptr;
}

// Sets the child's side only; putting the object into the new parent's child list is not done
// here.
void NiAVObject::AttachParent(NiNode* parent)
{
    if (m_pkParent)
    {
        // The old parent's reference goes with the returned pointer; the
        // caller holds its own while the object moves.
        NiNode* old = m_pkParent;
        old->DetachChild(this);
    }
    // Set after the detach, so that nothing DetachChild does to the parent pointer can undo it.
    m_pkParent = parent;
}

// New properties go to the front and types are not checked for duplicates. After attaching A and
// then B of one type the list is B, A: GetProperty finds B, while PushLocalProperties applies A
// last.
void NiAVObject::AttachProperty(NiProperty* property)
{
    if (property)
        m_kPropertyList.AddHead(property);
}

NiProperty* NiAVObject::GetProperty(int type) const
{
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property && property->Type() == type)
            return property;
    }
    return nullptr;
}

// ---------------------------------------------------------------- updates

void NiAVObject::Update(float time, bool updateControllers)
{
    // Downward first, so this object's world data is already new when the parent's upward pass
    // runs.
    UpdateDownwardPass(time, updateControllers);
    if (m_pkParent)
        m_pkParent->UpdateUpwardPass();
}

void NiAVObject::UpdatePropertyControllers(float time)
{
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property && property->GetControllers())
            property->Update(time);
    }
}

void NiAVObject::UpdateObjectControllers(float time)
{
    for (NiTimeController* c = GetControllers(); c; c = c->GetNext())
        c->Update(time);
}

void NiAVObject::UpdateControllers(float time)
{
    UpdatePropertyControllers(time);
    UpdateObjectControllers(time);
}

void NiAVObject::UpdateDownwardPass(float time, bool updateControllers)
{
    // Controllers come before the world data because they may change m_kLocal; in the other order
    // the world transform would lag one update behind.
    if (updateControllers)
        UpdateControllers(time);
    UpdateWorldData();
    UpdateWorldBound();
}

void NiAVObject::UpdateSelectedDownwardPass(float time)
{
    if (GetSelectiveUpdatePropertyControllers())
        UpdatePropertyControllers(time);
    UpdateObjectControllers(time);
    // Without this flag m_kWorld keeps its last value, even if m_kLocal has changed since.
    if (GetSelectiveUpdateTransforms())
    {
        UpdateWorldData();
        UpdateWorldBound();
    }
}

// The class name in the call keeps it to this class's version, even where a derived class
// overrides the selected pass.
void NiAVObject::UpdateRigidDownwardPass(float time) { NiAVObject::UpdateSelectedDownwardPass(time); }

void NiAVObject::UpdateWorldData()
{
    // The parent's world transform is taken as it stands, so the parent must be updated before its
    // children.
    if (m_pkParent)
        m_kWorld = m_pkParent->GetWorldTransform() * m_kLocal;
    else
        m_kWorld = m_kLocal;
}

NiAVObject* NiAVObject::GetObjectByName(const NiFixedString& name)
{
    // A missing name matches nothing; otherwise a search without a name could find unnamed
    // objects.
    if (!name.Exists())
        return nullptr;
    return GetName() == name ? this : nullptr;
}

bool NiAVObject::HasTransformController() const
{
    for (NiTimeController* c = GetControllers(); c; c = c->GetNext())
        if (c->IsTransformController())
            return true;
    return false;
}

bool NiAVObject::HasPropertyController() const
{
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (property && property->GetControllers())
            return true;
    }
    return false;
}

// Works out which work the selective pass must do. With only a property controller, and false
// passed in for transforms, rigid and selectiveUpdate come out true and transforms stay false: the
// controllers run but the world data is left alone. A transform controller makes rigid false and
// so turns transforms on.
void NiAVObject::SetSelectiveUpdateFlags(bool& selectiveUpdate, bool selectiveUpdateTransforms, bool& rigid)
{
    rigid = !HasTransformController() && !(m_uFlags & ALWAYS_SELECTED_XFORMS_MASK);
    // A true passed in by the caller stands, even for an object that has no transform controller
    // itself.
    if (!selectiveUpdateTransforms)
        selectiveUpdateTransforms = !rigid;
    const bool propertyController = HasPropertyController();
    selectiveUpdate = propertyController || selectiveUpdateTransforms || GetControllers() != nullptr;
    SetSelectiveUpdate(selectiveUpdate);
    SetSelectiveUpdateTransforms(selectiveUpdateTransforms);
    SetSelectiveUpdatePropertyControllers(propertyController);
    // The stored flag is true in every case here, while the rigid handed back may be false; the
    // two are not interchangeable.
    SetSelectiveUpdateRigid(true);
}

void NiAVObject::Cull(NiCullingProcess& culler)
{
    if (!GetAppCulled())
        culler.Process(this);
}

// ---------------------------------------------------------------- gathering

NiPropertyStatePtr NiAVObject::PushLocalProperties(NiPropertyState* parentState, bool copyOnChange)
{
    // With nothing to add, the parent's state itself is shared rather than copied.
    if (m_kPropertyList.IsEmpty() || !parentState)
        return parentState;
    NiPropertyStatePtr state = parentState;
    // The copy keeps this object's properties out of the state its siblings inherit. Without
    // copyOnChange the parent's state is changed in place.
    if (copyOnChange)
    {
        state = new NiPropertyState(*parentState);
        if (!state)
            return parentState;  // out of memory: the subtree inherits unchanged
    }
    // Front to back: the property nearest the back (attached first) wins.
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
        state->SetProperty(m_kPropertyList.GetNext(pos));
    return state;
}

void NiAVObject::UpdateProperties()
{
    NiPropertyStatePtr state = m_pkParent ? m_pkParent->UpdatePropertiesUpward() : NiPropertyStatePtr(new NiPropertyState());
    // A null state, as when memory runs out, leaves the properties as they were.
    if (state)
        UpdatePropertiesDownward(state);
}

void NiAVObject::UpdateEffects()
{
    NiDynamicEffectStatePtr state = m_pkParent ? m_pkParent->UpdateEffectsUpward() : NiDynamicEffectStatePtr();
    // Unlike the property state, this one may be null: an object without a parent passes null
    // down.
    UpdateEffectsDownward(state);
}

// ---------------------------------------------------------------- stream

void NiAVObject::LoadBinary(NiStream& stream)
{
    NiObjectNET::LoadBinary(stream);
    const std::uint32_t version = stream.GetFileVersion();
    std::uint16_t flags = 0;
    stream.Read(flags);
    // The stream gets the flags as stored, before the conversions below.
    stream.SetAVObjectFlags(flags);
    // Bits 8 to 14 move up by one, leaving bit 8 clear, and the low byte stays: 0x0105 becomes
    // 0x0205.
    if (version < V(5, 0, 0, 1))
        flags = static_cast<std::uint16_t>(((flags << 1) & 0xFE00) | (flags & 0x00FF));
    m_kLocal.m_Translate.LoadBinary(stream);
    m_kLocal.m_Rotate.LoadBinary(stream);
    stream.Read(m_kLocal.m_fScale);

    if (version < V(5, 0, 0, 19))
    {
        const unsigned int kind = (flags >> 1) & 7u;
        // Bits 1 to 3 are dropped, the bits above them move down by three and bit 0 stays: 0x0033
        // becomes 0x0007. For the oldest files this works on the result of the shift above.
        flags = static_cast<std::uint16_t>(((flags >> 3) & 0xFFFE) | (flags & 1));
        NiPoint3 vector;
        // Read only to move past it; the value is not kept.
        vector.LoadBinary(stream);
        stream.ReadMultipleLinkIDs();
        bool hasBound = false;
        stream.ReadBool(hasBound);
        // A stored bounding volume needs a collision-data class to read it;
        // none exists, and going on would misread everything after it.
        // Without one nothing more is stored.
        (void)kind;
        if (hasBound)
            stream.SetCorrupt("an old bounding volume cannot be read (no collision-data class)");
    }
    else
    {
        // The property links come first, then the collision link; LinkObject must take them in
        // this order.
        stream.ReadMultipleLinkIDs();
        stream.ReadLinkID();
    }
    // Of the flags in these older files only the low six bits are kept.
    if (version < V(10, 0, 1, 2))
        flags &= 0x003F;
    if (version < V(20, 0, 0, 4))
        flags &= static_cast<std::uint16_t>(~SORTING_DISABLED_MASK);
    m_uFlags = flags;
}

void NiAVObject::LinkObject(NiStream& stream)
{
    NiObjectNET::LinkObject(stream);
    // The file holds the list back to front.
    const unsigned int count = stream.GetNumberOfLinkIDs();
    // Adding each at the head restores the order: a list A, B, C is stored as C, B, A and comes
    // back as A, B, C. A link to anything but a property is used up and skipped.
    for (unsigned int i = 0; i < count; ++i)
        if (auto* property = NiDynamicCast<NiProperty>(stream.GetObjectFromLinkID()))
            m_kPropertyList.AddHead(property);
    // The link must still be taken, under the same version test as in LoadBinary, or links read
    // after it would be off by one.
    if (stream.GetFileVersion() >= V(5, 0, 0, 19))
        stream.GetObjectFromLinkID();  // no collision class: the object is not kept
}

bool NiAVObject::RegisterStreamables(NiStream& stream)
{
    if (!NiObjectNET::RegisterStreamables(stream))
        return false;
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
        if (NiProperty* property = m_kPropertyList.GetNext(pos))
            property->RegisterStreamables(stream);
    if (m_spCollisionObject)
        m_spCollisionObject->RegisterStreamables(stream);
    return true;
}

// Writes the layout LoadBinary expects of current versions, so a change to the order or sizes here
// needs the same change there.
void NiAVObject::SaveBinary(NiStream& stream)
{
    NiObjectNET::SaveBinary(stream);
    stream.Write(m_uFlags);
    m_kLocal.m_Translate.SaveBinary(stream);
    m_kLocal.m_Rotate.SaveBinary(stream);
    stream.Write(m_kLocal.m_fScale);
    const std::uint32_t count = m_kPropertyList.GetSize();
    stream.Write(count);
    for (NiTListIterator pos = m_kPropertyList.GetTailPos(); pos;)
        stream.SaveLinkID(m_kPropertyList.GetPrev(pos));
    // Saved even when null, because LoadBinary reads one link here regardless.
    stream.SaveLinkID(m_spCollisionObject);
}

bool NiAVObject::IsEqual(NiObject* other)
{
    if (!NiObjectNET::IsEqual(other))
        return false;
    // The cast relies on the base comparison having turned away objects of another type.
    auto* av = static_cast<NiAVObject*>(other);
    // Of the flags only the culled bit counts, and the world transform is not compared.
    if ((m_uFlags & APP_CULLED_MASK) != (av->m_uFlags & APP_CULLED_MASK) || m_kLocal != av->m_kLocal)
        return false;
    if (m_kPropertyList.GetSize() != av->m_kPropertyList.GetSize())
        return false;
    NiTListIterator a = m_kPropertyList.GetHeadPos();
    NiTListIterator b = av->m_kPropertyList.GetHeadPos();
    // The sizes are equal, so both lists end together; properties are compared in order, and the
    // same set in another order is unequal.
    while (a && b)
    {
        NiProperty* p = m_kPropertyList.GetNext(a);
        NiProperty* q = av->m_kPropertyList.GetNext(b);
        if ((p == nullptr) != (q == nullptr) || (p && !p->IsEqual(q)))
            return false;
    }
    NiObject* c = m_spCollisionObject;
    NiObject* d = av->m_spCollisionObject;
    if (c == d)
        return true;
    return c && d && c->IsEqual(d);
}

// The world transform, parent and collision object are not copied here, so the clone needs an
// update once it is placed.
void NiAVObject::CopyMembers(NiAVObject* clone, NiCloningProcess& process)
{
    NiObjectNET::CopyMembers(clone, process);
    clone->m_uFlags = m_uFlags;
    clone->m_kLocal = m_kLocal;
    // Properties are shared clones, kept in the same order.
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        if (!property)
            continue;
        NiObject* copy = property->CreateSharedClone(process);
        // Added at the tail, since AttachProperty would reverse the list. A copy that is no
        // property is deleted only if nothing refers to it.
        if (auto* p = NiDynamicCast<NiProperty>(copy))
            clone->m_kPropertyList.AddTail(p);
        else if (copy && copy->GetRefCount() == 0)
            copy->DeleteThis();
    }
}

void NiAVObject::ProcessClone(NiCloningProcess& process)
{
    NiObjectNET::ProcessClone(process);
    for (NiTListIterator pos = m_kPropertyList.GetHeadPos(); pos;)
    {
        NiProperty* property = m_kPropertyList.GetNext(pos);
        bool done = false;
        // A property shared by several objects is reached from each; the map lookup skips it once
        // it has an entry. Without a map it is processed each time.
        if (property && !(process.m_pkProcessMap && process.m_pkProcessMap->Lookup(property, done)))
            property->ProcessClone(process);
    }
}
