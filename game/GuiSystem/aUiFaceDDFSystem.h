#pragma once
// aUiFaceDDFSystem: the data definitions of the UI objects placed in the
// world, a DDF service of its own (files with the extension "MDF") so that
// they never mix with the game objects' definitions.
// Limitations: only the pak is set up; loading records comes with the
// world UI objects.
#include "engine/Foundation/kFoundation_System.h"
#include "framework/DDFSystem/kDDFSystem.h"

class aUiFaceDDFSystem : public ktBaseSingletonSystem<aUiFaceDDFSystem>
{
public:
    void setPakDirectory(const kString& directory, const kString& second)
    {
        m_imp.setPakDirectory(directory, second, "MDF");
    }
    kDDFSystemImp& getImp() { return m_imp; }

private:
    kDDFSystemImp m_imp;
};
