// Fuzz target: a gun kind's per-holder model entries ("HOLDER, MESH PATH"),
// one per input line. Each is accepted with a path that is not empty, or
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"
#include "tests/fuzz/fuzz_Lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    fuzzLines(data, size,
              [](const kString& entry)
              {
                  kString name;
                  kString path;
                  if (aRangedWeaponData::parseOverrideMesh(entry, name, path) && path.isEmpty())
                      std::abort();
              });
    return 0;
}
