// Fuzz target: an NPC type's animation styles. Each line of the input is one
// entry ("Name, count"); the parser must accept only entries with a count of
// at least 1, say why it refuses anything else, and never read past an entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_Lines.h"
#include "game/NPCSystem/aNPCSystem_Archetypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 12))
        return 0;
    const ktArray<kToken> styles = fuzzTokenLines(data, size);
    ktArrayMap<kString, std::int32_t> out;
    kString error;
    const bool parsed = aNPCArchetype::parseAnimationStyles(styles, out, error);
    if (parsed != error.isEmpty())
        std::abort(); // a refusal always says why, an acceptance never
    for (const auto& style : out)
        if (style.data() < 1)
            std::abort();
    return 0;
}
