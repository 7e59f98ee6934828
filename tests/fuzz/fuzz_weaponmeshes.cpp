// Fuzz target: a gun kind's per-holder model entries ("HOLDER, MESH PATH"),
// one per input line. Each is accepted with a path that is not empty, or
// refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/RangedWeaponSystem/aRangedWeaponSystem_RangedWeaponData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const char* input = reinterpret_cast<const char*>(data);
    const char* end = input + size;
    for (const char* begin = input; begin < end;)
    {
        const char* stop =
            static_cast<const char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
        if (!stop)
            stop = end;
        kString entry;
        entry.set(begin, static_cast<std::int32_t>(stop - begin));
        kString name;
        kString path;
        if (aRangedWeaponData::parseOverrideMesh(entry, name, path) && path.isEmpty())
            std::abort();
        begin = stop + 1;
    }
    return 0;
}
