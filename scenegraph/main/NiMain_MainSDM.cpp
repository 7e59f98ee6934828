#include "scenegraph/main/NiMain_MainSDM.h"

#include "scenegraph/main/NiMain_GlobalStringTable.h"
#include "scenegraph/main/NiMain_TPool.h"
#include "scenegraph/system/NiSystem_StaticDataManager.h"

constinit bool NiMainSDM::ms_bInitialized = false;
constinit int NiMainSDM::ms_iInitCount = 0;

NiMainSDM::NiMainSDM()
{
    if (ms_iInitCount++ == 0)
        NiStaticDataManager::SetRootLibrary(&NiMainSDM::Init, &NiMainSDM::Shutdown);
}

void NiMainSDM::Init()
{
    if (ms_bInitialized)
        return;
    ms_bInitialized = true;
    // The string table comes first: the class data set up after it may
    // intern names.
    NiGlobalStringTable::_SDMInit(nullptr);
}

void NiMainSDM::Shutdown()
{
    if (!ms_bInitialized)
        return;
    ms_bInitialized = false;
    NiGlobalStringTable::_SDMShutdown();
    // Every list and map item has been given back by now.
    NiTAbstractPoolAllocator<unsigned long>::_SDMShutdown();
}
