/*
 * Starts and stops class-wide data through stored function pointers, so the main library is called
 * without being named here. Init publishes the options, then runs the system layer, the root
 * function and the table of library functions; Shutdown runs the table, the root function and the
 * system layer, and drops the options last. SetRootLibrary only stores its pair, so it has to run
 * before Init for the root start-up to be called.
 */
#include "scenegraph/system/NiSystem_StaticDataManager.h"

#include <new>

#include "scenegraph/system/NiSystem_InitOptions.h"
#include "scenegraph/system/NiSystem_Logger.h"
#include "scenegraph/system/NiSystem_MemoryManager.h"
#include "scenegraph/system/NiSystem_SystemDesc.h"

// Constant-initialised: the main library's registrar may run before any
// dynamic initialisation of this file.
constinit const NiInitOptions* NiStaticDataManager::ms_pkInitOptions = nullptr;
constinit bool NiStaticDataManager::ms_bAutoCreatedInitOptions = false;
constinit bool NiStaticDataManager::ms_bInitialized = false;
constinit NiStaticDataManager::LibraryFunction NiStaticDataManager::ms_pfnRootInitFunction = nullptr;
constinit NiStaticDataManager::LibraryFunction NiStaticDataManager::ms_pfnRootShutdownFunction = nullptr;
constinit NiStaticDataManager::LibraryFunction NiStaticDataManager::ms_apfnInitFunctions[MAX_LIBRARIES] = {};
constinit NiStaticDataManager::LibraryFunction NiStaticDataManager::ms_apfnShutdownFunctions[MAX_LIBRARIES] = {};
constinit std::uint32_t NiStaticDataManager::ms_uiNumLibraries = 0;
constinit bool NiSystemSDM::ms_bInitialized = false;

void NiStaticDataManager::Init(const NiInitOptions* options)
{
    if (!options)
    {
        options = new (std::nothrow) NiInitOptions();
        // Records that the options are owned here, so Shutdown deletes them; options passed in by
        // the caller stay the caller's.
        ms_bAutoCreatedInitOptions = true;
    }
    else
    {
        ms_bAutoCreatedInitOptions = false;
    }
    // Set before any start-up function runs, so that those functions can already read the options.
    ms_pkInitOptions = options;

    NiSystemSDM::Init();
    if (ms_pfnRootInitFunction)
        ms_pfnRootInitFunction();
    for (std::uint32_t i = 0; i < ms_uiNumLibraries; ++i)
        ms_apfnInitFunctions[i]();
    ms_bInitialized = true;
}

void NiStaticDataManager::Shutdown()
{
    for (std::uint32_t i = 0; i < ms_uiNumLibraries; ++i)
        ms_apfnShutdownFunctions[i]();
    if (ms_pfnRootShutdownFunction)
        ms_pfnRootShutdownFunction();
    NiSystemSDM::Shutdown();
    if (ms_bAutoCreatedInitOptions)
    {
        delete ms_pkInitOptions;
        ms_bAutoCreatedInitOptions = false;
    }
    ms_pkInitOptions = nullptr;
    ms_bInitialized = false;
}

void NiStaticDataManager::SetRootLibrary(LibraryFunction init, LibraryFunction shutdown)
{
    ms_pfnRootInitFunction = init;
    ms_pfnRootShutdownFunction = shutdown;
}

void NiSystemSDM::Init()
{
    // A repeated call does nothing until Shutdown clears the flag.
    if (ms_bInitialized)
        return;
    ms_bInitialized = true;
    NiLogger::_SDMInit();
    NiMemManager::_SDMInit(nullptr);
    NiSystemDesc::InitSystemDesc(nullptr);
}

void NiSystemSDM::Shutdown()
{
    if (!ms_bInitialized)
        return;
    ms_bInitialized = false;
    // Taken down in the reverse of the start-up order, so the description is deleted before the
    // memory manager goes.
    NiSystemDesc::ShutdownSystemDesc();
    NiMemManager::_SDMShutdown();
    NiLogger::_SDMShutdown();
}
