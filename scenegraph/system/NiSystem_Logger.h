#pragma once
// The logger's class-wide tables. Nothing in the program writes a log
// entry; start-up only empties the log-file names and initialises the log
// behaviour.
#include <cstdint>

struct NiLogMessageOptions
{
    bool m_bOutputToDebugWindow = false;
    bool m_bPrependTimestamp = false;
    int m_iLogFileIndex = -1;
};

class NiLogBehavior
{
public:
    virtual void Initialize() {}
    virtual ~NiLogBehavior() = default;
    static NiLogBehavior* Get() { return ms_pkSingleton; }

private:
    static NiLogBehavior ms_kDefault;
    static NiLogBehavior* ms_pkSingleton;
};

class NiLogger
{
public:
    static constexpr int MAX_NUM_LOGFILES = 16;
    static constexpr int MAX_NUM_MESSAGE_TYPES = 32;
    static constexpr int BUFFER_SIZE = 1024;
    static constexpr int NAME_SIZE = 256;

    struct NiLogFile
    {
        char m_acName[NAME_SIZE] = {};
        void Free() { m_acName[0] = '\0'; }
    };

    static void _SDMInit();
    static void _SDMShutdown() {}
    static const NiLogFile& GetLogFile(int i) { return ms_akLogFile[i]; }

private:
    static char ms_acBuffer[BUFFER_SIZE];
    static NiLogMessageOptions ms_akMessageOptions[MAX_NUM_MESSAGE_TYPES];
    static NiLogFile ms_akLogFile[MAX_NUM_LOGFILES];
    static int ms_iNumLogFiles;
};
