#pragma once
// aiLinkedGate and aiLinkedGuardian: a gate that stays shut while the
// objects guarding it live, and the guards. A guard finds its gate by name
// (asked for by the interface name "aiLinkedGate") and links itself; the
// gate answers with onObjectLinked and is told when the guard is gone.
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
