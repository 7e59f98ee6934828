#pragma once
// Named data hung on a named object, and the extra data that carries a
// block of bytes.
#include <cstdint>

#include "scenegraph/main/NiMain_FixedString.h"
#include "scenegraph/main/NiMain_Object.h"

class NiExtraData : public NiObject
{
    NiDeclareRTTI

public:
    NiExtraData() = default;
    ~NiExtraData() override = default;

    static NiObject* CreateObject(const NiMemObject* owner);

    // Saved with its owner.
    virtual bool IsStreamable() const { return true; }
    // Copied with its owner (the copy is this very object: extra data are
    // shared by clones unless a class copies itself).
    virtual bool IsCloneable() const { return true; }

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }
    void ClearName() { m_kName = NiFixedString(); }

    // Record: from 5.0.0.11 the name. Older files chain extra data: the
    // link of the next one, then a byte count; a plain NiExtraData with
    // bytes becomes an NiBinaryExtraData in the stream's list.
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;

    // The next extra data of an old file's chain, between linking and the
    // owner's post-linking; not counted.
    NiExtraData* GetNextInOldChain() const { return m_pkNextInChain; }
    void SetNextInOldChain(NiExtraData* next) { m_pkNextInChain = next; }

protected:
    // Clones carry the name whatever the copy type.
    void CopyMembers(NiExtraData* clone, NiCloningProcess& process);

private:
    NiFixedString m_kName;
    NiExtraData* m_pkNextInChain = nullptr;
};

NiSmartPointer(NiExtraData);

class NiBinaryExtraData : public NiExtraData
{
    NiDeclareRTTI

public:
    NiBinaryExtraData() = default;
    ~NiBinaryExtraData() override;

    static NiObject* CreateObject(const NiMemObject* owner);

    // Copies size bytes (null and 0 give no block); false, with the old
    // bytes kept, when memory runs out.
    bool SetData(const void* data, std::uint32_t size);
    // Takes over a block from the scene-graph allocator.
    void AdoptData(std::uint8_t* data, std::uint32_t size);
    const std::uint8_t* GetData() const { return m_pucData; }
    std::uint32_t GetSize() const { return m_uiSize; }

    NiObject* CreateClone(NiCloningProcess& process) override;
    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    // Compares the bytes alone (not names); false for other classes.
    bool IsEqual(NiObject* other) override;

private:
    std::uint8_t* m_pucData = nullptr;
    std::uint32_t m_uiSize = 0;
};

NiSmartPointer(NiBinaryExtraData);

// A class record without behaviour: such extra data are dropped after
// loading.
class NiVertWeightsExtraData : public NiExtraData
{
    NiDeclareRTTI
};
