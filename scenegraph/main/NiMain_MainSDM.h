#pragma once
// The main library's start-up and shutdown. Every source file that includes
// this header holds one registrar object; the first one constructed hands
// Init and Shutdown to the static-data manager as the root library, so the
// main library is registered whenever any of its parts is linked in.
// Init and Shutdown run their tables of steps in order.

class NiMainSDM
{
public:
    NiMainSDM();
    ~NiMainSDM() = default;

    // The first call sets up the main library's class-wide data (later calls
    // do nothing); Shutdown takes it down again, the shared item pool last.
    static void Init();
    static void Shutdown();

    static bool ms_bInitialized;

    // The classes a scene file may name, with their create functions.
    struct Loader
    {
        const char* m_pcName;
        class NiObject* (*m_pfnCreate)(const class NiMemObject*);
    };
    static const Loader ms_akLoaders[];
    static const unsigned int ms_uiLoaderCount;

    // One step of the start-up or the shutdown: the class whose data it
    // sets up or takes down.
    struct Step
    {
        const char* m_pcName;
        void (*m_pfnRun)();
    };
    static const Step ms_akInitSteps[];
    static const unsigned int ms_uiInitStepCount;
    static const Step ms_akShutdownSteps[];
    static const unsigned int ms_uiShutdownStepCount;

private:
    static int ms_iInitCount;
};

static NiMainSDM NiMainSDMObject;
