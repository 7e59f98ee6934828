/*
 * Creates ambient lights, fresh or as clones; the constructor sets the effect type, so cloning
 * copies only the members.
 */
#include "scenegraph/main/NiMain_AmbientLight.h"

NiImplementRTTI(NiAmbientLight, NiLight);

NiObject* NiAmbientLight::CreateObject(const NiMemObject* owner)
{
    return new (owner) NiAmbientLight();
}

NiObject* NiAmbientLight::CreateClone(NiCloningProcess& process)
{
    auto* clone = new (this) NiAmbientLight();
    if (clone)
        CopyMembers(clone, process);
    return clone;
}
