#pragma once
// Light from infinitely far away along the world image of the model x axis.
#include "scenegraph/main/NiMain_Light.h"

class NiDirectionalLight : public NiLight
{
    NiDeclareRTTI

public:
    NiDirectionalLight() { SetEffectType(DIR_LIGHT); }
    ~NiDirectionalLight() override = default;

    static NiObject* CreateObject(const NiMemObject* owner);

    const NiPoint3& GetWorldDirection() const { return m_kWorldDir; }

    // The world direction follows the world rotation; the revision rises.
    void UpdateWorldData() override;
    NiObject* CreateClone(NiCloningProcess& process) override;

protected:
    void CopyMembers(NiDirectionalLight* clone, NiCloningProcess& process);

    NiPoint3 m_kWorldDir = NiPoint3(1.0f, 0.0f, 0.0f);
};

NiSmartPointer(NiDirectionalLight);
