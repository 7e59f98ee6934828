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

protected:
    ~aiLinkedGuardian() = default;
};

// The gate's side of a guardian's link: the guardian listed once, told about
// the gate, and the link counted (a repeated link counts again).
inline void aRecordGuardianLink(aiLinkedGate& gate, aiLinkedGuardian& guardian,
                                ktArray<aiLinkedGuardian*>& guardians, std::int32_t& count)
{
    if (!guardians.exists(&guardian))
        guardians.add(&guardian);
    guardian.onObjectLinked(&gate);
    ++count;
}
