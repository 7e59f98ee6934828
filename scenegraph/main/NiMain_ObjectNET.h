#pragma once
// Named scene-graph objects: a name, extra data kept sorted by the address
// of their interned names, and the head of a chain of time controllers.
#include <cstdint>

#include "scenegraph/main/NiMain_ExtraData.h"
#include "scenegraph/main/NiMain_TimeController.h"

class NiObjectNET : public NiObject
{
    NiDeclareRTTI

public:
    static constexpr std::uint32_t MAX_EXTRA_DATA = 0xFFFFu;

    ~NiObjectNET() override;

    const NiFixedString& GetName() const { return m_kName; }
    void SetName(const NiFixedString& name) { m_kName = name; }

    NiTimeController* GetControllers() const { return m_spControllers; }
    void SetControllers(NiTimeController* head) { m_spControllers = head; }

    // Names an unnamed extra data ("<prefix>ED%03d" from its class name and
    // the current count), then inserts it. False for null, for a name
    // already present and when the array is full or cannot grow; a refused
    // extra data is left as the caller gave it (no reference is taken).
    bool AddExtraData(NiExtraData* extra);
    // The insertion alone, with the same refusals.
    bool InsertExtraData(NiExtraData* extra);
    // Releases the extra data at i and closes the gap.
    void RemoveExtraDataAt(std::uint16_t i);
    std::uint16_t GetExtraDataSize() const { return m_usExtraDataSize; }
    std::uint16_t GetExtraDataCapacity() const { return m_usMaxSize; }
    NiExtraData* GetExtraDataAt(std::uint16_t i) const { return i < m_usExtraDataSize ? m_ppkExtra[i] : nullptr; }
    NiExtraData* GetExtraData(const NiFixedString& name) const;

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    void PostLinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* other) override;
    void ProcessClone(NiCloningProcess& process) override;

    static NiCloningProcess::CopyType ms_eCopyType;
    static char ms_cAppendCharacter;

protected:
    NiObjectNET() = default;
    void CopyMembers(NiObjectNET* clone, NiCloningProcess& process);

private:
    // Storage of at least capacity entries; false when it cannot be had.
    bool Reserve(std::uint32_t capacity);

    NiFixedString m_kName;
    NiPointer<NiTimeController> m_spControllers;
    NiExtraData** m_ppkExtra = nullptr;
    std::uint16_t m_usExtraDataSize = 0;
    std::uint16_t m_usMaxSize = 0;
    // The head of an old file's extra-data chain, from linking to
    // post-linking; not counted (the stream holds the objects meanwhile).
    NiExtraData* m_pkOldChainHead = nullptr;
};

NiSmartPointer(NiObjectNET);
