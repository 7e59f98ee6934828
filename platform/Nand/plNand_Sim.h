#pragma once
// Test controls of the save area: its folder, its limits, injected faults
// and statistics.
#include <cstdint>
#include <string>

#include "platform/Nand/plNand_FileSystem.h"

namespace pl
{

// The folder (see above). Setting it (null or "" goes back to the default)
// requires a new nandInit.
void nandSetFolder(const char* path);
std::string nandGetFolder();

struct NandLimits
{
    std::uint32_t areaBlocks = 1024; // the title's quota (16 MB)
    std::uint32_t areaEntries = 32;
    std::uint32_t memoryBlocks = 4096; // free in the whole memory while the title's area is empty
    std::uint32_t memoryEntries = 1024;
};
void nandSetLimits(const NandLimits& limits);
NandLimits nandGetLimits();

// Fault injection: after `after` further successful operations of its kind,
// the next `count` ones fail.
//   NO_SPACE     nandWrite answers NAND_ERROR_NO_SPACE and writes nothing
//   NO_ENTRIES   nandCreateFile answers NAND_ERROR_NO_ENTRIES
//   WRITE_ERROR  nandWrite writes half of its bytes, then answers NAND_ERROR_IO
//   CORRUPT_FILE nandOpenForReading answers NAND_ERROR_CORRUPT
enum NandFault
{
    NAND_FAULT_NO_SPACE,
    NAND_FAULT_NO_ENTRIES,
    NAND_FAULT_WRITE_ERROR,
    NAND_FAULT_CORRUPT_FILE,
    NAND_FAULT_COUNT
};
void nandInjectFault(NandFault fault, std::uint32_t count = 1, std::uint32_t after = 0);
void nandClearFaults();

struct NandStats
{
    std::uint32_t roomChecks = 0; // nandCheckRoom calls
    std::uint32_t writes = 0;     // nandWrite calls
    std::uint32_t commits = 0;    // successful commits
    std::uint32_t abandoned = 0;  // safe writes closed without commit
};
NandStats nandGetStats();
void nandResetStats();

} // namespace pl
