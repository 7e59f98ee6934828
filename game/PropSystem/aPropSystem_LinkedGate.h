#pragma once
// aiLinkedGate and aiLinkedGuardian: a gate that stays shut while the
// objects guarding it live, and the guards. A guard finds its gate by name
// (asked for by the interface name "aiLinkedGate") and links itself; the
// gate answers with onObjectLinked and is told when the guard is gone.
// aRecordGuardianLink is a gate's side of a link.
#include <cstdint>

#include "engine/StandardLibrary/kStandardLibrary_Array.h"

class aiLinkedGuardian;
class kGameObject;

class aiLinkedGate
{
public:
    static constexpr const char* INTERFACE_NAME = "aiLinkedGate";

    virtual void doObjectLink(aiLinkedGuardian* guardian) = 0;
    virtual void onLinkDestroy(aiLinkedGuardian* guardian) = 0;

protected:
    ~aiLinkedGate() = default;
};

class aiLinkedGuardian
{
public:
    virtual void onObjectLinked(aiLinkedGate* gate) = 0;
    virtual void onDestroyLinkNotify(kGameObject* object) = 0;

    // A number of this guard's own, never given to another in the run: a
    // gate lists these, not addresses, so that a guard made where a gone
    // one lay is never taken for it.
    std::uint64_t getLinkId() const { return m_linkId; }

protected:
    aiLinkedGuardian() : m_linkId(nextLinkId()) {}
    // A copy is another guard.
    aiLinkedGuardian(const aiLinkedGuardian&) : aiLinkedGuardian() {}
    aiLinkedGuardian& operator=(const aiLinkedGuardian&) { return *this; }
    ~aiLinkedGuardian() = default;

private:
    static std::uint64_t nextLinkId()
    {
        static std::uint64_t s_last = 0;
        return ++s_last;
    }

    std::uint64_t m_linkId;
};

// The gate's side of a guardian's link: the guardian listed once, told about
// the gate, and the link counted (a repeated link counts again).
inline void aRecordGuardianLink(aiLinkedGate& gate, aiLinkedGuardian& guardian,
                                ktArray<std::uint64_t>& guardians, std::int32_t& count)
{
    if (!guardians.exists(guardian.getLinkId()))
        guardians.add(guardian.getLinkId());
    guardian.onObjectLinked(&gate);
    ++count;
}
