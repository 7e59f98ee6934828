#pragma once
// NiObject: the root of every scene-graph class, with its class record, the
// two-pass clone, the structural equality test and object groups.
#include <cstdint>

#include "scenegraph/main/NiMain_MainSDM.h"
#include "scenegraph/main/NiMain_RTTI.h"
#include "scenegraph/main/NiMain_RefObject.h"
#include "scenegraph/main/NiMain_TMap.h"

class NiObject;
class NiObjectGroup;
class NiStream;

// The state of one clone operation: which source objects have been copied
// (source -> copy) and which have had their second pass. The maps hold no
// references.
class NiCloningProcess : public NiMemObject
{
public:
    // How names are carried over to copies.
    enum CopyType : std::int32_t
    {
        COPY_NONE = 0,
        COPY_EXACT = 1,
        COPY_UNIQUE = 2,
    };

    static constexpr unsigned int MAP_BUCKETS = 37;

    NiCloningProcess(CopyType copyType = COPY_NONE, char appendChar = '$');
    ~NiCloningProcess();
    NiCloningProcess(const NiCloningProcess&) = delete;
    NiCloningProcess& operator=(const NiCloningProcess&) = delete;

    // Whether both maps could be made.
    bool IsValid() const { return m_pkCloneMap && m_pkProcessMap; }

    NiTPointerMap<NiObject*, NiObject*>* m_pkCloneMap;
    NiTPointerMap<NiObject*, bool>* m_pkProcessMap;
    CopyType m_eCopyType;
    char m_cAppendChar;
};

class NiObject : public NiRefObject
{
    NiDeclareRootRTTI(NiObject)

public:
    ~NiObject() override = default;

    // A deep copy of this object and what it owns, with count 0 (or this
    // very object where a class shares instead of copying). Null when memory
    // runs out.
    NiObject* Clone();
    // The copy already made for this object in the running clone, else a
    // new one (sub-objects that several owners share stay shared).
    NiObject* CreateSharedClone(NiCloningProcess& process);

    // This level makes no copy: the object is shared by the clone.
    virtual NiObject* CreateClone(NiCloningProcess& process);
    // Second pass, after every copy exists: fix cross references between
    // copies. This level marks the object processed.
    virtual void ProcessClone(NiCloningProcess& process);

    // Stream record: files from 5.0.0.6 to 10.1.0.113 carry the object's
    // group index; others carry nothing.
    virtual void LoadBinary(NiStream& stream);
    virtual void LinkObject(NiStream&) {}
    virtual void PostLinkObject(NiStream&) {}
    // Registers the object for saving; false when it was registered already
    // (the caller then stops: its references were registered too).
    virtual bool RegisterStreamables(NiStream& stream);
    virtual void SaveBinary(NiStream&) {}
    virtual bool StreamCanSkip() { return false; }
    virtual const NiRTTI* GetStreamableRTTI() const { return GetRTTI(); }

    // Structural equality: false for null; this level compares class names.
    // Every class compares its base first, then its own members.
    virtual bool IsEqual(NiObject* other);

    virtual unsigned int GetBlockAllocationSize() const { return 0; }
    virtual NiObjectGroup* GetGroup() const { return nullptr; }
    virtual void SetGroup(NiObjectGroup*) {}

    bool IsKindOf(const NiRTTI* kind) const { return GetRTTI()->IsKindOf(kind); }
    bool IsExactKindOf(const NiRTTI* kind) const { return GetRTTI() == kind; }
    // The object when it is of the class of rtti or derived from it, else
    // null (null for a null object).
    static NiObject* DynamicCast(const NiRTTI* rtti, const NiObject* object);

protected:
    NiObject() = default;
    // Records source -> clone; every class's CopyMembers calls its base's
    // first, so the pair exists before any member is copied.
    void CopyMembers(NiObject* clone, NiCloningProcess& process);

private:
    friend class NiStream;
    // The object's link ID + 1 while the one save that numbers its objects
    // in place has it registered, else 0 (NiStream::RegisterSaveObject).
    // It fills the counted root's padding: objects grow by nothing.
    std::uint32_t m_uiSaveLink = 0;
};
static_assert(sizeof(NiObject) == sizeof(NiRefObject), "the save's link field lies in padding");

NiSmartPointer(NiObject);

// A memory block shared by the objects of one group (geometry data take
// their arrays from it). Not counted: its users release it.
class NiObjectGroup : public NiMemObject
{
public:
    // size bytes from the scene-graph allocator; no block when size is 0 or
    // the allocation fails (GetSize() then answers 0).
    explicit NiObjectGroup(unsigned int size);
    ~NiObjectGroup();
    NiObjectGroup(const NiObjectGroup&) = delete;
    NiObjectGroup& operator=(const NiObjectGroup&) = delete;

    // The size the stream records for the group: the block's size, grown by
    // each save by what its objects take.
    unsigned int GetSize() const { return m_uiSize; }
    void AddSize(unsigned int bytes) { m_uiSize += bytes; }
    void* GetBlock() const { return m_pvBlock; }
    // Carves bytes from the block at the next multiple of alignment; null
    // when the block has not that much room left. The group's size counts
    // the arrays back to back; the block holds a little more, for the
    // padding that keeps a float array after an odd count of u16s aligned.
    void* Carve(unsigned int bytes, unsigned int alignment);
    void* GetFreePosition() const { return m_pvFree; }
    void SetFreePosition(void* free) { m_pvFree = free; }
    unsigned int GetUserCount() const { return m_uiUsers; }
    void AddUser() { ++m_uiUsers; }
    // Answers the users left.
    unsigned int RemoveUser() { return m_uiUsers ? --m_uiUsers : 0; }

private:
    unsigned int m_uiSize;
    unsigned int m_uiBlockSize;
    void* m_pvBlock;
    void* m_pvFree;
    unsigned int m_uiUsers;
};
