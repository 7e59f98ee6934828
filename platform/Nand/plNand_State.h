#pragma once
// The flash memory's state: the folder that stands for it, its limits, the
// faults it is to meet and its statistics. The file system works on it and
// the test backend's controls (plNand_Sim.h) set it; nothing else includes
// this header.
#include <cstdint>
#include <string>

#include "platform/Nand/plNand_Sim.h"

namespace pl
{

struct NandFaultCounter
{
    std::uint32_t after = 0;
    std::uint32_t count = 0;

    // True when this operation is to fail.
    bool hit()
    {
        if (count == 0)
            return false;
        if (after > 0)
        {
            --after;
            return false;
        }
        --count;
        return true;
    }
};

struct NandState
{
    std::string explicitFolder;
    std::string folder; // resolved by nandInit
    bool initialised = false;
    NandLimits limits;
    NandFaultCounter faults[NAND_FAULT_COUNT];
    NandStats stats;
    // The host's first refusal is reported, not every retry of it.
    bool hostFailureReported = false;
};

NandState& nandState();
// The folder nandInit will use: the one a test chose, else the host's.
std::string nandChosenFolder();

} // namespace pl
