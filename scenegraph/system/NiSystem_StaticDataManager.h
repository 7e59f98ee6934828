#pragma once
// Start-up and shutdown of the scene graph's class-wide data, in a fixed
// order: the system layer (logger, memory manager, system description), then
// the main library, then any further library; shutdown runs the libraries in
// the same order and takes the system layer down last.
#include <cstdint>

class NiInitOptions;

class NiStaticDataManager
{
public:
    using LibraryFunction = void (*)();
    static constexpr std::uint32_t MAX_LIBRARIES = 16;

    // Called once before the first scene-graph object is made; null options
    // ask for the standard allocator (the options are then made here and
    // deleted by Shutdown).
    static void Init(const NiInitOptions* options);
    // Called once after the last scene-graph object is gone.
    static void Shutdown();
    // The main library's start-up and shutdown, handed in by its static
    // registrar while the program's statics are built.
    static void SetRootLibrary(LibraryFunction init, LibraryFunction shutdown);

    static const NiInitOptions* ms_pkInitOptions;
    static bool ms_bAutoCreatedInitOptions;
    static bool ms_bInitialized;
    static LibraryFunction ms_pfnRootInitFunction;
    static LibraryFunction ms_pfnRootShutdownFunction;
    static LibraryFunction ms_apfnInitFunctions[MAX_LIBRARIES];
    static LibraryFunction ms_apfnShutdownFunctions[MAX_LIBRARIES];
    static std::uint32_t ms_uiNumLibraries;
};

// The system layer's part of start-up and shutdown.
class NiSystemSDM
{
public:
    static void Init();
    static void Shutdown();
    static bool ms_bInitialized;
};
