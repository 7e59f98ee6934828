#pragma once
// aDebugFile: the release build's log file. It holds an optional open file
// and closes it when destroyed; nothing opens or writes it, so it stays
// dormant, as the release game left it.
#include <cstdio>

#include "engine/Foundation/kFoundation_System.h"

class aDebugFile : public ktBaseSingletonSystem<aDebugFile>
{
public:
    static constexpr const char* DEBUGFILE_FILENAME = "DebugLog.txt";

    aDebugFile() = default;
    ~aDebugFile() override;

private:
    std::FILE* m_file = nullptr;
};
