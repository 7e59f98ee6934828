// Fuzz target: a hero type's prop idle list read from arbitrary texts, one
// entry per line (as the data file's token list would hold them). The list
// is either read whole or refused with one of its four messages, keeping the
// entries before the bad one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/fuzz_Lines.h"
#include "game/HeroSystem/aHeroSystem_HeroBaseArchetype.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096)
        return 0;
    const ktArray<kToken> entries = fuzzTokenLines(data, size);
    aHeroBaseArchetype type;
    kString error;
    const bool read = type.readPropIdle(entries, error);
    if (read != error.isEmpty())
        std::abort();
    if (!read && error != aHeroBaseArchetype::PROP_IDLE_ANIMATION_ERROR &&
        error != aHeroBaseArchetype::PROP_IDLE_SEPARATOR_ERROR &&
        error != aHeroBaseArchetype::PROP_IDLE_ATTACHMENT_ERROR &&
        error != aHeroBaseArchetype::PROP_IDLE_EXTRA_ERROR)
        std::abort();
    if (type.getPropIdles().getCount() > entries.getCount() ||
        (read && type.getPropIdles().getCount() != entries.getCount()))
        std::abort();
    type.getRandomPropIdleData();
    return 0;
}
