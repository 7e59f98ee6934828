// The flash memory's test controls: its folder, its limits, injected faults
// and the statistics.
#include "platform/Nand/plNand_Sim.h"

#include "platform/Nand/plNand_State.h"

namespace pl
{

std::string nandGetFolder() { return nandChosenFolder(); }

void nandSetFolder(const char* path)
{
    // A null path becomes the empty string, since building a std::string from a null pointer is
    // undefined.
    nandState().explicitFolder = path ? path : "";
    // The folder resolved earlier may no longer match the choice, so the state stops counting as
    // initialised.
    nandState().initialised = false;
}

void nandSetLimits(const NandLimits& limits)
{
    nandState().limits = limits;
}

NandLimits nandGetLimits()
{
    return nandState().limits;
}

void nandInjectFault(NandFault fault, std::uint32_t count, std::uint32_t after)
{
    // Replaces the fault's counter instead of adding to it. With count 2 and after 1, hit()
    // answers false, true, true, then false.
    if (fault < NAND_FAULT_COUNT)
        nandState().faults[fault] = NandFaultCounter{after, count};
}

void nandClearFaults()
{
    for (NandFaultCounter& f : nandState().faults)
        f = NandFaultCounter{};
}

NandStats nandGetStats()
{
    return nandState().stats;
}

void nandResetStats()
{
    nandState().stats = NandStats{};
}

} // namespace pl
