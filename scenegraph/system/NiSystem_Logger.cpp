/*
 * Defines the logger's static tables and the default behaviour that Get() answers; start-up blanks
 * each file name by its first byte, then calls Initialize().
 */
#include "scenegraph/system/NiSystem_Logger.h"

NiLogBehavior NiLogBehavior::ms_kDefault;
NiLogBehavior* NiLogBehavior::ms_pkSingleton = &NiLogBehavior::ms_kDefault;

char NiLogger::ms_acBuffer[BUFFER_SIZE] = {};
NiLogMessageOptions NiLogger::ms_akMessageOptions[MAX_NUM_MESSAGE_TYPES];
NiLogger::NiLogFile NiLogger::ms_akLogFile[MAX_NUM_LOGFILES];
int NiLogger::ms_iNumLogFiles = 0;

void NiLogger::_SDMInit()
{
    for (NiLogFile& file : ms_akLogFile)
        file.Free();
    NiLogBehavior::Get()->Initialize();
}
