// Fuzz target: a big enemy type's weak-spot records. Each line of the input
// is one record ("spot, damage part, five animations"); the parser must keep
// only records of seven names whose first two differ, say why it refuses
// anything else, and never read past a record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_Lines.h"
#include "game/EnemySystem/aEnemySystem_BigEnemy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 12))
        return 0;
    const ktArray<kToken> texts = fuzzTokenLines(data, size);
    aBigEnemyArchetype::tVulnerableParts parts;
    kString error;
    const bool parsed = aBigEnemyArchetype::parseVulnerableParts(texts, parts, error);
    if (parsed != error.isEmpty())
        std::abort(); // a refusal always says why, an acceptance never
    for (const auto& part : parts)
    {
        const ktArray<kToken>& record = part.data();
        if (record.getCount() != aBigEnemyArchetype::RECORD_NAME_COUNT || record[0] != part.key() ||
            record[0] == record[1])
            std::abort();
    }
    return 0;
}
