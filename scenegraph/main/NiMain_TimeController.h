#pragma once
// The base of animation controllers. A named object holds the head of a
// chain of them; each links to the next. What the scene graph asks of a
// controller is here; the animating classes derive from it.
#include "scenegraph/main/NiMain_Object.h"
#include "scenegraph/system/NiSystem_CriticalSection.h"

class NiTimeController : public NiObject
{
    NiDeclareRTTI

public:
    ~NiTimeController() override = default;

    // Advances the animation to time.
    virtual void Update(float time) = 0;
    // Whether the controller animates its owner's transform.
    virtual bool IsTransformController() const { return false; }
    // Whether the controller is saved with its owner.
    virtual bool IsStreamable() const { return true; }

    NiTimeController* GetNext() const { return m_spNext; }
    // False (nothing changes) when next would close the chain into a loop.
    bool SetNext(NiTimeController* next);
    // The controllers from this one to the end of the chain.
    unsigned int ItemsInList() const;
    // The first controller from this one on that is saved; null when none.
    const NiTimeController* FirstStreamable() const;

    // Kept for controllers that cache values; no controller class uses it.
    static NiCriticalSection ms_kCachedValuesLock;

    // Record: the NiObject record, then the link of the next controller.
    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    // A controller that is not saved registers only the rest of the chain.
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    void ProcessClone(NiCloningProcess& process) override;

protected:
    NiTimeController() = default;
    // Clones the rest of the chain too.
    void CopyMembers(NiTimeController* clone, NiCloningProcess& process);

private:
    NiPointer<NiTimeController> m_spNext;
};

NiSmartPointer(NiTimeController);
