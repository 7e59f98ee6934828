// Fuzz target: compiling arbitrary text as a Squirrel script and running it,
// in a fresh machine with a memory budget and an instruction budget (so no
// script can hang or take the host's memory). Whatever the script does, the
// machine must give back every block when it is closed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "squirrel/src/sqvm.h"
#include "tests/squirrel/squirrel_Harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (64u << 10))
        return 0;
    const std::string source(reinterpret_cast<const char*>(data), size);
    sqtest::Harness harness(std::size_t(8) << 20);
    harness.vm()->_ss->_instructionbudget = 20000;
    harness.Run(source, "fuzz.nut");
    harness.Close();
    if (harness.LiveBytes() != 0)
        std::abort(); // the closed machine kept memory
    return 0;
}
