#pragma once
// Light that reaches every surface alike: no direction, no position.
#include "scenegraph/main/NiMain_Light.h"

class NiAmbientLight : public NiLight
{
    NiDeclareRTTI

public:
    NiAmbientLight() { SetEffectType(AMBIENT_LIGHT); }
    ~NiAmbientLight() override = default;

    static NiObject* CreateObject(const NiMemObject* owner);
    NiObject* CreateClone(NiCloningProcess& process) override;
};

NiSmartPointer(NiAmbientLight);
